#pragma once
// What the pair and the friends can be seen doing, and the two-frame picture animations they use.
#include <string>

#include "engine/actions/Actions.h"

enum eCHARA_ANIMATION_TYPE {
    eCHARA_ANIMATION_TYPE_WAIT = 0,
    eCHARA_ANIMATION_TYPE_ATTACK = 1,
    eCHARA_ANIMATION_TYPE_WALK = 2,
    eCHARA_ANIMATION_TYPE_CHEER = 3,
};

namespace MVCharaAnimation {

// Frames `first` then `second`, each shown for `delay` seconds; nullptr when neither picture exists.
engine::Animate* twoFrames(const std::string& first, const std::string& second, float delay);

}  // namespace MVCharaAnimation
