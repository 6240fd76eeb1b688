#pragma once
// The card the player menu and the friends menu share: picture, name, level, attack and the
// level-up button with its cost bar. Children carry fixed tags so a reused card is refilled in place.
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/ui/Button.h"

namespace MVUIMenuCard {

enum Tag : int {
    kCard = 100,
    kName = 101,
    kThumb = 102,
    kLevel = 103,
    kAttack = 104,
    kAttackIcon = 105,
    kCostBar = 106,
    kButtonIcon = 107,
    kCaption = 108,
    kCostIcon = 109,
    kCost = 110,
    kBadge = 111,
};

// Builds the children inside `card` (a 240 × 216 card picture); the level-up button is named
// "lvButton", lets touches through to what lies under it and calls `onLevelUp`.
engine::Button* build(engine::Node* card, std::function<void(engine::Ref*)> onLevelUp);

// The look of the card's variable parts; empty paths leave a picture as it is.
struct Look {
    std::string thumb, name, level, attack, attackIcon;
    std::string button, costBar, buttonIcon, costIcon;
    bool buttonIconShown = true;
    std::string caption;
    bool captionCentred = false;
    std::string cost;
};
void apply(engine::Node* card, const Look& look);

}  // namespace MVUIMenuCard
