/*
 * Builds one card from a party record and keeps its picture up to date. create runs init, which
 * reads the record, lays out the texts, picture, arrows and ruled lines from the top down, and
 * ends with updateViews. Id 0 takes its level and attack from the game's player values and can
 * browse styles; other ids take them from the record and get a number plate and a share row. The
 * arrows change only shownStyle and call updateViews, which redraws what depends on it, so the
 * game's own style is never written here.
 */
#include "Classes/ui/MVPopupParty.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/time/Random.h"

namespace {

constexpr float kFriendHeight = 778.f;
constexpr float kPairHeight = 746.f;
constexpr int kTextSecond = 244;
constexpr int kTextTimes = 537;
constexpr int kTextShareFriend = 356;
// First of a run of rows, one per style: shownStyle 0 to 4 reads rows 495 to 499.
constexpr int kTextFirstStyle = 495;
constexpr float kPictureFrameTime = 0.5f;
// Texts on ruled lines stand this far above their line's place, so the rule runs under the
// letters instead of through them.
constexpr float kAboveRule = 12.f;

// Two frames shown in turn forever, 0.5 s each.
void animate(engine::Sprite* sprite, const std::string& first, const std::string& second) {
    // updateViews runs again on every arrow press. Without the stop, the endless action of the
    // previous look would keep running and swap its own frames in.
    sprite->stopAllActions();
    sprite->setTexture(first);
    auto* animation = engine::Animation::create();
    animation->addSpriteFrameWithFile(first);
    animation->addSpriteFrameWithFile(second);
    animation->setDelayPerUnit(kPictureFrameTime);
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}

}  // namespace

MVPopupParty* MVPopupParty::create(int friendId) {
    return make<MVPopupParty>(friendId);
}

bool MVPopupParty::init(int id) {
    auto* game = MVGameManager::getInstance();
    const MVPartyData record = game->getPartyData(id);
    // A negative id marks a missing record. It is tested before the base init, so a refused card
    // has built nothing yet.
    if (record.id < 0) {
        engine::logWarn("MVPopupParty: friend %d has no record; no card", id);
        return false;
    }
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;
    friendId = id;
    isPlayer = id == 0;

    const float w = kPanelWidth;
    const float h = isPlayer ? kPairHeight : kFriendHeight;
    engine::Scale9Sprite* card = addCard(this, h);

    if (!isPlayer) {
        char number[16];
        // Pads to two digits: 7 gives "No.07", 123 gives "No.123". Sixteen bytes hold any int.
        std::snprintf(number, sizeof number, "No.%02d", id);
        addNumberPlate(card, number);
    }
    addCardName(card, record.name);

    const int level = isPlayer ? game->playerLv : record.level;
    char levelText[24];
    std::snprintf(levelText, sizeof levelText, "Lv %d", level);
    engine::Label* levelLabel = makeLabel(levelText, 25.f, kBrown, 0.f, engine::TextHAlignment::CENTER);
    // Anchored at its right edge, x 252, so a longer level grows to the left, away from the attack
    // icon that starts at x 300.
    levelLabel->setAnchorPoint(engine::Vec2(1.f, 1.f));
    levelLabel->setPosition(w / 2.f - 48.f, h - 176.f);
    levelLabel->setName("level");
    card->addChild(levelLabel);

    float attackX = w / 2.f;
    if (auto* icon = engine::Sprite::create("ui/status/power.png")) {
        icon->setAnchorPoint(engine::Vec2(0.f, 1.f));
        icon->setPosition(w / 2.f, h - 176.f);
        card->addChild(icon);
        attackX += icon->getContentSize().width;
    }
    // The pair's attack is ready in the game state; a friend's is worked out from base and level,
    // then multiplied by the record's scale.
    const double attack = isPlayer
                              ? game->playerAtk
                              : MVGameManager::getPartyAtk(record.atkBase, record.level) * record.atkScale;
    const std::string attackText =
        pz_utils::formatText(attack) + "/" + text(isPlayer ? kTextTimes : kTextSecond);
    engine::Label* attackLabel = makeLabel(attackText, 25.f, kBrown, 0.f, engine::TextHAlignment::LEFT);
    attackLabel->setAnchorPoint(engine::Vec2(0.f, 1.f));
    attackLabel->setPosition(attackX + 5.f, h - 176.f);
    // The text may reach x 560, 40 points from the panel's edge. With an icon 40 wide it starts at
    // 345 and has 215 points of room.
    shrinkToBox(attackLabel, w - 40.f - (attackX + 5.f), 0.f);
    attackLabel->setName("attack");
    card->addChild(attackLabel);

    picture = engine::Sprite::create();
    picture->setPosition(w / 2.f, h - 360.f);
    picture->setName("picture");
    card->addChild(picture);

    prevButton = engine::Button::create("story/arrow_back.png");
    prevButton->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    prevButton->setPosition(30.f, h - 368.f);
    prevButton->setName("prev");
    prevButton->addClickEventListener([this](engine::Ref*) {
        shownStyle = std::max(0, shownStyle - 1);
        updateViews();
    });
    card->addChild(prevButton);
    nextButton = engine::Button::create("story/arrow_next.png");
    nextButton->setAnchorPoint(engine::Vec2(1.f, 0.5f));
    nextButton->setPosition(w - 30.f, h - 368.f);
    nextButton->setName("next");
    nextButton->addClickEventListener([this](engine::Ref*) {
        shownStyle = std::min(kStyleCount - 1, shownStyle + 1);
        updateViews();
    });
    card->addChild(nextButton);

    // The description sits on ruled lines: two for a friend, four for the pair.
    const float b = isPlayer ? 180.f : 248.f;
    const int ruledLines = isPlayer ? 4 : 2;
    description = makeLabel(record.description, 33.f, kBrown, 490.f, engine::TextHAlignment::CENTER);
    description->setLineHeight(40.f);
    description->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    description->setPosition(w / 2.f, b + 40.f + kAboveRule);
    description->setName("description");
    card->addChild(description);
    for (int k = 0; k < ruledLines; ++k) {
        if (auto* line = engine::Sprite::create("ui/popup/line_brown.png")) {
            // Rules lie 40 apart, the same as the description's line height: at y 250 and 210 for
            // a friend, at 182, 142, 102 and 62 for the pair.
            line->setPosition(w / 2.f, b + 2.f - 40.f * float(k));
            card->addChild(line);
        }
    }
    // The pair's text is left out because updateViews replaces it below and fits the new one to
    // four lines itself.
    if (!isPlayer) fitLines(description, ruledLines);
    sitOnRules(description, b + 4.f);
    if (!isPlayer) {
        addShareRow(card, [this](engine::Ref* button) { share(button); });
    }

    // Browsing starts at the style being worn, clamped to 0 to 4. This must come before
    // updateViews, which builds file names and the text row from shownStyle.
    if (isPlayer) shownStyle = std::clamp(game->getPlayerVisualLv(), 0, kStyleCount - 1);
    updateViews();
    return true;
}

void MVPopupParty::updateViews() {
    char first[64], second[64];
    if (!isPlayer) {
        prevButton->setVisible(false);
        nextButton->setVisible(false);
        const char* look = engine::Random::next() % 2 == 0 ? "a" : "b";
        // Friend 7 with look "b" alternates 07_b_00.png and 07_b_01.png. This branch returns
        // early, so a friend's description stays as init made it.
        std::snprintf(first, sizeof first, "chara/detail/%02d_%s_%02d.png", friendId, look, 0);
        std::snprintf(second, sizeof second, "chara/detail/%02d_%s_%02d.png", friendId, look, 1);
        animate(picture, first, second);
        return;
    }
    prevButton->setVisible(shownStyle > 0);
    nextButton->setVisible(shownStyle < kStyleCount - 1);
    // A style above the unlocked level shows a fixed thumbnail. The animation is stopped first, or
    // its next frame would replace the thumbnail; the description below is still updated.
    if (shownStyle > MVGameManager::getInstance()->getUnlockedPlayerVisualLv()) {
        picture->stopAllActions();
        picture->setTexture("map/thumb_unopened.png");
    } else {
        static const char* const kLooks[] = {"a", "b", "c"};
        const char* look = kLooks[engine::Random::next() % 3];
        std::snprintf(first, sizeof first, "chara/detail/00_%d_%s_%02d.png", shownStyle, look, 0);
        std::snprintf(second, sizeof second, "chara/detail/00_%d_%s_%02d.png", shownStyle, look, 1);
        animate(picture, first, second);
    }
    // fitLines may have lowered the font size for the previous style's text. Size and line height
    // are set back before each new text, so one long description does not leave the following ones
    // small.
    description->setFontSize(MVUtil::fontForLang(33.f).size);
    description->setLineHeight(40.f);
    description->setString(MVUIHelpers::text(kTextFirstStyle + shownStyle));
    MVUIHelpers::fitLines(description, 4);
    if (isPlayer) MVUIHelpers::sitOnRules(description, 184.f);  // the first of the pair's four rules
}

void MVPopupParty::share(engine::Ref* button) {
    // The pressed button's tag is the service number. A null or non-node sender ends here without
    // sharing.
    auto* node = dynamic_cast<engine::Node*>(button);
    if (node == nullptr) return;
    MVUIHelpers::share(MVUIHelpers::kShareFriend, friendId, node->getTag(), kTextShareFriend, "party");
}
