// Offline earnings, the saved departure time and the daily-draw check.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/store/MVLotScene.h"
#include "ModelTestSupport.h"
#include "engine/base/Log.h"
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
    // Kept under the key until the popup is collected, so that a kill cannot lose it.
    EXPECT_DOUBLE_EQ(store().getDouble("UD_MV_UNGET_BACKGROUND_COIN", -1), 900);
}

// A payout moves the departure to now and keeps its amount saved until it is collected, in the
// flush that computed it: a game killed while the welcome-back popup shows (any number of times)
// keeps offering the same amount, and never pays the hour away again.
TEST_F(Clock, AKillAfterAPayoutNeverPaysTheSameTimeAgain) {
    gm()->partyLvUp(1);
    awayFor(3600, true);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_NEAR(std::atof(popups()[0].text.c_str()), 400, 1e-6);
    for (int kill = 1; kill <= 3; ++kill) {
        SCOPED_TRACE(kill);
        restart();  // nothing flushed after the payout survives
        EXPECT_EQ(store().getString("ud_mv_last_time", ""), std::to_string(kNoon + 3600));
        EXPECT_DOUBLE_EQ(store().getDouble("UD_MV_UNGET_BACKGROUND_COIN", 0), 400);
        events.clear();
        gm()->calcBackgroundGetCoin(true);
        EXPECT_TRUE(popups().empty()) << "no time has passed since the payout";
    }
    // The next hour away offers the kept amount with the new hour, once.
    restart();
    engine::Clock::advance(3600);
    events.clear();
    gm()->calcBackgroundGetCoin(true);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_NEAR(std::atof(popups()[0].text.c_str()), 800, 1e-6);
    EXPECT_DOUBLE_EQ(store().getDouble("UD_MV_UNGET_BACKGROUND_COIN", 0), 800);
}

// The paid-up-to time never moves back: turning the clock back and forth pays each real second
// away once, whether the clock moved while away or while playing.
TEST_F(Clock, TurningTheClockBackAndForthPaysEachSecondOnce) {
    gm()->partyLvUp(1);
    double paid = 0;
    auto trip = [&](int64_t clockMove) {
        gm()->saveLastTime();
        engine::Clock::advance(clockMove);
        events.clear();
        gm()->calcBackgroundGetCoin(false);
        for (const MVPopupData& popup : popups())
            paid += std::atof(popup.text.c_str());
        store().setDouble("UD_MV_UNGET_BACKGROUND_COIN", 0);  // collected
    };
    trip(12 * 3600);
    EXPECT_NEAR(paid, 4800, 1e-6);
    trip(-12 * 3600);
    trip(12 * 3600);
    EXPECT_NEAR(paid, 4800, 1e-6) << "back at the time already paid for";
    trip(3600);
    EXPECT_NEAR(paid, 5200, 1e-6) << "one new hour";

    // Set back while playing: the stamp follows the clock, the paid-up-to time stays.
    gm()->followClock();
    engine::Clock::advance(-6 * 3600);
    gm()->followClock();
    EXPECT_EQ(store().getString("ud_mv_last_time", ""), std::to_string(engine::Clock::now()));
    EXPECT_EQ(store().getString("ud_mv_paid_until_time", ""), std::to_string(kNoon + 13 * 3600));
    trip(7 * 3600);
    EXPECT_NEAR(paid, 5600, 1e-6) << "only the hour beyond the time paid for";
    // A save from before the paid-up-to time: the departure stamp stands for it.
    store().setString("ud_mv_last_time", std::to_string(engine::Clock::now()));
    store().remove("ud_mv_paid_until_time");
    store().flush();
    restart();
    engine::Clock::advance(-3600);
    gm()->calcBackgroundGetCoin(true);
    gm()->followClock();
    trip(3600);
    EXPECT_NEAR(paid, 5600, 1e-6);
}

// While the game is in front the stamp follows the clock (so a kill pays from the moment of the
// kill); after leaving it stays at the departure until the return has been paid.
TEST_F(Clock, TheStampFollowsTheClockInFrontAndWaitsForTheReturnsPayout) {
    gm()->partyLvUp(1);
    gm()->followClock();
    engine::Clock::advance(5);
    gm()->followClock();
    restart();  // written through
    EXPECT_EQ(store().getString("ud_mv_last_time", ""), std::to_string(kNoon + 5));
    EXPECT_EQ(store().getString("ud_mv_paid_until_time", ""), std::to_string(kNoon + 5));

    gm()->saveLastTime();
    engine::Clock::advance(3600);
    gm()->followClock();  // a frame before the return's payout runs
    EXPECT_EQ(store().getString("ud_mv_last_time", ""), std::to_string(kNoon + 5));
    events.clear();
    gm()->calcBackgroundGetCoin(false);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_NEAR(std::atof(popups()[0].text.c_str()), 400, 1e-6);
    engine::Clock::advance(1);
    gm()->followClock();
    EXPECT_EQ(store().getString("ud_mv_last_time", ""), std::to_string(kNoon + 3606));
}

// A saved time that cannot be one pays nothing and changes nothing else.
TEST_F(Clock, ADamagedSavedTimePaysNothingAndChangesNothing) {
    const struct {
        const char* key;
        std::string value;
    } cases[] = {
        {"ud_mv_last_time", "abc"},
        {"ud_mv_last_time", "12abc"},
        {"ud_mv_last_time", "-5"},
        {"ud_mv_last_time", std::to_string(kNoon + 3600)},  // ahead of the clock
        {"ud_mv_last_time", "99999999999999999999999"},
        {"ud_mv_paid_until_time", "nan"},
        {"ud_mv_paid_until_time", "-1"},
        {"ud_mv_paid_until_time", std::to_string(kNoon + 60)},
        {"ud_mv_paid_until_time", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        resetEverything();
        gm()->partyLvUp(1);
        store().setString("ud_mv_last_time", std::to_string(kNoon - 3600));
        store().setString("ud_mv_skill_wait_time", "300,0,0,0,0,0");
        store().setDouble("UD_MV_UNGET_BACKGROUND_COIN", 50);
        store().setString(c.key, c.value);
        store().flush();
        restart();
        gm();
        const std::string stamp = store().getString("ud_mv_last_time", "");
        const std::string paidUntil = store().getString("ud_mv_paid_until_time", "");
        std::vector<std::string> warnings;
        engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warn) warnings.push_back(line);
        });
        events.clear();
        gm()->calcBackgroundGetCoin(true);
        engine::setLogSink(nullptr);
        EXPECT_TRUE(popups().empty());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
        EXPECT_EQ(store().getString("ud_mv_last_time", ""), stamp);
        EXPECT_EQ(store().getString("ud_mv_paid_until_time", ""), paidUntil);
        EXPECT_DOUBLE_EQ(store().getDouble("UD_MV_UNGET_BACKGROUND_COIN", 0), 50);
        EXPECT_EQ(store().getString("ud_mv_skill_wait_time", ""), "300,0,0,0,0,0");
        EXPECT_DOUBLE_EQ(gm()->getSkillData(0).time, 300);
    }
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
