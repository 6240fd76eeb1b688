/*
 * Builds the HUD's parts once in init and then keeps them in step with MVGameManager, which holds
 * the balances, hit points, boss time and skills. update pulls those values when it runs and ends
 * in reloadSkillUI; looks_ remembers what each skill button last showed, so unchanged pictures,
 * colours and visibility are not set again. Presses go the other way, to the manager or out as
 * popup requests. Events for gained coins and gold just shake an icon.
 */
#include "Classes/ui/MVUIGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "Classes/ui/MVUIHelpers.h"
#include "Classes/ui/MVUIMiniMap.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"

using engine::Vec2;
using MVUIHelpers::place;

namespace {

constexpr int kTextOpen = 543;
constexpr float kGaugeHeight = 18.f;
const engine::Color3B kTimeGreen{34, 172, 134};
const engine::Color3B kOpenOrange{247, 104, 74};

void setShown(std::initializer_list<engine::Node*> nodes, bool shown) {
    for (engine::Node* node : nodes)
        node->setVisible(shown);
}

// The event carries the address of a local, so a receiver has to read the request during the
// dispatch and must not keep the pointer.
void requestPopup(int type, int value) {
    MVPopupData request;
    request.type = type;
    request.value = value;
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowPopup, &request);
}

}  // namespace

MVUIGame* MVUIGame::create() {
    return MVUIHelpers::finishCreate(new MVUIGame());
}

// The listeners capture this and would call into a deleted object if they outlived it. An id of 0
// counts as not registered, which covers an init that failed before its end.
MVUIGame::~MVUIGame() {
    auto& events = engine::EventDispatcher::getInstance();
    if (coinListener_ != 0) events.removeEventListener(coinListener_);
    if (goldListener_ != 0) events.removeEventListener(goldListener_);
}

// The order matters: buildStageName sets skillMenu's visibility through reloadStageUI, so the
// skill bar comes first, and update writes to the gauges and balance labels, so it follows them
// all. The listeners are added last, when the icons they shake exist.
bool MVUIGame::init() {
    if (!Node::init()) return false;
    setName("MVUIGame");
    buildTouchBlocker();
    buildSkillBar();
    buildFightEffect();
    miniMap = MVUIMiniMap::create();
    if (miniMap == nullptr) return false;
    miniMap->setPosition(320.f, Glimmora::ad_height + 206.f);
    addChild(miniMap, 3);
    buildStageName();
    buildGauges();
    buildStatusPanels();
    update();

    auto& events = engine::EventDispatcher::getInstance();
    coinListener_ =
        events.addCustomEventListener(MVEvent::kGetCoin, [this](engine::EventCustom* e) { shakeCoinUI(e); });
    goldListener_ =
        events.addCustomEventListener(MVEvent::kGetGold, [this](engine::EventCustom* e) { shakeGoldUI(e); });
    return true;
}

// A transparent band over the menu panel area: taps there never reach the harvest layer, also
// while it is hidden (then the open panel lies over it).
void MVUIGame::buildTouchBlocker() {
    touchBlocker = engine::Sprite::create();
    touchBlocker->setName("touchBlocker");
    // The lower edge is placed 110 above ad_height, so with ad_height at 100 the band covers y
    // from 210 to 460.
    touchBlocker->setTextureRect(engine::Rect(0.f, 0.f, 640.f, 250.f));
    touchBlocker->setOpacity(0);
    place(touchBlocker, Vec2::ANCHOR_BOTTOM_LEFT, 0.f, Glimmora::ad_height + 110.f);
    addChild(touchBlocker, 0);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->setHearsWhileHidden(true);
    engine::Sprite* band = touchBlocker;
    // getBoundingBox is in the parent's coordinates, so the touch is converted to the parent's
    // space, not the band's own. Returning true claims the touch, and swallowing then keeps it
    // from listeners behind.
    listener->onTouchBegan = [band](engine::Touch* touch, engine::Event*) {
        const Vec2 p = band->getParent()->convertToNodeSpace(touch->getLocation());
        return band->getBoundingBox().containsPoint(p);
    };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, touchBlocker);
}

void MVUIGame::buildSkillBar() {
    const float a = Glimmora::ad_height;
    engine::Sprite* bar = MVUIHelpers::makeSprite("ui/magical/bg.png");
    bar->setName("skillBar");
    place(bar, Vec2::ANCHOR_MIDDLE, 320.f, a + 120.f + bar->getContentSize().height * 0.5f);
    addChild(bar, 1);

    skillMenu = engine::Node::create();
    skillMenu->setName("skillMenu");
    const float gap = 12.f;
    float buttonW = 0.f, buttonH = 0.f;
    for (int i = 0; i < kSkillButtonCount; ++i) {
        engine::Button* button = engine::Button::create("ui/magical/btn.png", "ui/magical/btn_on.png");
        // pushSkillButton reads the tag back as the skill index.
        button->setTag(i);
        button->addClickEventListener([this](engine::Ref* sender) { pushSkillButton(sender); });
        const engine::Size size = button->getContentSize();
        buttonW = size.width;
        buttonH = size.height;
        const Vec2 centre(size.width * 0.5f, size.height * 0.5f);

        engine::Sprite* icon = MVUIHelpers::makeSprite("ui/magical/unopened.png");
        icon->setName("icon");
        icon->setPosition(centre);
        button->addChild(icon, 1);

        // A placeholder text: the timer stays hidden until reloadSkillUI has written a real time.
        engine::Label* timer = MVUIHelpers::makeLabel("12:05", 20.f, kTimeGreen);
        timer->setName("label");
        timer->enableOutline(engine::Color4B::WHITE, 3);
        MVUIHelpers::setKerning(timer, -4.f);
        timer->setPosition(centre);
        timer->setVisible(false);
        button->addChild(timer, 2);

        engine::Label* open = MVUIHelpers::makeLabel(MVUIHelpers::text(kTextOpen), 18.f, kOpenOrange);
        open->setName("addOkLabel");
        open->enableOutline(engine::Color4B::WHITE, 2);
        MVUIHelpers::setKerning(open, -4.f);
        open->setPosition(centre.x, centre.y - 30.f);
        MVUIHelpers::shrinkToWidth(open, size.width - 8.f);
        button->addChild(open, 2);

        // Kept so that reloadSkillUI, which runs every frame, need not search the button's
        // children by name.
        looks_[size_t(i)].iconSprite = icon;
        looks_[size_t(i)].timer = timer;
        looks_[size_t(i)].openCaption = open;
        skillButtons.emplace_back(button);
        skillMenu->addChild(button);
    }
    // Gaps lie between buttons, hence one fewer than buttons. With buttons 100 wide the centres
    // fall at 50, 162, 274 and so on. The sizes come from the last button made, so the buttons are
    // taken to be equal.
    const float totalW = buttonW * kSkillButtonCount + gap * (kSkillButtonCount - 1);
    skillMenu->setContentSize(engine::Size(totalW, buttonH));
    for (int i = 0; i < kSkillButtonCount; ++i)
        skillButtons[size_t(i)]->setPosition(buttonW * 0.5f + float(i) * (buttonW + gap), buttonH * 0.5f);
    place(skillMenu, Vec2::ANCHOR_MIDDLE, 320.f, a + 120.f + buttonH * 0.5f);
    addChild(skillMenu, 1);
    reloadSkillUI();
}

void MVUIGame::buildFightEffect() {
    ss::DataRegistry::getInstance().addData("effect/boss/fight.ssbp");
    fightEffect = ss::Player::create();
    fightEffect->setName("fightEffect");
    fightEffect->setData("fight");
    fightEffect->setPosition(320.f, Glimmora::game_height * 0.5f);
    // Hidden until appearBoss plays it.
    fightEffect->setVisible(false);
    addChild(fightEffect, 2);
}

void MVUIGame::buildStageName() {
    const float a = Glimmora::ad_height;
    stageIcon = MVUIHelpers::makeSprite("ui/stage/location.png");
    stageIcon->setName("stageIcon");
    place(stageIcon, Vec2::ANCHOR_BOTTOM_LEFT, 32.f, a + 288.f);
    addChild(stageIcon, 4);

    stageLabel = MVUIHelpers::makeLabel("", 35.f, MVUIHelpers::kBrown);
    stageLabel->setName("stageLabel");
    stageLabel->enableOutline(engine::Color4B::WHITE, 3);
    MVUIHelpers::setKerning(stageLabel, MVUtil::getLang() == eMVLanguageEnglish ? -20.f : -5.f);
    stageLabel->setWidth(500.f);
    place(stageLabel, Vec2::ANCHOR_MIDDLE_LEFT, 84.f, a + 288.f + stageIcon->getContentSize().height * 0.5f);
    addChild(stageLabel, 4);
    reloadStageUI();
}

void MVUIGame::buildGauges() {
    const float h = Glimmora::game_height;
    // One look serves both gauges: width, height and z-order are set once and carry over, while
    // the fields that differ are overwritten before the second addGauge.
    MVUIHelpers::GaugeLook look;
    look.barWidth = gaugeWidth;
    look.barHeight = kGaugeHeight;
    look.localZ = 5;
    look.name = "hp";
    look.iconPath = "ui/gauge/hp.png";
    look.iconTopLeft = Vec2(24.f, h - 12.f);
    look.frameTopLeft = Vec2(60.f, h - 16.f);
    look.backColor = engine::Color3B(181, 81, 59);
    look.barColor = engine::Color3B(246, 104, 73);
    hpGauge = MVUIHelpers::addGauge(this, look);
    const engine::Size frame = hpGauge.frame->getContentSize();

    // The time gauge hangs under the hit points'.
    const float timeTop = h - 16.f - frame.height;
    look.name = "time";
    look.iconPath = "ui/gauge/time.png";
    look.iconTopLeft = Vec2(24.f, h - 44.f);
    look.frameTopLeft = Vec2(60.f, timeTop);
    look.backColor = engine::Color3B(54, 127, 107);
    look.barColor = kTimeGreen;
    timeGauge = MVUIHelpers::addGauge(this, look);

    // The re-challenge button hangs from the right end of the hit-point gauge.
    rebossButton = engine::Button::create("ui/reboss/btn.png");
    rebossButton->setName("rebossButton");
    // timeTop is also the upper edge of the time gauge's frame, so the button and that gauge share
    // the strip under the hit points.
    place(rebossButton, Vec2::ANCHOR_TOP_RIGHT, 60.f + frame.width, timeTop);
    rebossButton->setVisible(false);
    rebossButton->addClickEventListener([](engine::Ref*) { MVGameManager::getInstance()->retryBoss(); });
    MVUIHelpers::addRetryCaption(rebossButton, 23.f);
    addChild(rebossButton, 5);
}

void MVUIGame::buildStatusPanels() {
    const float h = Glimmora::game_height;
    const char* icons[2] = {"ui/status/seed.png", "ui/status/een.png"};
    const char* names[2] = {"goldPanel", "coinPanel"};
    // Index 0 is seeds and 1 is acorns. update, shakeCoinUI and shakeGoldUI rely on this order in
    // statusLabels and statusIcons.
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* panel = MVUIHelpers::makeSprite("ui/status/bg.png");
        panel->setName(names[i]);
        const engine::Size size = panel->getContentSize();
        // The seed panel sits under the acorn panel.
        place(panel, Vec2::ANCHOR_TOP_RIGHT, 616.f, i == 0 ? h - 16.f - size.height : h - 16.f);
        addChild(panel, 6);

        engine::Sprite* icon = MVUIHelpers::makeSprite(icons[i]);
        icon->setName("icon");
        icon->setPosition(25.f, size.height * 0.5f + 5.f);
        panel->addChild(icon, 1);
        statusIcons.emplace_back(icon);

        // The amount runs leftwards from 25 before the panel's right edge to just past the icon.
        balanceWidth_ = size.width - 25.f - (25.f + icon->getContentSize().width * 0.5f + 4.f);
        engine::Label* amount = MVUIHelpers::makeLabel("0", 20.f, MVUIHelpers::kBrown);
        amount->setName("amount");
        place(amount, Vec2::ANCHOR_MIDDLE_RIGHT, size.width - 25.f, size.height * 0.5f + 5.f);
        panel->addChild(amount, 1);
        statusLabels.emplace_back(amount);
    }
}

void MVUIGame::update() {
    MVGameManager* gm = MVGameManager::getInstance();
    setBalance(statusLabels[1].get(), pz_utils::formatText(gm->coin));
    setBalance(statusLabels[0].get(), pz_utils::formatText(gm->gold));

    // The bar is cut, not scaled: its texture rectangle gets the share of gaugeWidth that is left,
    // so a share of 0.25 shows a quarter of the width.
    hpGauge.bar->setTextureRect(engine::Rect(
        0.f, 0.f, static_cast<float>(gaugeWidth * MVUIHelpers::gaugeShare(gm->enemyHp, gm->enemyMaxHp)),
        kGaugeHeight));
    hpGauge.label->setString(pz_utils::formatText(gm->enemyHp));
    const bool hpShown = !gm->isSettled;
    setShown({hpGauge.frame, hpGauge.back, hpGauge.bar, hpGauge.icon}, hpShown);

    timeGauge.bar->setTextureRect(engine::Rect(
        0.f, 0.f,
        static_cast<float>(gaugeWidth * MVUIHelpers::gaugeShare(gm->bossTimeLeft, gm->bossTimeLimit)),
        kGaugeHeight));
    const bool timeShown = gm->isBossStage && !gm->isSettled;
    setShown({timeGauge.frame, timeGauge.back, timeGauge.bar, timeGauge.label, timeGauge.icon}, timeShown);
    if (timeShown) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", gm->bossTimeLeft);
        timeGauge.label->setString(seconds);
    }

    // The last five seconds blink; the blink is started once and runs until time is added again.
    if (gm->bossTimeLeft < 5.0) {
        // The tag marks a blink already running; without this test each frame would start another
        // on top of it.
        if (timeGauge.bar->getActionByTag(kBlinkActionTag) == nullptr) {
            auto* blink = engine::RepeatForever::create(
                engine::Sequence::create(engine::TintTo::create(0.3f, engine::Color3B::WHITE),
                                         engine::TintTo::create(0.3f, kTimeGreen)));
            blink->setTag(kBlinkActionTag);
            timeGauge.bar->runAction(blink);
        }
    } else if (timeGauge.bar->getNumberOfRunningActions() > 0 || !(timeGauge.bar->getColor() == kTimeGreen)) {
        // Stopping leaves the bar at whatever tint it had reached, so the green is put back by
        // hand. The condition skips this work on frames where the bar is already still and green.
        timeGauge.bar->stopAllActions();
        timeGauge.bar->setColor(kTimeGreen);
    }
    reloadSkillUI();
}

// A steady balance costs no text work; a long one shrinks to stay clear of its panel's icon.
void MVUIGame::setBalance(engine::Label* label, const std::string& text) {
    if (label->getString() == text) return;
    label->setString(text);
    // balanceWidth_ comes from buildStatusPanels: a panel 200 wide with an icon 40 wide leaves 200
    // - 25 - (25 + 20 + 4) = 126.
    MVUIHelpers::shrinkToWidth(label, balanceWidth_);
}

// Views: this runs every frame with literal paths, and strings are built only when a picture changes.
void MVUIGame::setSkillButtonImages(size_t i, std::string_view normal, std::string_view pressed) {
    // Each look belongs to the button of the same index. The paths are kept for the next
    // comparison, so a caller has to pass text that lives as long as the look, not a local buffer.
    SkillLook& look = looks_[i];
    if (look.normal == normal && look.pressed == pressed) return;
    engine::Button* button = skillButtons[i].get();
    if (look.normal != normal) button->loadTextureNormal(std::string(normal));
    if (look.pressed != pressed) button->loadTexturePressed(std::string(pressed));
    look.normal = normal;
    look.pressed = pressed;
}

void MVUIGame::setSkillIcon(size_t i, std::string_view path) {
    if (looks_[i].icon == path) return;
    // reloadSkillUI passes a local buffer here, so the look needs its own copy of the path; a mere
    // view would point at dead memory on the next frame.
    looks_[i].icon = path;
    if (looks_[i].iconSprite != nullptr) looks_[i].iconSprite->setTexture(looks_[i].icon);
}

void MVUIGame::reloadSkillUI() {
    MVGameManager* gm = MVGameManager::getInstance();
    for (size_t i = 0; i < skillButtons.size(); ++i) {
        // Read in place: this runs every frame, and a copy of the record copies its texts.
        static const MVSkillData kNoSkill;
        // A button whose index lies past the end of the list reads a default record instead.
        const MVSkillData& skill = i < gm->skills.size() ? gm->skills[i] : kNoSkill;
        SkillLook& look = looks_[i];
        engine::Sprite* icon = look.iconSprite;
        engine::Label* timer = look.timer;
        engine::Node* open = look.openCaption;

        bool okShown = false;
        if (skill.level < 1) {
            setSkillIcon(i, "ui/magical/unopened.png");
            okShown = gm->coin >= skill.cost;
            if (okShown)
                setSkillButtonImages(i, "ui/magical/btn_ok.png", "ui/magical/btn_ok_on.png");
            else
                setSkillButtonImages(i, "ui/magical/btn.png", "ui/magical/btn_on.png");
        } else {
            char path[32];
            std::snprintf(path, sizeof path, "skill/%02d/icon.png", static_cast<int>(i));
            setSkillIcon(i, path);
            // An active skill wears the pressed picture as its normal one, so a press on it
            // changes no picture.
            const char* normal = skill.state == MVSkillData::kActive       ? "ui/magical/btn_on.png"
                                 : skill.state == MVSkillData::kRecovering ? "ui/magical/btn_wait.png"
                                                                           : "ui/magical/btn.png";
            setSkillButtonImages(i, normal, "ui/magical/btn_on.png");
        }
        // The setter is called on a change only, but the look is updated either way so that the
        // next frame compares with the current state.
        if (look.okShown != okShown && open != nullptr) open->setVisible(okShown);
        look.okShown = okShown;

        const int opacity = skill.state == MVSkillData::kRecovering ? 100 : 255;
        if (look.iconOpacity != opacity && icon != nullptr) icon->setOpacity(static_cast<uint8_t>(opacity));
        look.iconOpacity = opacity;

        const bool timerShown = skill.state != MVSkillData::kReady;
        if (timer != nullptr) {
            if (timerShown) {
                // The fraction is cut off and a negative time counts as 0: 125.9 seconds show as
                // 02:05, and 0.4 as 00:00.
                const int seconds = std::max(0, static_cast<int>(skill.time));
                char text[32];
                std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
                timer->setString(text);
                const engine::Color3B color =
                    skill.state == MVSkillData::kActive ? kTimeGreen : MVUIHelpers::kBrown;
                if (!(look.timerColor == color)) timer->setTextColor(engine::Color4B(color, 255));
                look.timerColor = color;
            }
            if (look.timerShown != timerShown) timer->setVisible(timerShown);
        }
        look.timerShown = timerShown;
    }
}

// Decides by the skill's state: unlearned asks for its card, recovering offers the item that ends
// the wait, and the rest goes to startSkill. A sender that is no node yields -1 and is ignored
// with a warning.
void MVUIGame::pushSkillButton(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    const int i = button != nullptr ? button->getTag() : -1;
    if (i < 0 || i >= kSkillButtonCount) {
        engine::logWarn("MVUIGame: skill button with index %d ignored", i);
        return;
    }
    MVGameManager* gm = MVGameManager::getInstance();
    const MVSkillData skill = gm->getSkillData(i);
    if (skill.level < 1) {
        requestPopup(MVPopupType::kSkill, i);
    } else if (skill.state == MVSkillData::kRecovering) {
        // Skill 0 asks for item 3, skill 1 for item 4. During the two tutorial steps the press
        // does nothing.
        MVTutorialState* tutorial = MVTutorialState::getInstance();
        // The seed item that ends this skill's wait follows the three other seed items.
        if (!tutorial->isReading(MVTutorialStep::kLearnSkill) &&
            !tutorial->isReading(MVTutorialStep::kAwakening))
            requestPopup(MVPopupType::kGold, i + 3);
    } else {
        // Reached for a ready skill and also for an active one; what a second start does is up to
        // startSkill.
        gm->startSkill(i, false);
    }
}

// Shows or hides the lower part of the HUD. The blocker's visibility runs opposite to the rest,
// but its listener works either way; gauges and balances are untouched.
void MVUIGame::show(bool on) {
    for (auto& button : skillButtons)
        button->setVisible(on);
    // The menu can stay hidden even when on is true: it waits for the tutorial's learning step.
    skillMenu->setVisible(on && isSkillShowOK());
    miniMap->setVisible(on);
    stageIcon->setVisible(on);
    stageLabel->setVisible(on);
    touchBlocker->setVisible(!on);
}

void MVUIGame::reloadStageUI() {
    MVGameManager* gm = MVGameManager::getInstance();
    const int fields = static_cast<int>(gm->getMapList().size());
    if (fields > 0) {
        // Wraps into 0 to fields - 1 for negative numbers too: with 7 fields, 9 gives 2 and -1
        // gives 6. The test above keeps the divisor from being 0.
        const int field = ((gm->mapNum() % fields) + fields) % fields;
        // Long field names carry a line break for the world map's plates; the HUD's strip has room
        // for one line.
        std::string name = gm->getMapData(field).name;
        std::replace(name.begin(), name.end(), '\n', ' ');
        stageLabel->setString(name);
    } else {
        engine::logWarn("MVUIGame: no fields to name");
        stageLabel->setString("");
    }
    // Checked here too, so the menu can appear once the learning step has begun.
    skillMenu->setVisible(isSkillShowOK());
}

void MVUIGame::setTrainingMode(bool on) {
    if (rebossButton->isVisible() != on) rebossButton->setVisible(on);
}

void MVUIGame::shakeUI(int index) {
    if (index < 0 || index >= static_cast<int>(statusIcons.size())) return;
    // The targets are absolute scales, so repeated shakes do not add up and the icon ends at 1.
    statusIcons[size_t(index)]->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.1f, 2.0f), engine::ScaleTo::create(0.1f, 1.0f)));
}

void MVUIGame::shakeCoinUI(engine::EventCustom*) {
    shakeUI(1);
}

void MVUIGame::shakeGoldUI(engine::EventCustom*) {
    shakeUI(0);
}

// True while the learning step is being read and after it has been read.
bool MVUIGame::isSkillShowOK() const {
    MVTutorialState* tutorial = MVTutorialState::getInstance();
    return tutorial->isReading(MVTutorialStep::kLearnSkill) || tutorial->isRead(MVTutorialStep::kLearnSkill);
}

// Setting isSettled makes the next update hide the time gauge and the hit-point bar with its frame
// and icon while the effect plays.
void MVUIGame::appearBoss() {
    MVGameManager::getInstance()->isSettled = true;
    fightEffect->setVisible(true);
    fightEffect->play("main/anime_1", 0, 0);
}

// Ends the effect alone: isSettled keeps its value, so this call does not bring the gauges back.
void MVUIGame::disapearBoss() {
    fightEffect->stop();
    fightEffect->setVisible(false);
}
