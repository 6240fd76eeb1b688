#include "Classes/ui/MVPopupLose.h"

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr float kPanelHeight = 640.f;
constexpr int kTextMessage = 360;
constexpr int kTextGiveUp = 358;
constexpr int kTextTryAgain = 359;
// Past this stage the player knows bosses well enough to do without the advice.
constexpr unsigned kAdviceUpToStage = 400;

}  // namespace

MVPopupLose* MVPopupLose::create() {
    return make<MVPopupLose>();
}

bool MVPopupLose::init() {
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;
    const float w = kPanelWidth;
    const float h = kPanelHeight;
    engine::Scale9Sprite* box = addPanel(this, w, h);

    if (auto* title = engine::Sprite::create(MVUtil::getLangFilePath("ui/popup/failed", "png"))) {
        title->setAnchorPoint(engine::Vec2(0.5f, 1.f));
        title->setPosition(w / 2.f, h - 20.f);
        title->setName("title");
        box->addChild(title);
    }

    engine::Label* message =
        makeLabel(text(kTextMessage), 30.f, kBrown, 500.f, engine::TextHAlignment::CENTER);
    message->setLineHeight(40.f);
    // Two lines are all the room above the buttons; a longer translation is set smaller.
    fitLines(message, 2);
    message->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    message->setPosition(w / 2.f, h - 390.f);
    message->setName("message");
    box->addChild(message);

    // While the tutorial explains this moment, only "Try again" may be chosen, and it is free.
    const bool explaining = MVTutorialState::getInstance()->isReading(MVTutorialStep::kBossTimeUp);
    engine::Button* giveUpButton = makeButton(explaining ? "ui/btn/gray.png" : "ui/btn/brown.png",
                                              text(kTextGiveUp), 30.f, [this](engine::Ref*) { giveUp(); });
    giveUpButton->setPosition(164.f, 95.f);
    giveUpButton->setEnabled(!explaining);
    giveUpButton->setName("giveUp");
    box->addChild(giveUpButton);

    engine::Button* tryAgainButton =
        makeButton("ui/btn/red.png", text(kTextTryAgain), 30.f, [this](engine::Ref*) { tryAgain(); });
    tryAgainButton->setPosition(432.f, 95.f);
    tryAgainButton->setName("tryAgain");
    box->addChild(tryAgainButton);
    return true;
}

void MVPopupLose::giveUp() {
    // A second press during the closing fade must not leave the boss twice.
    if (isClosing()) return;
    MVGameManager* manager = MVGameManager::getInstance();
    if (manager->stageNum() <= kAdviceUpToStage) {
        MVPopupData tips;
        tips.type = MVPopupType::kTips;
        MVGameEvents::showPopup(tips);
    }
    manager->retireBoss();
    closePopup();
}

void MVPopupLose::tryAgain() {
    // A second press during the closing fade must not take a second seed.
    if (isClosing()) return;
    MVGameManager* manager = MVGameManager::getInstance();
    // The manager shows the not-enough-seeds dialog itself; this popup stays open behind it.
    if (MVTutorialState::getInstance()->isRead(MVTutorialStep::kBossTimeUp) && !manager->addGold(-1.0))
        return;
    manager->continueBoss();
    closePopup();
}
