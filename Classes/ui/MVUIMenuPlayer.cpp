/*
 * Shows the pair's level, attack and upgrade cost on one card and a choice of five styles on
 * another. What it displays is read from the manager, with the pair as party record 0; the panel
 * itself keeps just nodes and listener ids. init builds both cards and then calls reload, which
 * redraws them from the current state. A level-up or a change of style writes to the manager first
 * and calls reload afterwards, and two event listeners call it for changes made elsewhere.
 */
#include "Classes/ui/MVUIMenuPlayer.h"

#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ui/MVUIHelpers.h"
#include "Classes/ui/MVUIMenuCard.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/nodes/Label.h"
#include "engine/store/Store.h"

using engine::Vec2;
using MVUIHelpers::place;

namespace {

constexpr int kTextStyleTitle = 390;
constexpr int kTextStyleDescription = 391;
constexpr int kStyleCardTag = 200;
constexpr int kStylePictureTag = 201;
constexpr int kStyleMarkTag = 202;

// Style 0 has a picture that depends on the language, so its path comes from getLangFilePath. The
// others are numbered with two digits: style 3 gives ui/morph/03.png.
std::string stylePicture(int style) {
    if (style == 0) return MVUtil::getLangFilePath("ui/morph/00", "png");
    char path[32];
    std::snprintf(path, sizeof path, "ui/morph/%02d.png", style);
    return path;
}

// In these steps the button is drawn as active even when the coins would not pay for a level.
bool tutorialShowsButtonsActive() {
    MVTutorialState* tutorial = MVTutorialState::getInstance();
    return tutorial->isReading(MVTutorialStep::kPairLevelUp) ||
           tutorial->isReading(MVTutorialStep::kHireFriend) || tutorial->isReading(MVTutorialStep::kBossSign);
}

}  // namespace

MVUIMenuPlayer* MVUIMenuPlayer::create() {
    return MVUIHelpers::finishCreate(new MVUIMenuPlayer());
}

// An id of 0 means the listener was never registered, as when init stops early. The callbacks
// capture this and must not outlive it.
MVUIMenuPlayer::~MVUIMenuPlayer() {
    auto& events = engine::EventDispatcher::getInstance();
    if (reloadListener_ != 0) events.removeEventListener(reloadListener_);
    if (levelListener_ != 0) events.removeEventListener(levelListener_);
}

bool MVUIMenuPlayer::init() {
    if (!Node::init()) return false;
    setName("MVUIMenuPlayer");
    setContentSize(engine::Size(640.f, 216.f));
    // Both cards must exist before reload, which writes into playerCard and indexes styleButtons
    // without checking either. The listeners come last, so no event can call reload on a
    // half-built panel.
    initPlayer();
    initMorph();
    reload();
    auto& events = engine::EventDispatcher::getInstance();
    reloadListener_ =
        events.addCustomEventListener(MVEvent::kReloadMenuUi, [this](engine::EventCustom*) { reload(); });
    // A level the pair gets without this panel's button (the tutorial's free one) shows at once.
    levelListener_ = events.addCustomEventListener(MVEvent::kAddParty, [this](engine::EventCustom* event) {
        // The event carries the index of the levelled party record as a Value. Only index 0, the
        // pair, concerns this panel; an event without data is ignored.
        const auto* index =
            event != nullptr ? static_cast<const engine::Value*>(event->getUserData()) : nullptr;
        if (index != nullptr && index->asInt() == 0) reload();
    });
    return true;
}

// Strictly more coins than the cost are needed: with a cost of 100, 100 coins are too few and 101
// are enough. A true result may come from the tutorial alone, so it does not prove that the level
// can be paid.
bool MVUIMenuPlayer::isAffordable() {
    MVGameManager* gm = MVGameManager::getInstance();
    return gm->coin > gm->getPartyData(0).lvUpCost || tutorialShowsButtonsActive();
}

void MVUIMenuPlayer::initPlayer() {
    playerCard = MVUIHelpers::makeSprite("ui/menu_table.png");
    playerCard->setName("playerCard");
    place(playerCard, Vec2::ANCHOR_BOTTOM_LEFT, 25.f, 0.f);
    addChild(playerCard, 0, MVUIMenuCard::kCard);
    MVUIMenuCard::build(playerCard, [this](engine::Ref* sender) { onTouchLvUpButton(sender); });
}

// Creates the style buttons once. Their textures, enabled state and marks are left to reload, so
// init must call it before the panel shows the right choice.
void MVUIMenuPlayer::initMorph() {
    styleCard = MVUIHelpers::makeSprite("ui/morph/table.png");
    styleCard->setName("styleCard");
    place(styleCard, Vec2::ANCHOR_BOTTOM_LEFT, 262.f, 0.f);
    addChild(styleCard, 0, kStyleCardTag);
    const engine::Size card = styleCard->getContentSize();

    engine::Label* title =
        MVUIHelpers::makeLabel(MVUIHelpers::text(kTextStyleTitle), 17.f, MVUIHelpers::kBrown);
    title->setName("title");
    place(title, Vec2::ANCHOR_TOP_LEFT, 24.f, card.height - 24.f);
    MVUIHelpers::shrinkToWidth(title, card.width - 48.f);
    styleCard->addChild(title, 1);

    engine::Label* description =
        MVUIHelpers::makeLabel(MVUIHelpers::text(kTextStyleDescription), 24.f, MVUIHelpers::kBrown);
    description->setName("description");
    description->setWidth(315.f);
    place(description, Vec2::ANCHOR_TOP_LEFT, 24.f, card.height - 50.f);
    // The text must end above the style buttons (their tops are at y 84).
    MVUIHelpers::fitWrappedText(description, card.height - 50.f - 90.f, 14.f);
    styleCard->addChild(description, 1);

    // A button's place in styleButtons equals its style number, and reload depends on that.
    // Buttons stand 65 apart from x 24, so style 4 sits at x 284.
    for (int i = 0; i < kStyleCount; ++i) {
        engine::Button* button = engine::Button::create("ui/morph/btn.png");
        button->setTag(i);
        button->setName("styleButton");
        place(button, Vec2::ANCHOR_BOTTOM_LEFT, 24.f + 65.f * float(i), 24.f);
        // i is captured by value, so each button keeps its own style after the loop has moved on.
        button->addClickEventListener([this, i](engine::Ref*) { changeStyle(i); });
        const engine::Size size = button->getContentSize();
        engine::Sprite* picture = MVUIHelpers::makeSprite(stylePicture(i));
        picture->setPosition(size.width * 0.5f, size.height * 0.5f);
        button->addChild(picture, 1, kStylePictureTag);
        engine::Sprite* mark = MVUIHelpers::makeSprite("ui/morph/selected.png");
        mark->setPosition(size.width, size.height);
        button->addChild(mark, 2, kStyleMarkTag);
        styleCard->addChild(button, 2);
        styleButtons.emplace_back(button);
    }
}

// Can be called at any time after init and as often as needed, since it sets every changing part
// of both cards afresh.
void MVUIMenuPlayer::reload() {
    MVGameManager* gm = MVGameManager::getInstance();
    const MVPartyData pair = gm->getPartyData(0);
    const bool affordable = isAffordable();

    MVUIMenuCard::Look look;
    char text[64];
    // A missing record, with a negative id, falls back to picture 00. The buffer is used again for
    // the level below, which works because look.thumb has taken its own copy.
    std::snprintf(text, sizeof text, "chara/thumb/%02d.png", pair.id < 0 ? 0 : pair.id);
    look.thumb = text;
    look.name = pair.name;
    std::snprintf(text, sizeof text, "Lv %d", pair.level);
    look.level = text;
    look.attack = pz_utils::formatText(gm->playerAtk);
    look.attackIcon = "ui/status/power.png";
    look.button = affordable ? "ui/btn/red.png" : "ui/btn/gray.png";
    look.costBar = affordable ? "ui/btn/bar_red.png" : "ui/btn/bar_gray.png";
    look.buttonIcon = affordable ? "ui/status/power.png" : "ui/status/power_gray.png";
    look.costIcon = affordable ? "ui/status/een.png" : "ui/status/een_gray.png";
    // Unlike a friend's card, which shows the gain, this shows the pair's full attack at the next
    // level.
    look.caption = pz_utils::formatText(MVGameManager::getPlayerAtk(pair.level + 1));
    look.cost = pz_utils::formatText(pair.lvUpCost);
    MVUIMenuCard::apply(playerCard, look);

    const int unlocked = gm->getUnlockedPlayerVisualLv();
    const int chosen = gm->getPlayerVisualLv();
    // unlocked is the highest open style, so the ones below it are open too. With unlocked 2 and
    // chosen 1, buttons 0 and 2 look normal, 1 is lit and marked, and 3 and 4 are disabled with
    // their pictures hidden.
    for (int i = 0; i < kStyleCount; ++i) {
        engine::Button* button = styleButtons[size_t(i)].get();
        const bool open = i <= unlocked;
        button->loadTextureNormal(!open         ? "ui/morph/btn_unopened.png"
                                  : i == chosen ? "ui/morph/btn_on.png"
                                                : "ui/morph/btn.png");
        button->setEnabled(open);
        if (auto* picture = button->getChildByTag(kStylePictureTag)) picture->setVisible(open);
        if (auto* mark = button->getChildByTag(kStyleMarkTag)) mark->setVisible(i == chosen);
    }
}

// The coins are compared here again because the button may look active for the tutorial's sake.
// The cost comes from a copy taken before partyLvUp, and reload follows so that the card shows the
// new level and price.
void MVUIMenuPlayer::onTouchLvUpButton(engine::Ref*) {
    MVGameManager* gm = MVGameManager::getInstance();
    const MVPartyData pair = gm->getPartyData(0);
    if (!(gm->coin > pair.lvUpCost)) return;
    gm->setNowCoin(gm->coin - pair.lvUpCost);
    gm->partyLvUp(0);
    reload();
    MVSounds::playSE(MVSound::kLevelUp);
}

void MVUIMenuPlayer::changeStyle(int style) {
    MVGameManager* gm = MVGameManager::getInstance();
    // A style must be from 0 to 4 and already unlocked. The check holds for callers other than the
    // buttons, which reload disables for closed styles.
    if (style < 0 || style >= kStyleCount || style > gm->getUnlockedPlayerVisualLv()) {
        engine::logWarn("MVUIMenuPlayer: style %d is not open", style);
        return;
    }
    gm->setPlayerVisualLv(style);
    // The manager leaves the write to its caller; the choice must survive a restart.
    engine::Store::getInstance().flush();
    // Sent after the new style is set, so listeners that ask the manager get the new value.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kVisualLvChanged);
    reload();
}
