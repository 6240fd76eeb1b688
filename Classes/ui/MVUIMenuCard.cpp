/*
 * Lays out a card once and refills it as often as needed. build creates the children with fixed
 * tags and empty texts, and apply finds them again by those tags, so it needs a card that build
 * has been through. The nesting matters to both: the caption and the cost bar belong to the
 * button, the cost and its icon to the bar. Texts are set first and then shrunk to the room they
 * have, which for the attack depends on the portrait.
 */
#include "Classes/ui/MVUIMenuCard.h"

#include <algorithm>

#include "Classes/ui/MVUIHelpers.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

using engine::Vec2;
using MVUIHelpers::place;

namespace MVUIMenuCard {

namespace {

// Room the texts have: the name ends where the thumbnail begins; the attack reaches the card's
// right margin; the button's texts keep clear of its icons and edges.
constexpr float kNameWidth = 98.f;
// Comes to 169. The 59 is kAttackX written out, so the two have to change together.
constexpr float kAttackWidth = 240.f - 59.f - 12.f;
constexpr float kButtonTextWidth = 108.f;
constexpr float kAttackX = 59.f;
constexpr float kAttackY = 126.f;
constexpr float kAttackHalfHeight = 16.f;  // the row's letters, outline included
constexpr float kAttackGap = 4.f;
constexpr float kCentredCaptionWidth = 184.f;

// A null parent gives null, so apply can look inside a cost bar that was not found and simply skip
// its icon and text.
template <typename T>
T* child(engine::Node* parent, int tag) {
    return parent != nullptr ? parent->getChildByTag<T*>(tag) : nullptr;
}

void setPicture(engine::Sprite* sprite, const std::string& path) {
    if (sprite != nullptr && !path.empty()) sprite->setTexture(path);
}

// The attack's row runs under the portrait's lower part: a long attack per second ends short of
// the portrait's left edge instead of writing over the friend's face.
float attackRoom(engine::Node* card) {
    // With the portrait's top right corner at 220, 196, a 100 × 80 picture reaches down to 116,
    // below the limit of 126 + 16 = 142. Its left edge is at 120, which leaves 120 - 4 - 59 = 57
    // for the attack. A picture 50 high ends at 146, clear of the row, and the full 169 stays.
    // Before a picture is set the height may be 0, which also gives the full width.
    auto* thumb = child<engine::Sprite>(card, kThumb);
    if (thumb == nullptr || thumb->getContentSize().height <= 0.f) return kAttackWidth;
    const float bottom = thumb->getPositionY() - thumb->getContentSize().height;
    const float left = thumb->getPositionX() - thumb->getContentSize().width;
    if (bottom >= kAttackY + kAttackHalfHeight) return kAttackWidth;
    return std::clamp(left - kAttackGap - kAttackX, 0.f, kAttackWidth);
}

}  // namespace

engine::Button* build(engine::Node* card, std::function<void(engine::Ref*)> onLevelUp) {
    engine::Sprite* thumb = engine::Sprite::create();
    // attackRoom subtracts the picture's whole size from this position, which is right only for a
    // top right anchor.
    place(thumb, Vec2::ANCHOR_TOP_RIGHT, 220.f, 196.f);
    card->addChild(thumb, 1, kThumb);

    engine::Label* name = MVUIHelpers::makeLabel("", 17.f, MVUIHelpers::kBrown);
    place(name, Vec2::ANCHOR_TOP_LEFT, 24.f, 192.f);
    card->addChild(name, 2, kName);

    engine::Label* level = MVUIHelpers::makeLabel("", 23.f, MVUIHelpers::kBrown);
    place(level, Vec2::ANCHOR_MIDDLE_LEFT, 24.f, 155.f);
    card->addChild(level, 2, kLevel);

    engine::Sprite* attackIcon = MVUIHelpers::makeSprite("ui/status/power.png");
    // Shares its centre line with the attack text: the 126 here is kAttackY, and the text starts
    // to its right at kAttackX.
    place(attackIcon, Vec2::ANCHOR_MIDDLE_LEFT, 24.f, 126.f);
    card->addChild(attackIcon, 2, kAttackIcon);

    engine::Label* attack = MVUIHelpers::makeLabel("", 23.f, MVUIHelpers::kBrown);
    attack->enableOutline(engine::Color4B::WHITE, 3);
    MVUIHelpers::setKerning(attack, -5.f);
    place(attack, Vec2::ANCHOR_MIDDLE_LEFT, kAttackX, kAttackY);
    card->addChild(attack, 2, kAttack);

    engine::Button* button = engine::Button::create("ui/btn/red.png");
    button->setName("lvButton");
    button->setSwallowTouches(false);
    button->setRepeatWhileHeld(true);  // held, it levels up again and again
    place(button, Vec2::ANCHOR_MIDDLE_BOTTOM, 120.f, 16.f);
    button->addClickEventListener(std::move(onLevelUp));
    card->addChild(button, 3);
    const engine::Size size = button->getContentSize();

    engine::Sprite* bar = MVUIHelpers::makeSprite("ui/btn/bar_red.png");
    place(bar, Vec2::ANCHOR_MIDDLE_BOTTOM, size.width * 0.5f, 20.f);
    // A child of the button, so its position counts from the button's corner and not the card's;
    // the cost and its icon in turn count from the bar's.
    button->addChild(bar, 1, kCostBar);
    const engine::Size barSize = bar->getContentSize();

    engine::Sprite* buttonIcon = MVUIHelpers::makeSprite("ui/status/power.png");
    buttonIcon->setPosition(37.f, 65.f);
    button->addChild(buttonIcon, 1, kButtonIcon);

    engine::Label* caption = MVUIHelpers::makeLabel("", 27.f, engine::Color3B::WHITE);
    caption->setPosition(110.f, 67.f);
    button->addChild(caption, 2, kCaption);

    engine::Sprite* costIcon = MVUIHelpers::makeSprite("ui/status/een.png");
    costIcon->setPosition(20.f, barSize.height * 0.5f);
    bar->addChild(costIcon, 1, kCostIcon);

    engine::Label* cost = MVUIHelpers::makeLabel("", 27.f, engine::Color3B::WHITE);
    cost->setPosition(95.f, barSize.height * 0.5f);
    bar->addChild(cost, 2, kCost);
    return button;
}

void apply(engine::Node* card, const Look& look) {
    // The portrait comes before the attack text because attackRoom measures the picture now
    // showing; the other way round, a reused card would fit the text to the previous portrait.
    setPicture(child<engine::Sprite>(card, kThumb), look.thumb);
    setPicture(child<engine::Sprite>(card, kAttackIcon), look.attackIcon);
    if (auto* name = child<engine::Label>(card, kName)) {
        name->setString(look.name);
        MVUIHelpers::shrinkToWidth(name, kNameWidth);
    }
    if (auto* level = child<engine::Label>(card, kLevel)) level->setString(look.level);
    if (auto* attack = child<engine::Label>(card, kAttack)) {
        attack->setString(look.attack);
        MVUIHelpers::shrinkToWidth(attack, attackRoom(card));
    }

    auto* button = card->getChildByName<engine::Button*>("lvButton");
    if (button == nullptr) return;
    if (!look.button.empty()) button->loadTextureNormal(look.button);
    auto* bar = child<engine::Sprite>(button, kCostBar);
    setPicture(bar, look.costBar);
    if (auto* icon = child<engine::Sprite>(button, kButtonIcon)) {
        setPicture(icon, look.buttonIcon);
        icon->setVisible(look.buttonIconShown);
    }
    if (auto* caption = child<engine::Label>(button, kCaption)) {
        caption->setString(look.caption);
        const engine::Size size = button->getContentSize();
        // Set on each refill, since a reused card may have had the other layout. Off centre, the
        // text has 54 points either side of 110, from 56 to 164, to the right of the icon at 37;
        // centred, it may take 184.
        caption->setPosition(look.captionCentred ? size.width * 0.5f : 110.f, 67.f);
        MVUIHelpers::shrinkToWidth(caption, look.captionCentred ? kCentredCaptionWidth : kButtonTextWidth);
    }
    setPicture(child<engine::Sprite>(bar, kCostIcon), look.costIcon);
    if (auto* cost = child<engine::Label>(bar, kCost)) {
        cost->setString(look.cost);
        MVUIHelpers::shrinkToWidth(cost, kButtonTextWidth);
    }
}

}  // namespace MVUIMenuCard
