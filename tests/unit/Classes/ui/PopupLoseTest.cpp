// The boss defeat popup on a boss whose time ran out: giving up (with the advice up to stage 400),
// one golden seed for a fresh time limit, the not-enough-seeds dialog that leaves it open, the
// tutorial's free retry, and its texts in every language.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVLang.h"
#include "Classes/ui/MVPopupLose.h"
#include "engine/assets/Texture2D.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

class PopupLose : public PopupTest {
  protected:
    void SetUp() override {
        PopupTest::SetUp();
        engine::Store::getInstance().removeAll();
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
        MVTutorialManager::getInstance()->read(MVTutorialStep::kBossTimeUp);
        // Giving up would open the training tutorial, which pauses the next case's boss clock.
        MVTutorialManager::getInstance()->read(MVTutorialStep::kTraining);
    }
    void TearDown() override {
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
        PopupTest::TearDown();
    }

    // A boss of stage `stage` whose time has just run out, with `seeds` golden seeds.
    static void timeUp(unsigned stage, double seeds) {
        MVGameManager* gm = MVGameManager::getInstance();
        gm->gold = seeds;
        gm->stageNum(stage);
        gm->loadStageData();
        ASSERT_TRUE(gm->isBossStage);
        gm->enemyHp = gm->enemyMaxHp / 2.0;
        gm->update(static_cast<float>(gm->bossTimeLeft) + 1.f);
        ASSERT_TRUE(gm->isSettled);
        ASSERT_EQ(gm->bossTimeLeft, 0.0);
    }

    MVPopupLose* openLose() {
        // The manager asked for it when the time ran out; the tests' layer built it.
        for (engine::Node* child : layer->getChildren())
            if (auto* lose = dynamic_cast<MVPopupLose*>(child)) return lose;
        return nullptr;
    }
    size_t countOf(int type) const { return size_t(std::count(requested.begin(), requested.end(), type)); }
};

TEST_F(PopupLose, TimeUpOpensItWithTwoChoicesAndNoCloseButton) {
    timeUp(9, 3);
    EXPECT_EQ(countOf(MVPopupType::kLose), 1u);
    MVPopupLose* lose = openLose();
    ASSERT_NE(lose, nullptr);
    EXPECT_NE(find(lose, "giveUp"), nullptr);
    EXPECT_NE(find(lose, "tryAgain"), nullptr);
    EXPECT_EQ(find(lose, "close"), nullptr);
    EXPECT_EQ(labelText(lose, "message"), MVLang::lang(360));
    // Taps beside the buttons choose nothing.
    tap(320, 618);
    frames(10);
    EXPECT_EQ(openLose(), lose);
    EXPECT_TRUE(MVGameManager::getInstance()->isSettled);
}

TEST_F(PopupLose, GivingUpTrainsOnTheBossStageWithAdviceUpToStage400) {
    struct Case {
        unsigned stage;
        bool advice;
    } cases[] = {{9, true}, {399, true}, {409, false}, {809, false}};
    for (const Case& c : cases) {
        requested.clear();
        timeUp(c.stage, 3);
        int losses = 0;
        const auto id = engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kLoseBossBattle, [&losses](engine::EventCustom*) { ++losses; });
        MVPopupLose* lose = openLose();
        ASSERT_NE(lose, nullptr) << c.stage;
        tapNode(find(lose, "giveUp"));
        tapNode(find(lose, "giveUp"));  // again during the closing fade
        frames(10);
        engine::EventDispatcher::getInstance().removeEventListener(id);

        MVGameManager* gm = MVGameManager::getInstance();
        EXPECT_EQ(losses, 1) << c.stage;
        EXPECT_TRUE(gm->isTrainingMode) << c.stage;
        EXPECT_TRUE(engine::Store::getInstance().getBool("ud_mv_training_mode", false));
        EXPECT_FALSE(gm->isBossStage);
        EXPECT_FALSE(gm->isSettled);
        EXPECT_EQ(gm->stageNum(), c.stage) << "training stays on the boss stage";
        EXPECT_DOUBLE_EQ(gm->enemyMaxHp, MVGameManager::getEnemyHp(int(c.stage)));
        EXPECT_EQ(gm->gold, 3.0) << "giving up is free";
        EXPECT_EQ(countOf(MVPopupType::kTips), c.advice ? 1u : 0u) << c.stage;
        EXPECT_EQ(openLose(), nullptr);
        // Close whatever advice was opened before the next case.
        for (engine::Node* child : layer->getChildren())
            if (auto* popup = dynamic_cast<MVPopupBase*>(child)) popup->removeFromParent();
        gm->isTrainingMode = false;
    }
}

TEST_F(PopupLose, OneSeedRefillsTheTimeAndKeepsTheBossHitPoints) {
    timeUp(39, 2);
    MVGameManager* gm = MVGameManager::getInstance();
    const double hpLeft = gm->enemyHp;
    MVPopupLose* lose = openLose();
    ASSERT_NE(lose, nullptr);
    tapNode(find(lose, "tryAgain"));
    tapNode(find(lose, "tryAgain"));  // again during the closing fade: still one seed
    frames(10);
    EXPECT_EQ(gm->gold, 1.0);
    EXPECT_DOUBLE_EQ(engine::Store::getInstance().getDouble("ud_mv_gold_count", -1.0), 1.0);
    EXPECT_EQ(gm->bossTimeLeft, 30.0) << "the field's big boss gets its 30 s again";
    EXPECT_FALSE(gm->isSettled);
    EXPECT_FALSE(gm->isTrainingMode);
    EXPECT_TRUE(gm->isBossStage);
    EXPECT_EQ(gm->enemyHp, hpLeft);
    EXPECT_EQ(openLose(), nullptr);
    gm->update(1.f);
    EXPECT_EQ(gm->bossTimeLeft, 29.0) << "the clock runs again";
}

TEST_F(PopupLose, WithoutSeedsTheDialogOpensOverItAndASecondTryAfterBuyingContinues) {
    timeUp(19, 0);
    MVGameManager* gm = MVGameManager::getInstance();
    MVPopupLose* lose = openLose();
    ASSERT_NE(lose, nullptr);
    tapNode(find(lose, "tryAgain"));
    frames(10);
    EXPECT_EQ(countOf(MVPopupType::kDialog), 1u);
    EXPECT_EQ(openLose(), lose) << "the defeat popup waits behind the dialog";
    EXPECT_TRUE(gm->isSettled);
    EXPECT_EQ(gm->bossTimeLeft, 0.0);
    EXPECT_EQ(gm->gold, 0.0);
    // "No" closes the dialog; seeds bought meanwhile pay the second try.
    for (engine::Node* child : layer->getChildren())
        if (auto* dialog = dynamic_cast<MVPopupBase*>(child); dialog != nullptr && dialog != lose)
            tapNode(find(dialog, "no"));
    frames(10);
    ASSERT_EQ(popupCount(), 1u);
    gm->addGold(5);
    tapNode(find(lose, "tryAgain"));
    frames(10);
    EXPECT_EQ(gm->gold, 4.0);
    EXPECT_EQ(gm->bossTimeLeft, 20.0);
    EXPECT_FALSE(gm->isSettled);
    EXPECT_EQ(popupCount(), 0u);
}

TEST_F(PopupLose, DuringTheTutorialGivingUpIsGreyAndInertAndTryingAgainIsFree) {
    MVTutorialManager::destroyInstance();
    engine::Store::getInstance().removeAll();
    timeUp(9, 0);  // the first time up opens the tutorial instead of the popup
    auto* tutorial = MVTutorialManager::getInstance();
    ASSERT_TRUE(tutorial->isReading(MVTutorialStep::kBossTimeUp));
    EXPECT_EQ(countOf(MVPopupType::kLose), 0u);
    // The tutorial builds the popup itself while it explains the moment.
    MVPopupLose* lose = MVPopupLose::create();
    ASSERT_NE(lose, nullptr);
    layer->addChild(lose, MVPopupType::kZDefault);
    auto* giveUp = dynamic_cast<engine::Button*>(find(lose, "giveUp"));
    ASSERT_NE(giveUp, nullptr);
    EXPECT_FALSE(giveUp->isEnabled());
    ASSERT_NE(giveUp->getNormalRenderer()->getTexture(), nullptr);
    EXPECT_NE(giveUp->getNormalRenderer()->getTexture()->getPath().find("ui/btn/gray.png"),
              std::string::npos);
    tapNode(giveUp);
    frames(10);
    MVGameManager* gm = MVGameManager::getInstance();
    EXPECT_FALSE(gm->isTrainingMode);
    EXPECT_EQ(openLose(), lose);

    tapNode(find(lose, "tryAgain"));
    frames(10);
    EXPECT_EQ(countOf(MVPopupType::kDialog), 0u) << "no seed is asked for";
    EXPECT_EQ(gm->gold, 0.0);
    EXPECT_EQ(gm->bossTimeLeft, 20.0);
    EXPECT_FALSE(gm->isSettled);
    EXPECT_EQ(openLose(), nullptr);
}

class PopupLoseTexts : public PopupLose, public ::testing::WithParamInterface<eMVLanguage> {
  protected:
    void SetUp() override {
        start(GetParam());
        engine::Store::getInstance().removeAll();
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
    }
};

TEST_P(PopupLoseTexts, StayInsideThePanelAndTheButtons) {
    MVPopupBase* lose = request(MVPopupType::kLose);
    ASSERT_NE(lose, nullptr);
    frames(2);
    const auto overflows = TextFit::findOverflows(lose, engine::Rect(0, 0, 640, 1136));
    EXPECT_TRUE(overflows.empty()) << TextFit::describe(overflows);
    // The message keeps clear of the buttons below it.
    engine::Node* message = find(lose, "message");
    engine::Node* button = find(lose, "tryAgain");
    ASSERT_NE(message, nullptr);
    const float messageBottom = message->convertToWorldSpace(engine::Vec2(0, 0)).y;
    const float buttonTop = button->convertToWorldSpace(engine::Vec2(0, button->getContentSize().height)).y;
    EXPECT_GE(messageBottom, buttonTop);
}

INSTANTIATE_TEST_SUITE_P(Languages, PopupLoseTexts,
                         ::testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese));

}  // namespace
