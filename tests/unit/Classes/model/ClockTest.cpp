// Offline earnings, the saved departure time and the daily-draw check.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Classes/scene/MVTutorialSteps.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/store/MVLotScene.h"
#include "ModelTestSupport.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"

namespace {

class Clock : public ModelTest {
  protected:
    void awayFor(int64_t seconds, bool atLaunch) {
        gm()->saveLastTime();
        engine::Clock::advance(seconds);
        events.clear();
        gm()->calcBackgroundGetCoin(atLaunch);
    }
};

TEST_F(Clock, DepartureTimeIsSavedAsDecimalSeconds) {
    EXPECT_EQ(gm()->getLastTime(), kNoon);  // absent: no time seems to have passed
    gm()->saveLastTime();
    EXPECT_EQ(store().getString("ud_mv_last_time", ""), "1700481600");
    engine::Clock::advance(30);
    EXPECT_EQ(gm()->getLastTime(), kNoon);
}

// 2040-06-01 12:00:00 UTC does not fit 32 bits: the departure time is written, read and counted
// whole on every target, and a departure in 2040 is today, not a day in 2038.
TEST_F(Clock, TimesPast2038AreSavedAndReadWhole) {
    const int64_t noon2040 = 2222164800;
    engine::Clock::setNow(noon2040);
    gm()->saveLastTime();
    EXPECT_EQ(store().getString("ud_mv_last_time", ""), "2222164800");
    EXPECT_EQ(gm()->getLastTime(), noon2040);
    EXPECT_FALSE(MVUtil::compareDayWithNow(noon2040 - 3600));
    EXPECT_TRUE(MVUtil::compareDayWithNow(noon2040 - 86400));
    gm()->partyLvUp(1);
    awayFor(3600, false);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_NEAR(std::atof(popups()[0].text.c_str()), 400, 1e-6) << "an hour away, not the day's limit";
}

TEST_F(Clock, FirstLaunchPaysNothing) {
    gm()->partyLvUp(1);
    events.clear();
    gm()->calcBackgroundGetCoin(true);
    EXPECT_TRUE(popups().empty());
}

TEST_F(Clock, OfflinePayoutByTimeAway) {
    const struct {
        int64_t seconds;
        bool popup;
        double amount;
    } cases[] = {
        {3600, true, 400},        // an hour at stage 0
        {2 * 86400, true, 9600},  // capped at one day
        {86400, true, 9600},
        {8, false, 0},  // 0.89 acorns: nothing to show
        {10, true, 100 * 96.0 * 10 / 86400},
        {-500, false, 0},  // the clock was set back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        resetEverything();
        gm()->partyLvUp(1);
        awayFor(c.seconds, false);
        ASSERT_EQ(popups().size(), c.popup ? 1u : 0u);
        if (c.popup) {
            EXPECT_EQ(popups()[0].type, 3);
            EXPECT_NEAR(std::atof(popups()[0].text.c_str()), c.amount, 1e-6);
            EXPECT_TRUE(popups()[0].closeCallback);
        }
    }
}

TEST_F(Clock, PayoutTextIsWrittenWithSixDecimals) {
    gm()->partyLvUp(1);
    awayFor(10, true);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].text, "1.111111");
}

TEST_F(Clock, PayoutDependsOnTheStageOnly) {
    gm()->stageNum(100);  // average 200
    for (int i = 1; i <= 5; ++i)
        gm()->partyLvUp(i);
    awayFor(3600, false);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_NEAR(std::atof(popups()[0].text.c_str()), 800, 1e-6);
}

TEST_F(Clock, NoFriendNoPayout) {
    awayFor(3600, false);
    EXPECT_TRUE(popups().empty());
}

TEST_F(Clock, UncollectedPayoutJoinsTheNextOne) {
    gm()->partyLvUp(1);
    store().setDouble("UD_MV_UNGET_BACKGROUND_COIN", 500);
    store().flush();
    awayFor(8, false);  // too little: the stored amount waits
    EXPECT_TRUE(popups().empty());
    EXPECT_DOUBLE_EQ(store().getDouble("UD_MV_UNGET_BACKGROUND_COIN", 0), 500);
    awayFor(3600, false);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_NEAR(std::atof(popups()[0].text.c_str()), 900, 1e-6);
    EXPECT_DOUBLE_EQ(store().getDouble("UD_MV_UNGET_BACKGROUND_COIN", -1), 0);
}

TEST_F(Clock, CalendarDayComparison) {
    engine::Clock::setTimeZone("Asia/Tokyo");
    // 2023-11-20 23:59:00 in Tokyo, then one minute later.
    const int64_t beforeMidnight = 1700492340;
    engine::Clock::setNow(beforeMidnight);
    EXPECT_FALSE(MVUtil::compareDayWithNow(beforeMidnight));
    EXPECT_FALSE(MVUtil::compareDayWithNow(beforeMidnight - 23 * 3600));
    engine::Clock::setNow(beforeMidnight + 60);
    EXPECT_TRUE(MVUtil::compareDayWithNow(beforeMidnight));
    EXPECT_TRUE(MVUtil::compareDayWithNow(0));
    // Same day and month a year apart is still another day.
    EXPECT_TRUE(MVUtil::compareDayWithNow(beforeMidnight + 60 - 365 * 86400));
}

TEST_F(Clock, DailyDrawOpensOnceTheTutorialReachedIt) {
    auto& director = engine::Director::getInstance();
    director.runWithScene(engine::Scene::create());  // the harvest scene
    EXPECT_FALSE(gm()->checkLotScene());             // the skill-wait tutorial is not read yet
    EXPECT_EQ(director.getSceneCount(), 1u);

    MVTutorialManager::getInstance()->read(MVTutorialStep::kSkillWait);
    EXPECT_TRUE(gm()->checkLotScene());  // never drawn: "0" is another day
    director.stepFrames(1);
    EXPECT_TRUE(MVLotScene::isRunning());
    EXPECT_EQ(director.getSceneCount(), 2u);
    EXPECT_TRUE(gm()->checkLotScene());  // already showing: not pushed twice
    director.stepFrames(1);
    EXPECT_EQ(director.getSceneCount(), 2u);

    // The draw is made and the scene closed; the same day asks for nothing more.
    store().setString("ud_mv_lot_time", std::to_string(kNoon - 3600));
    director.popScene();
    director.stepFrames(1);
    EXPECT_FALSE(MVLotScene::isRunning());
    EXPECT_FALSE(gm()->checkLotScene());
    engine::Clock::advance(86400);
    EXPECT_TRUE(gm()->checkLotScene());
    director.stepFrames(1);
    EXPECT_TRUE(MVLotScene::isRunning());
    EXPECT_EQ(director.getSceneCount(), 2u);
    director.reset();
}

TEST_F(Clock, DailyDrawWithNoSceneRunningIsPushedAtOnce) {
    MVTutorialManager::getInstance()->read(MVTutorialStep::kSkillWait);
    EXPECT_TRUE(gm()->checkLotScene());
    engine::Director::getInstance().stepFrames(1);
    EXPECT_TRUE(MVLotScene::isRunning());
    engine::Director::getInstance().reset();
}

}  // namespace
