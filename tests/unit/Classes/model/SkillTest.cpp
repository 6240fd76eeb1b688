// Skills: learning, activation, the active and recovery clocks, the alter ego's pulls and the
// saved waits across restarts and the background.
#include <gtest/gtest.h>

#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/Glimmora.h"
#include "ModelTestSupport.h"
#include "engine/audio/AudioEngine.h"

namespace {

class Skill : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        engine::AudioEngine::getInstance().selectBackend(engine::AudioEngine::BackendKind::Silent);
        engine::AudioEngine::getInstance().clearRecordedCalls();
    }

    void learn(int i) { gm()->skillLvUp(i); }

    // Frames of 1/10 s, as the harvest layer's clock would call update.
    void runFrames(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i)
            gm()->update(dt);
    }

    std::vector<std::string> effectsPlayed() {
        std::vector<std::string> played;
        for (const auto& call : engine::AudioEngine::getInstance().getRecordedCalls()) {
            if (call.kind == engine::AudioCall::Kind::PlayEffect) played.push_back(call.path);
        }
        return played;
    }

    // Runs an ordinary activation of skill i to its end, so that its recovery starts in full.
    void finishActivation(int i) {
        gm()->update(static_cast<float>(gm()->getSkillData(i).time) - 0.05f);
        gm()->update(0.1f);
    }

    // Going to the background and coming back `seconds` later in the same process.
    void backgroundFor(int64_t seconds) {
        gm()->saveLastTime();
        gm()->saveSkillTime();
        engine::Clock::advance(seconds);
        gm()->calcBackgroundGetCoin(false);
    }

    // Closing the game and starting it again `seconds` later.
    void closeFor(int64_t seconds) {
        gm()->saveLastTime();
        gm()->saveSkillTime();
        restart();
        engine::Clock::advance(seconds);
        gm()->calcBackgroundGetCoin(true);
    }
};

TEST_F(Skill, LearningSavesTheLevels) {
    learn(3);
    EXPECT_EQ(store().getString("ud_mv_user_skill_lv", ""), "0,0,0,1,0,0");
    EXPECT_EQ(eventNames(), std::vector<std::string>{"pz_event_add_skill"});
    gm()->skillLvUp(6);
    gm()->skillLvUp(-1);
    EXPECT_EQ(events.size(), 1u);
    restart();
    EXPECT_EQ(gm()->getSkillData(3).level, 1);
}

TEST_F(Skill, AwakeningRunsThenRecovers) {
    learn(0);
    events.clear();
    gm()->startSkill(0, false);
    EXPECT_TRUE(gm()->isUseSkill(0));
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "pz_event_skill_on");
    EXPECT_EQ(events[0].value, 0);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"sound/se/magical_00.mp3"});

    gm()->update(19.95f);
    EXPECT_TRUE(gm()->isUseSkill(0));
    gm()->update(0.1f);
    EXPECT_FALSE(gm()->isUseSkill(0));
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kRecovering);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 600);
    ASSERT_EQ(eventsNamed("pz_event_skill_end").size(), 1u);
    EXPECT_EQ(eventsNamed("pz_event_skill_end")[0].value, 0);
    EXPECT_EQ(store().getString("ud_mv_skill_wait_time", ""), "600,0,0,0,0,0");

    // A second ordinary start during the recovery changes nothing.
    events.clear();
    gm()->startSkill(0, false);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kRecovering);

    // Once the recovery has run out the skill is ready, with no event of its own.
    MVTutorialManager::getInstance()->read(MVTutorialStep::kSkillWait);
    runFrames(6001);
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kReady);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(store().getString("ud_mv_skill_wait_time", ""), "0,0,0,0,0,0");
}

TEST_F(Skill, RecoveryFollowsTheWaitCutLevel) {
    // The saved wait is whole seconds, truncated: 539.99999 s is stored as 539, both while the
    // activation runs (the recovery to come) and once the recovery has begun.
    const struct {
        int level;
        double recovery;
        const char* saved;
    } cases[] = {{0, 600, "600,0,0,0,0,0"},
                 {1, 600 * static_cast<double>(0.9f), "539,0,0,0,0,0"},
                 {5, 300, "300,0,0,0,0,0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        resetEverything();
        store().setString("ud_mv_wait_time_scale", std::to_string(c.level) + ",0,0,0,0,0");
        store().flush();
        learn(0);
        gm()->startSkill(0, false);
        gm()->saveSkillTime();
        EXPECT_EQ(store().getString("ud_mv_skill_wait_time", ""), c.saved);
        finishActivation(0);
        EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, c.recovery);
        EXPECT_EQ(store().getString("ud_mv_skill_wait_time", ""), c.saved);
    }
    EXPECT_NEAR(600 * static_cast<double>(0.9f), 539.99999, 1e-4);
}

TEST_F(Skill, UnlearnedOrBusySkillsDoNotStart) {
    gm()->startSkill(1, false);
    EXPECT_FALSE(gm()->isUseSkill(1));
    learn(1);
    gm()->startSkill(1, false);
    events.clear();
    gm()->startSkill(1, false);  // already active
    EXPECT_TRUE(events.empty());
    gm()->startSkill(-1, true);
    gm()->startSkill(6, true);
    EXPECT_FALSE(gm()->isUseSkill(-1));
    EXPECT_FALSE(gm()->isUseSkill(6));
    EXPECT_TRUE(events.empty());
}

TEST_F(Skill, FreeStartDuringARecoveryEndsReady) {
    learn(2);
    gm()->startSkill(2, false);
    runFrames(301);
    ASSERT_EQ(gm()->getSkillData(2).state, MVSkillData::kRecovering);
    events.clear();

    gm()->startSkill(2, true);  // a treasure
    EXPECT_TRUE(gm()->isUseSkill(2));
    EXPECT_DOUBLE_EQ(gm()->getSkillData(2).time, 30);
    EXPECT_EQ(eventNames(), std::vector<std::string>{"pz_event_skill_on"});
    // While active it saves as the full recovery it would have after an ordinary start.
    gm()->saveSkillTime();
    EXPECT_EQ(store().getString("ud_mv_skill_wait_time", ""), "0,0,1200,0,0,0");

    events.clear();
    runFrames(301);
    EXPECT_EQ(gm()->getSkillData(2).state, MVSkillData::kReady);
    EXPECT_FALSE(gm()->getSkillData(2).isFreeStart);
    ASSERT_EQ(eventsNamed("pz_event_skill_end").size(), 1u);
    EXPECT_EQ(eventsNamed("pz_event_skill_end")[0].value, 2);
}

TEST_F(Skill, FreeStartOfAnUnlearnedSkillAndRestartWhileActive) {
    gm()->startSkill(5, true);
    EXPECT_TRUE(gm()->isUseSkill(5));
    runFrames(300);
    events.clear();
    gm()->startSkill(5, true);  // renews the time only
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(gm()->getSkillData(5).time, 40);
}

TEST_F(Skill, ResetWaitEndsARecovery) {
    learn(1);
    gm()->startSkill(1, false);
    runFrames(301);
    events.clear();
    gm()->resetSkillWait(1);
    EXPECT_EQ(gm()->getSkillData(1).state, MVSkillData::kReady);
    EXPECT_TRUE(events.empty());  // an ordinary activation already raised its end
    gm()->resetSkillWait(0);      // ready: nothing to reset
    gm()->resetSkillWait(9);
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kReady);
}

TEST_F(Skill, ClocksStandStillUnderTheTutorialAndFreezingPopups) {
    learn(0);
    gm()->startSkill(0, false);
    gm()->tutorialPause = true;
    runFrames(50);
    gm()->tutorialPause = false;
    gm()->popupPause = true;
    runFrames(50);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 20);
    gm()->popupPause = false;
    gm()->adPause = true;
    gm()->isSettled = true;
    runFrames(10);
    EXPECT_NEAR(gm()->getSkillData(0).time, 19, 1e-6);
}

TEST_F(Skill, AlterEgoPullsFourTimesASecondUnlessSettled) {
    std::vector<ParticleRequest> requests;
    recordParticles(requests);
    Glimmora::ad_height = 100;
    gm()->playerLv = 10;
    gm()->setPlayerLv();
    gm()->stageNum(40);
    gm()->loadStageData();
    learn(4);
    gm()->startSkill(4, false);
    gm()->update(1.0f / 60.0f);  // the first activation pulls on its first frame
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 2500 - 100);
    for (int i = 0; i < 59; ++i)
        gm()->update(1.0f / 60.0f);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 2500 - 400);  // 4 pulls in the first second

    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].type, 0);
    EXPECT_EQ(requests[0].values.at("value"), 100);
    EXPECT_EQ(requests[0].values.at("x"), 100);
    EXPECT_EQ(requests[0].values.at("y"), 850);
    EXPECT_EQ(requests[0].values.at("isCritical"), 0);

    gm()->isSettled = true;
    for (int i = 0; i < 60; ++i)
        gm()->update(1.0f / 60.0f);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 2500 - 400);
    // Pauses other than the tutorial and freezing popups do not stop the pulls.
    gm()->isSettled = false;
    gm()->dialogPause = true;
    for (int i = 0; i < 60; ++i)
        gm()->update(1.0f / 60.0f);
    EXPECT_NEAR(gm()->enemyHp, 2500 - 800, 100);
    EXPECT_LT(gm()->enemyHp, 2500 - 400);
}

TEST_F(Skill, HugeAttackShowsTheLargestDamageNumber) {
    std::vector<ParticleRequest> requests;
    recordParticles(requests);
    gm()->playerAtk = 1e12;
    gm()->startSkill(4, true);
    gm()->update(0.1f);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].values.at("value"), 2147483647);
}

TEST_F(Skill, ClosedDuringAnActivationComesBackRecovering) {
    gm()->partyLvUp(1);  // a friend keeps the clocks going while away
    learn(0);
    gm()->startSkill(0, false);
    runFrames(50);  // 5 s in
    events.clear();
    closeFor(100);
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kRecovering);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 500);
    EXPECT_TRUE(eventsNamed("pz_event_skill_end").empty());
    EXPECT_TRUE(eventsNamed("pz_event_skill_on").empty());
}

// Killed in the foreground, with no trip to the background: the recovery saved when the skill
// started (or went on with the clock) comes back, never a ready skill.
TEST_F(Skill, AKillDuringAnActivationOrARecoveryNeverRefreshesTheSkill) {
    for (const bool free : {false, true}) {
        SCOPED_TRACE(free ? "started free" : "started");
        resetEverything();
        learn(0);
        gm()->startSkill(0, free);
        runFrames(50);  // 5 s in
        restart();
        EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kRecovering);
        EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 600);
    }
    // Well into the recovery, with the clock's regular writes.
    resetEverything();
    learn(0);
    gm()->startSkill(0, false);
    finishActivation(0);
    gm()->update(250.0f);
    gm()->followClock();
    restart();
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kRecovering);
    EXPECT_NEAR(gm()->getSkillData(0).time, 350, 1.0);
}

TEST_F(Skill, WithoutFriendsTheOfflineTimeDoesNotCount) {
    learn(0);
    gm()->startSkill(0, false);
    finishActivation(0);
    gm()->update(570.0f);
    ASSERT_DOUBLE_EQ(gm()->getSkillData(0).time, 30);
    closeFor(3600);
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kRecovering);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 30);
}

TEST_F(Skill, RecoveryEndedOfflineFinishesOnTheFirstFrameQuietly) {
    gm()->partyLvUp(1);
    learn(0);
    MVTutorialManager::getInstance()->read(MVTutorialStep::kSkillWait);
    gm()->startSkill(0, false);
    finishActivation(0);
    events.clear();
    closeFor(3600);
    // The launch leaves it recovering at 0 s and raises nothing.
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kRecovering);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 0);
    gm()->update(0.016f);
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kReady);
    EXPECT_TRUE(eventsNamed("pz_event_skill_end").empty());
}

TEST_F(Skill, FirstRechargeOpensTheSkillTutorialOnce) {
    gm()->partyLvUp(1);
    learn(0);
    gm()->startSkill(0, false);
    finishActivation(0);
    closeFor(3600);
    EXPECT_TRUE(MVTutorialManager::getInstance()->isReading(MVTutorialStep::kSkillWait));
    gm()->tutorialPause = false;
    gm()->update(0.016f);
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kReady);
    EXPECT_TRUE(MVTutorialManager::getInstance()->isReading(MVTutorialStep::kSkillWait));
}

TEST_F(Skill, BackgroundDuringAnActivationEndsItOnTheReturn) {
    gm()->partyLvUp(1);
    learn(0);
    gm()->startSkill(0, false);
    runFrames(50);
    events.clear();
    backgroundFor(100);
    ASSERT_EQ(eventsNamed("pz_event_skill_end").size(), 1u);
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kRecovering);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 600);  // the full recovery, from the return
}

}  // namespace
