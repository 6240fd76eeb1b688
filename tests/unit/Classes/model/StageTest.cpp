// Stages, bosses, the boss timer, training mode and its challenge question.
#include <gtest/gtest.h>

#include <set>

#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVLang.h"
#include "ModelTestSupport.h"
#include "engine/nodes/Node.h"

namespace {

// Drives the game manager directly with no scene running: the helpers set its state, call it as
// the scene's actors would, and the tests then read its fields, the raised events and the store.
class Stage : public ModelTest {
  protected:
    // What the vegetable actor does on the frame it sees zero hit points outside training mode.
    void harvest() {
        // The flag stays up for the whole handover and comes down after next(). Left up, it would
        // hold the boss clock in later update() calls.
        gm()->isSettled = true;
        // Training skips both the step to the next stage and the save, so ten training harvests on
        // stage 9 leave the number at 9.
        if (!gm()->isTrainingMode) {
            gm()->addStage();
            // Saved after addStage(), so the store holds the stage to play next, not the one just
            // finished.
            store().setInt("ud_mv_stage_num", static_cast<int>(gm()->stageNum()));
            store().setBool("ud_mv_training_mode", false);
            store().flush();
        }
        gm()->next();
        gm()->isSettled = false;
    }

    // Setting the number alone doesn't load hit points, boss flag or timer; loadStageData() does.
    // The events of that load are dropped, so a test sees just what its own steps raise.
    void goToStage(unsigned stage) {
        gm()->stageNum(stage);
        gm()->loadStageData();
        events.clear();
    }

    // Runs the boss clock down until the fight is lost.
    void runOutBossTime() {
        // 2000 frames of 1/60 s make about 33 s, enough for the 30 s limit of a field's last boss.
        // If isSettled is already up, the loop does nothing.
        for (int frame = 0; frame < 2000 && !gm()->isSettled; ++frame)
            gm()->update(1.0f / 60.0f);
    }

    // The callback tells the answers apart by the sender's tag, 1 for yes and 0 for no, so a bare
    // node can stand in for the real button.
    void pressDialogButton(const MVPopupData& dialog, int tag) {
        engine::Node* button = engine::Node::create();
        button->setTag(tag);
        dialog.buttonCallback(button);
    }
};

TEST_F(Stage, StageNumberSplitsIntoFieldAndIndex) {
    // A field has 40 stages: 12345 = 308 * 40 + 25. The field number keeps counting past 19, so
    // stage 800 gives 20 and not 0.
    const struct {
        unsigned stage;
        int map, index;
    } cases[] = {{0, 0, 0}, {39, 0, 39}, {40, 1, 0}, {799, 19, 39}, {800, 20, 0}, {12345, 308, 25}};
    for (const auto& c : cases) {
        gm()->stageNum(c.stage);
        EXPECT_EQ(gm()->mapNum(), c.map) << c.stage;
        EXPECT_EQ(gm()->stageIndex(), c.index) << c.stage;
    }
    EXPECT_EQ(MVGameManager::getStageVolume(7), 40);
}

TEST_F(Stage, LoadingSetsHitPointsBossAndTimer) {
    // Stages whose number ends in 9 are bosses here. The last one of a field (39, 799) gets 30 s
    // instead of 20. The time column of ordinary stages is not checked.
    const struct {
        unsigned stage;
        bool boss;
        double hp;
        double time;
    } cases[] = {
        {0, false, 100, 0},
        {9, true, 800, 20},
        {19, true, 3200, 20},
        {39, true, 19200, 30},
        {40, false, 2500, 0},
        {400, false, 235340, 0},
        {799, true, 3200000 * 12.0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        events.clear();
        gm()->stageNum(c.stage);
        gm()->loadStageData();
        EXPECT_EQ(gm()->isBossStage, c.boss);
        EXPECT_DOUBLE_EQ(gm()->enemyMaxHp, c.hp);
        EXPECT_DOUBLE_EQ(gm()->enemyHp, c.hp);
        // The events are cleared for each case, so this expects one start event per boss load and
        // none for an ordinary vegetable.
        EXPECT_EQ(eventsNamed("mv_event_start_boss").size(), c.boss ? 1u : 0u);
        if (c.boss) {
            EXPECT_DOUBLE_EQ(gm()->bossTimeLimit, c.time);
            EXPECT_DOUBLE_EQ(gm()->bossTimeLeft, c.time);
        }
    }
}

TEST_F(Stage, VegetableChoiceFollowsTheField) {
    gm()->stageNum(9);
    gm()->loadStageData();
    EXPECT_EQ(gm()->chooseEnemyId(), 38);
    // From here the number changes without a reload, so the choice has to follow the current stage
    // number.
    gm()->stageNum(39);
    EXPECT_EQ(gm()->chooseEnemyId(), 41);
    gm()->stageNum(799);
    EXPECT_EQ(gm()->chooseEnemyId(), 37);
    // Stage 800 starts over with the first field's vegetables.
    gm()->stageNum(800);
    std::set<int> seen;
    // 200 draws give each of the four ids ample chance to turn up, and comparing whole sets also
    // fails on an id from outside the field.
    for (int i = 0; i < 200; ++i)
        seen.insert(gm()->chooseEnemyId());
    EXPECT_EQ(seen, (std::set<int>{0, 5, 36, 1}));
    // In training the boss stage shows ordinary vegetables.
    gm()->stageNum(9);
    gm()->isTrainingMode = true;
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(gm()->chooseEnemyId(), 38);
}

TEST_F(Stage, AttackNeverGoesBelowZero) {
    goToStage(0);
    gm()->attack(30);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 70);
    // 70 - 1000 is held at 0 instead of going to -930.
    gm()->attack(1000);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 0);
}

TEST_F(Stage, BlessedRainHalvesANewVegetable) {
    // The skill has to be active before the load, because the halving happens there. It touches
    // the current hit points and leaves the maximum at 2500.
    gm()->skills[2].state = MVSkillData::kActive;
    gm()->skills[2].time = 30;
    goToStage(40);
    EXPECT_DOUBLE_EQ(gm()->enemyMaxHp, 2500);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 1250);
}

TEST_F(Stage, HarvestSavesTheNextStageAcrossARestart) {
    goToStage(0);
    for (int i = 0; i < 5; ++i)
        harvest();
    // Checked on both sides of the restart: first that five harvests lead from 0 to 5, then that
    // the saved number is read back.
    EXPECT_EQ(gm()->stageNum(), 5u);
    restart();
    EXPECT_EQ(gm()->stageNum(), 5u);
    EXPECT_FALSE(gm()->isTrainingMode);
}

TEST_F(Stage, BossTimerRunsOnlyInAFightAndStopsUnderPauses) {
    MVTutorialManager::getInstance()->read(MVTutorialStep::kBossTimeUp);
    goToStage(9);
    // Each blocked step is 5 s long, so a leak would show plainly as 15. Once both flags are down,
    // the same step takes exactly 5 s off.
    gm()->isSettled = true;  // the entrance plays
    gm()->update(5.0f);
    EXPECT_DOUBLE_EQ(gm()->bossTimeLeft, 20.0);
    gm()->isSettled = false;
    gm()->adPause = true;
    gm()->update(5.0f);
    EXPECT_DOUBLE_EQ(gm()->bossTimeLeft, 20.0);
    gm()->adPause = false;
    gm()->update(5.0f);
    EXPECT_DOUBLE_EQ(gm()->bossTimeLeft, 15.0);
    EXPECT_TRUE(popups().empty());
}

TEST_F(Stage, LostBossAsksTheDefeatPopupOnceTheTutorialWasSeen) {
    // With this step marked as read, a lost boss leads to the popup. Unread, the tutorial opens in
    // its place and no popup is asked for.
    MVTutorialManager::getInstance()->read(MVTutorialStep::kBossTimeUp);
    goToStage(9);
    runOutBossTime();
    EXPECT_TRUE(gm()->isSettled);
    // Steps of 1/60 s don't sum to exactly 20, so an exact 0 means that the clock is held at zero.
    EXPECT_DOUBLE_EQ(gm()->bossTimeLeft, 0.0);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].type, 2);
    // The lost fight stays lost: no second popup on later frames.
    gm()->update(1.0f);
    EXPECT_EQ(popups().size(), 1u);
}

TEST_F(Stage, FirstLostBossOpensTheTutorialInstead) {
    goToStage(9);
    runOutBossTime();
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(MVTutorialManager::getInstance()->isReading(MVTutorialStep::kBossTimeUp));
}

TEST_F(Stage, ContinueGivesFreshTimeAgainstTheSameBoss) {
    MVTutorialManager::getInstance()->read(MVTutorialStep::kBossTimeUp);
    goToStage(39);
    // The damage must outlast both the defeat and the continue: the clock returns to 30, while the
    // boss stays at 19200 - 1000 = 18200.
    gm()->attack(1000);
    runOutBossTime();
    gm()->continueBoss();
    EXPECT_FALSE(gm()->isSettled);
    EXPECT_DOUBLE_EQ(gm()->bossTimeLeft, 30.0);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 19200 - 1000);
    EXPECT_TRUE(gm()->isBossStage);
}

TEST_F(Stage, RetireTrainsOnTheSameStageAndSurvivesARestart) {
    MVTutorialManager::getInstance()->read(MVTutorialStep::kBossTimeUp);
    goToStage(9);
    runOutBossTime();
    // Drops what the defeat raised, so the event list below holds just what retireBoss() raises.
    events.clear();
    gm()->retireBoss();
    EXPECT_TRUE(gm()->isTrainingMode);
    EXPECT_FALSE(gm()->isBossStage);
    EXPECT_FALSE(gm()->isSettled);
    // The stage's ordinary 100 hit points, not the boss's 800. The load made by retireBoss()
    // already counts as the first training vegetable.
    EXPECT_DOUBLE_EQ(gm()->enemyMaxHp, 100);
    EXPECT_EQ(gm()->trainingCount, 1);
    EXPECT_EQ(eventNames(), std::vector<std::string>{"pz_event_lose_boss_battle"});
    EXPECT_TRUE(store().getBool("ud_mv_training_mode", false));
    EXPECT_TRUE(MVTutorialManager::getInstance()->isReading(MVTutorialStep::kTraining));
    EXPECT_EQ(store().getString("ud_mv_now_bgm_name", ""), "sound/bgm/00.mp3");

    for (int i = 0; i < 10; ++i)
        harvest();
    EXPECT_EQ(gm()->stageNum(), 9u);

    // The saved training flag has to win over the stage number: stage 9 would otherwise load as a
    // boss again.
    restart();
    EXPECT_TRUE(gm()->isTrainingMode);
    gm()->loadStageData();
    EXPECT_FALSE(gm()->isBossStage);
}

TEST_F(Stage, TrainingAsksTheChallengeQuestionEveryFiftyVegetables) {
    MVTutorialManager::getInstance()->read(MVTutorialStep::kBossTimeUp);
    // retireBoss() would open this tutorial if it were still unread.
    MVTutorialManager::getInstance()->read(MVTutorialStep::kTraining);
    goToStage(9);
    runOutBossTime();
    gm()->retireBoss();  // the first of the fifty loads
    events.clear();
    // One load from retireBoss() plus 48 harvests make 49, one short of the question.
    for (int i = 0; i < 48; ++i)
        harvest();
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(gm()->dialogPause);

    harvest();  // the fiftieth load
    ASSERT_EQ(popups().size(), 1u);
    MVPopupData question = popups()[0];
    EXPECT_EQ(question.type, 5);
    EXPECT_EQ(question.value, 0);
    EXPECT_EQ(question.text, MVLang::lang(395));
    EXPECT_TRUE(gm()->dialogPause);
    EXPECT_TRUE(gm()->isNowPause());

    // "No": training goes on and the count starts again.
    pressDialogButton(question, 0);
    EXPECT_FALSE(gm()->dialogPause);
    EXPECT_TRUE(gm()->isTrainingMode);
    // The count restarts at 0, not at 1 as after retireBoss(), because "No" loads nothing. The
    // next question therefore takes 50 harvests instead of 49.
    EXPECT_EQ(gm()->trainingCount, 0);
    events.clear();
    for (int i = 0; i < 49; ++i)
        harvest();
    EXPECT_TRUE(popups().empty());
    harvest();
    ASSERT_EQ(popups().size(), 1u);

    // "Yes": the boss again, with full hit points and time, and its music.
    pressDialogButton(popups()[0], 1);
    EXPECT_FALSE(gm()->dialogPause);
    EXPECT_FALSE(gm()->isTrainingMode);
    EXPECT_TRUE(gm()->isBossStage);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 800);
    EXPECT_DOUBLE_EQ(gm()->bossTimeLeft, 20);
    EXPECT_EQ(store().getString("ud_mv_now_bgm_name", ""), "sound/bgm/boss.mp3");
}

TEST_F(Stage, RetryFromTheHudStartsTheBossAgain) {
    MVTutorialManager::getInstance()->read(MVTutorialStep::kBossTimeUp);
    goToStage(19);
    runOutBossTime();
    gm()->retireBoss();
    events.clear();
    gm()->retryBoss();
    EXPECT_EQ(eventNames(), std::vector<std::string>{"mv_event_start_boss"});
    EXPECT_TRUE(gm()->isBossStage);
    EXPECT_EQ(gm()->trainingCount, 0);
    EXPECT_DOUBLE_EQ(gm()->enemyMaxHp, 3200);
    // The saved training flag is cleared only when the boss is beaten.
    EXPECT_TRUE(store().getBool("ud_mv_training_mode", false));
    harvest();
    // The default is true, so a missing key fails too: false must really have been stored.
    EXPECT_FALSE(store().getBool("ud_mv_training_mode", true));
    EXPECT_EQ(gm()->stageNum(), 20u);
}

TEST_F(Stage, MusicFollowsTheStage) {
    goToStage(0);
    EXPECT_EQ(store().getString("ud_mv_now_bgm_name", ""), "sound/bgm/00.mp3");
    goToStage(89);
    EXPECT_EQ(store().getString("ud_mv_now_bgm_name", ""), "sound/bgm/boss.mp3");
    // Stage 90 lies in field 2 (90 / 40) yet plays track 01, so the track number is not the field
    // number. Stage 800 is back at the first track.
    goToStage(90);
    EXPECT_EQ(store().getString("ud_mv_now_bgm_name", ""), "sound/bgm/01.mp3");
    goToStage(800);
    EXPECT_EQ(store().getString("ud_mv_now_bgm_name", ""), "sound/bgm/00.mp3");
}

}  // namespace
