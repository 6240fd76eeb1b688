#pragma once
// What the pair and the friends can be seen doing, and the two-frame picture animations they use.
#include <string>

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"

enum eCHARA_ANIMATION_TYPE {
    eCHARA_ANIMATION_TYPE_WAIT = 0,
    eCHARA_ANIMATION_TYPE_ATTACK = 1,
    eCHARA_ANIMATION_TYPE_WALK = 2,
    eCHARA_ANIMATION_TYPE_CHEER = 3,
};

namespace MVCharaAnimation {

// Frames `first` then `second`, each shown for `delay` seconds; nullptr when neither picture exists.
engine::Animate* twoFrames(const std::string& first, const std::string& second, float delay);
// The same frames as an animation an actor can keep and start again: finding a picture by its file
// name resolves the path on disk, too slow to repeat on every pull.
engine::Animation* twoFrameAnimation(const std::string& first, const std::string& second, float delay);
// Shows the whole of `texture` on `sprite`, as Sprite::setTexture with a file name does; nothing
// without a texture.
void showPicture(engine::Sprite* sprite, engine::Texture2D* texture);

}  // namespace MVCharaAnimation
