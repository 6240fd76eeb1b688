// The order and payloads of what the model raises across longer flows: skills ending around a return
// from the background, the alter ego's whole activation, and restarts of an activation.
#include <gtest/gtest.h>

#include "Classes/model/MVTutorialSteps.h"
#include "ModelTestSupport.h"

namespace {

// Plays skill time frame by frame and compares the recorded events with exact lists, so an extra,
// missing or reordered event fails the test. Frames pass through gm()->update and time away
// through engine::Clock::advance; runSeconds does not move that clock. Where a list is compared,
// events is cleared first to keep the setup's own events out of it.
class EventFlow : public ModelTest {
  protected:
    void runSeconds(double seconds, float dt = 1.0f / 60.0f) {
        // Adding 0.5 rounds to the nearest frame: 1/60 as a float is slightly too large, so 5 s
        // gives about 299.99998, which plain truncation would cut to 299 instead of 300.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i)
            gm()->update(dt);
    }
};

TEST_F(EventFlow, ReturnFromTheBackgroundEndsSkillsBeforeTheWelcomeBack) {
    gm()->partyLvUp(1);
    gm()->skillLvUp(0);
    gm()->skillLvUp(1);
    gm()->startSkill(0, false);
    gm()->startSkill(1, false);
    runSeconds(5);
    // Both saves must come before the clock moves, or the hour would not count as time away.
    gm()->saveLastTime();
    gm()->saveSkillTime();
    engine::Clock::advance(3600);
    events.clear();
    gm()->calcBackgroundGetCoin(false);

    ASSERT_EQ(eventNames(),
              (std::vector<std::string>{"pz_event_skill_end", "pz_event_skill_end", "pz_event_show_popup"}));
    EXPECT_EQ(events[0].value, 0);
    EXPECT_EQ(events[1].value, 1);
    EXPECT_EQ(events[2].popup.type, 3);
    // Both recoveries start in full from the return, whatever the time away.
    EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 600);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(1).time, 900);
    EXPECT_EQ(store().getString("ud_mv_skill_wait_time", ""), "600,900,0,0,0,0");
}

TEST_F(EventFlow, LaunchAfterAnActivationRaisesOnlyTheWelcomeBack) {
    // A friend lets the 100 s away count towards the recovery; without one, offline time is
    // ignored.
    gm()->partyLvUp(1);
    gm()->skillLvUp(3);
    gm()->startSkill(3, false);
    runSeconds(5);
    gm()->saveLastTime();
    gm()->saveSkillTime();
    restart();
    engine::Clock::advance(100);
    events.clear();
    gm()->calcBackgroundGetCoin(true);
    ASSERT_EQ(eventNames(), std::vector<std::string>{"pz_event_show_popup"});
    EXPECT_EQ(gm()->getSkillData(3).state, MVSkillData::kRecovering);
    EXPECT_DOUBLE_EQ(gm()->getSkillData(3).time, 1800 - 100);
}

TEST_F(EventFlow, AlterEgoPullsThroughItsWholeActivation) {
    std::vector<ParticleRequest> requests;
    recordParticles(requests);
    gm()->stageNum(400);
    gm()->loadStageData();
    const double fullHp = gm()->enemyHp;
    gm()->skillLvUp(4);
    events.clear();
    gm()->startSkill(4, false);
    runSeconds(41);
    // Lost health divided by the damage of one pull counts the pulls: 4 a second for 40 s makes
    // 160. This works only while the same enemy survives them.
    const double pulls = (fullHp - gm()->enemyHp) / gm()->playerAtk;
    EXPECT_NEAR(pulls, 160, 1);
    EXPECT_EQ(requests.size(), static_cast<size_t>(pulls + 0.5));
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"pz_event_skill_on", "pz_event_skill_end"}));
    EXPECT_EQ(events[1].value, 4);
    EXPECT_NEAR(gm()->getSkillData(4).time, 2700 - 1, 0.1);  // recovering for the last second
    const double hpAfter = gm()->enemyHp;
    runSeconds(5);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, hpAfter);  // recovering: no more pulls
}

TEST_F(EventFlow, FreeRestartOfAnOrdinaryActivationDropsItsRecovery) {
    gm()->skillLvUp(5);
    gm()->startSkill(5, false);
    runSeconds(10);
    events.clear();
    gm()->startSkill(5, true);
    EXPECT_TRUE(events.empty());  // already active: only the time is renewed
    // The full 40 s again, not the 30 s left after running for 10.
    EXPECT_DOUBLE_EQ(gm()->getSkillData(5).time, 40);
    runSeconds(41);
    // An ordinary end would leave the skill recovering here; the free restart sends it straight to
    // ready.
    EXPECT_EQ(gm()->getSkillData(5).state, MVSkillData::kReady);
    ASSERT_EQ(eventNames(), std::vector<std::string>{"pz_event_skill_end"});
    EXPECT_EQ(events[0].value, 5);
    EXPECT_EQ(store().getString("ud_mv_skill_wait_time", ""), "0,0,0,0,0,0");
}

TEST_F(EventFlow, FirstAwakeningRechargeOpensTheSkillTutorial) {
    gm()->skillLvUp(0);
    gm()->startSkill(0, false);
    runSeconds(21);
    EXPECT_FALSE(MVTutorialManager::getInstance()->isReading(MVTutorialStep::kSkillWait));
    // About 1 s of the 600 s recovery passed in the 21 s above, so this one long frame finishes
    // it.
    gm()->update(600.0f);
    EXPECT_EQ(gm()->getSkillData(0).state, MVSkillData::kReady);
    EXPECT_TRUE(MVTutorialManager::getInstance()->isReading(MVTutorialStep::kSkillWait));

    // Once read, later recharges open nothing.
    MVTutorialManager::getInstance()->close();
    gm()->startSkill(0, false);
    runSeconds(21);
    gm()->update(600.0f);
    // -1 means that no tutorial is open.
    EXPECT_EQ(MVTutorialManager::getInstance()->type, -1);
}

}  // namespace
