// The vegetable and the stage cycle: the harvest, what holds it back, training mode, the walk and
// the review prompt; and the layer's creation and destruction.
#include "tests/unit/Classes/scene/SceneTestSupport.h"

#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVPopupNewEnemy.h"
#include "Classes/ui/MVPopupReview.h"

// Follows the stage cycle from the vegetable's last point to the next one coming up. A frame that
// finds enemyHp at zero settles the harvest, pays once and advances the stage; after the flight
// comes a card for a new vegetable or else the walk, and the walk's end clears isSettled and
// brings a full vegetable. Pauses, training mode and the review prompt each hold back or change
// one step of this. The tests force a step by setting the manager's state or calling the layer,
// then count payouts, popups and walks in the fixture's records.
TEST_F(SceneTest, AHarvestPaysAdvancesAndSavesOnTheFrameAfterTheLastPull) {
    startScene();
    golds.clear();
    gm()->enemyHp = 0.0;
    EXPECT_EQ(gm()->stageNum(), 0u);
    frames(1);
    EXPECT_TRUE(gm()->isSettled);
    ASSERT_EQ(golds.size(), 1u);
    EXPECT_DOUBLE_EQ(golds[0].amount, 50.0) << "stage 0 pays 50";
    EXPECT_FALSE(golds[0].direct);
    EXPECT_EQ(golds[0].position, engine::Vec2(0.f, 0.f));
    EXPECT_EQ(gm()->stageNum(), 1u);
    EXPECT_EQ(store().getInt("ud_mv_stage_num", -1), 1);
    frames(5);
    EXPECT_EQ(golds.size(), 1u) << "paid once";
}

TEST_F(SceneTest, APauseHoldsTheHarvestUntilItEnds) {
    startScene();
    // The pause goes up before the points run out, so no frame sees an empty vegetable without it.
    gm()->popupPause = true;
    gm()->enemyHp = 0.0;
    frames(10);
    EXPECT_FALSE(gm()->isSettled);
    EXPECT_EQ(gm()->stageNum(), 0u);
    gm()->popupPause = false;
    // The harvest is found by looking at the state each frame, so the first frame without the
    // pause is enough to settle it.
    frames(1);
    EXPECT_TRUE(gm()->isSettled);
    EXPECT_EQ(gm()->stageNum(), 1u);
}

TEST_F(SceneTest, TrainingModeHarvestsWithoutAdvancingTheStage) {
    // Written before startScene, which brings the game up at stage 9 with training on.
    store().setInt("ud_mv_stage_num", 9);
    store().setBool("ud_mv_training_mode", true);
    store().flush();
    startScene();
    // The test is about an ordinary stage; it stops here if stage 9 counts as a boss.
    ASSERT_FALSE(gm()->isBossStage);
    golds.clear();
    gm()->enemyHp = 0.0;
    frames(1);
    EXPECT_EQ(golds.size(), 1u);
    // Training still pays, but neither the number in memory nor the saved one moves.
    EXPECT_EQ(gm()->stageNum(), 9u);
    EXPECT_EQ(store().getInt("ud_mv_stage_num", -1), 9);
}

TEST_F(SceneTest, TheWalkFollowsTheFlightAndTheNextVegetableComesUp) {
    // The vegetable has been met before: no card, the walk starts when the flight ends.
    startScene();
    gm()->openEnemy(layer->enemy->enemyId);
    gm()->enemyHp = 0.0;
    frames(1);
    // The harvest is settled but the vegetable is still in flight, so nobody walks yet.
    EXPECT_FALSE(layer->isRunning);
    seconds(0.8f);
    EXPECT_TRUE(layer->isRunning);
    EXPECT_EQ(walksStarted(), 1);
    layer->startRun(1.f);
    EXPECT_EQ(walksStarted(), 1) << "a walk under way ignores another start";
    // A walk without the cheer takes one second, so it is surely over by now.
    seconds(1.05f);
    EXPECT_FALSE(layer->isRunning);
    EXPECT_FALSE(gm()->isSettled);
    EXPECT_EQ(gm()->enemyHp, 100.0);
    EXPECT_TRUE(layer->enemy->animation->isVisible());
    // A second end must be harmless: the stage was advanced at the harvest, not here, and stays at
    // 1.
    layer->endRun(0.f);
    EXPECT_EQ(gm()->stageNum(), 1u) << "endRun when not walking does nothing";
}

TEST_F(SceneTest, ANewVegetableAsksForItsCardAndTheWalkWaitsForItsClose) {
    startScene();
    const int id = layer->enemy->enemyId;
    ASSERT_TRUE(gm()->isEnemyNew(id));
    gm()->enemyHp = 0.0;
    // Covers the flight, after which the card is asked for.
    seconds(0.9f);
    ASSERT_FALSE(popups.empty());
    EXPECT_EQ(popups.back(), MVPopupType::kNewEnemy);
    // The vegetable counts as met as soon as its card is asked for, before the card is closed.
    EXPECT_FALSE(gm()->isEnemyNew(id));
    MVPopupNewEnemy* card = nullptr;
    // The fixture's record holds only the popup's type, so the card itself is looked up among the
    // layer's children.
    for (engine::Node* child : layer->getChildren())
        if (auto* found = dynamic_cast<MVPopupNewEnemy*>(child)) card = found;
    ASSERT_NE(card, nullptr) << "the card is on the layer";
    seconds(1.f);
    EXPECT_EQ(walksStarted(), 0) << "the walk waits for the card";
    card->closePopup();
    seconds(0.2f);
    // Tutorial 3 being read, the walk starts once the card has closed.
    EXPECT_EQ(walksStarted(), 1);
}

TEST_F(SceneTest, WalksBackgroundsAndRopesCoverTheirDistancesInTheWalkTime) {
    startScene();
    // Kept before the walk, as the distances are measured from here.
    std::vector<float> startX;
    for (auto& sprite : layer->backgroundSprites)
        startX.push_back(sprite->getPositionX());
    activate(1);  // the cheer halves the walk
    gm()->isSettled = true;
    // No prompt is due at stage 0, so this call goes straight on to the walk.
    layer->showReviewPopup();
    EXPECT_TRUE(layer->isRunning);
    seconds(0.5f);
    EXPECT_FALSE(layer->isRunning) << "a cheer walk lasts 0.5 s";
    // One distance for each pair of sprites: i / 2 sends sprites 0 and 1 to 640, 2 and 3 to 300,
    // and so on. The table has room for eight sprites; more would need another entry.
    const float distances[] = {640.f, 300.f, 500.f, 100.f};
    for (size_t i = 0; i < layer->backgroundSprites.size(); ++i) {
        const auto& sprite = layer->backgroundSprites[i];
        float expected = startX[i] + distances[i / 2];
        // A sprite that has left the screen on the right goes back by two widths, behind its
        // partner: one 640 wide that reaches 640 ends at -640.
        if (expected >= 640.f) expected -= 2.f * sprite->getContentSize().width;
        EXPECT_NEAR(sprite->getPositionX(), expected, 0.01f) << "background sprite " << i;
    }
    EXPECT_NEAR(layer->player->ropeNode->getPositionX(), 194.f, 0.01f);
    // Ropes only travel during the walk; each must end exactly at its home, or the rows would
    // drift a little with every stage.
    for (MVRope* rope : layer->ropeList)
        EXPECT_EQ(rope->lineNode->getPosition(), rope->homePosition);
}

TEST_F(SceneTest, TheReviewPromptIsAskedOnlyPastStageForty) {
    struct Case {
        unsigned stage;
        int count;
        bool asked;
    };
    // 40 is the last stage without a prompt and 41 the first with one; at the same stage 41 a
    // count of 5 keeps it away.
    const Case cases[] = {{40, 0, false}, {41, 0, true}, {41, 5, false}, {300, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        store().setInt("ud_mv_review_count", c.count);
        startScene();
        gm()->stageNum(c.stage);
        popups.clear();
        layer->showReviewPopup();
        // The empty check comes first because back() on an empty list is undefined.
        EXPECT_EQ(!popups.empty() && popups.back() == MVPopupType::kReview, c.asked);
        if (c.asked) {
            EXPECT_FALSE(layer->isRunning) << "a shown prompt holds the walk until it closes";
            MVPopupReview* prompt = nullptr;
            for (engine::Node* child : layer->getChildren())
                if (auto* found = dynamic_cast<MVPopupReview*>(child)) prompt = found;
            ASSERT_NE(prompt, nullptr);
            // Closing the prompt is what lets the walk go, so the test has to do it before
            // counting walks.
            prompt->closePopup();
            seconds(0.2f);
        }
        EXPECT_TRUE(layer->isRunning || walksStarted() == 1) << "the walk starts";
        EXPECT_EQ(walksStarted(), 1) << "one walk, prompt or not";
        director()->reset();
        engine::EventDispatcher::getInstance().removeAllListeners();
    }
    // The last case set the count to 0 and was asked once, which leaves 1.
    EXPECT_EQ(store().getInt("ud_mv_review_count", -1), 1);
}

// The prompt answers whether the layer put it up: one the layer drops (the skill lesson takes no
// popups) does not count as asked, so the next request asks again.
TEST_F(SceneTest, AReviewPromptTheLayerDropsIsAskedAgain) {
    store().setInt("ud_mv_review_count", 0);
    startScene();
    // During this lesson the layer accepts no popup, so the request fails and the count must stay
    // at 0.
    MVTutorialManager::getInstance()->type = MVTutorialStep::kLearnSkill;
    EXPECT_FALSE(MVUtil::funcShowReview());
    EXPECT_EQ(store().getInt("ud_mv_review_count", -1), 0);
    MVTutorialManager::getInstance()->type = -1;
    EXPECT_TRUE(MVUtil::funcShowReview());
    EXPECT_EQ(store().getInt("ud_mv_review_count", -1), 1);
    bool prompt = false;
    for (engine::Node* child : layer->getChildren())
        prompt = prompt || dynamic_cast<MVPopupReview*>(child) != nullptr;
    EXPECT_TRUE(prompt);
}

TEST_F(SceneTest, ADestroyedLayerLeavesNoListenerBehind) {
    startScene();
    const size_t before = engine::EventDispatcher::getInstance().listenerCount("pz_event_monster_next");
    // Exactly one listener now, so that the zero after the reset proves a removal and not a name
    // nobody listened to.
    ASSERT_EQ(before, 1u);
    // Resetting the director destroys the scene and the layer with it; the layer pointer must not
    // be used until startScene sets it again.
    director()->reset();
    EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount("pz_event_monster_next"), 0u);
    EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount("pz_event_add_party"), 0u);
    EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount("MV_EVENT_MORPHING_START"), 0u);
    // Events raised afterwards reach nobody.
    engine::EventDispatcher::getInstance().dispatchCustomEvent("pz_event_monster_next");
    // A second harvest scene starts cleanly in the same process.
    startScene();
    // The particle manager is a singleton that outlives no claim of the old layer: it must hang on
    // the new one.
    EXPECT_EQ(MVParticleManager::getInstance()->getParent(), layer);
}
