// A save may hold anything: extreme numbers at launch give sane results and, under the sanitizer
// build, no undefined behaviour.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "Classes/boot/MVNativeBridge.h"
#include "Classes/shell/MVUtil.h"
#include "ModelTestSupport.h"

namespace {

namespace bridge = glimmora::bridge;

constexpr const char* kTutorialFlagsKey = "ud_mv_tutorial_now_index";  // one read flag per tutorial

// Each test writes raw values into the store, flushes them and only then restarts, because
// restart() drops whatever was not flushed and the manager has to meet the values as a saved game.
class AbsurdSave : public ModelTest {
  protected:
    // Launch as the game does: the manager reads the save, pays the time away, checks the daily
    // draw and loads the stage; the host asks for its notification times.
    void launch() {
        restart();
        gm();
        gm()->calcBackgroundGetCoin(true);
        gm()->checkLotScene();
        gm()->next();
        skillWait = bridge::getSkillOkTime();
        partyWait = bridge::getCanOpenPartyTime();
    }
    // Both waits start at -1, which the checks for zero or more reject, so a launch that never
    // filled them in would fail.
    int64_t skillWait = -1;
    int64_t partyWait = -1;
};

TEST_F(AbsurdSave, ExtremeSavedValuesLaunchWithSaneResults) {
    struct Case {
        const char* what;
        std::function<void(engine::Store&)> write;
    };
    const Case cases[] = {
        {"friend levels at both ends of int",
         [](engine::Store& s) { s.setString("ud_mv_user_party_lv", "1,-2147483648,2147483647,-1,5,0,0,0"); }},
        {"departure at the smallest 64-bit time",
         [](engine::Store& s) {
             // The first entry is the player's level, the later ones the friends'. One friend is
             // hired here because without any there is no payout, and the saved departure would
             // not be put to the test.
             s.setString("ud_mv_user_party_lv", "3,2,0,0,0,0,0,0");
             // Subtracting this from the present time gives more than a signed 64-bit number can
             // hold.
             s.setString("ud_mv_last_time", "-9223372036854775808");
         }},
        {"departure at the largest 64-bit time and beyond",
         [](engine::Store& s) {
             s.setString("ud_mv_user_party_lv", "3,2,0,0,0,0,0,0");
             // With 23 digits the text is past the 64-bit maximum of about 9.2e18, so reading the
             // number is already the edge case.
             s.setString("ud_mv_last_time", "99999999999999999999999");
         }},
        {"draw time at the last second of the calendar, the daily-draw tutorial read",
         [](engine::Store& s) {
             s.setString("ud_mv_lot_time", "67768036191676799");
             // checkLotScene() answers false until the skill-wait tutorial is read, so the flags
             // are set to let the saved draw time matter.
             s.setString(kTutorialFlagsKey, "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
         }},
        {"draw and departure times at both ends of 64 bits",
         [](engine::Store& s) {
             s.setString("ud_mv_lot_time", "-9223372036854775808");
             s.setString("ud_mv_last_time", "9223372036854775807");
             s.setString(kTutorialFlagsKey, "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
         }},
        {"last stage of int", [](engine::Store& s) { s.setInt("ud_mv_stage_num", INT_MAX); }},
        {"player level at the top of int",
         [](engine::Store& s) {
             s.setInt("ud_mv_user_lv", INT_MAX);
             // The player's level is saved twice, under its own key and as the first party entry,
             // and both are set to the same extreme.
             s.setString("ud_mv_user_party_lv", "2147483647,0,0,0,0,0,0,0");
         }},
        {"skill waits and levels at the ends of int",
         [](engine::Store& s) {
             s.setString("ud_mv_user_skill_lv", "2147483647,-2147483648,0,0,0,0");
             s.setString("ud_mv_skill_wait_time", "2147483647,-2147483648,0,0,0,0");
         }},
        {"balances out of range",
         [](engine::Store& s) {
             s.setDouble("ud_mv_coin_count", std::numeric_limits<double>::infinity());
             s.setDouble("ud_mv_gold_count", 1e308);
             s.setDouble("UD_MV_UNGET_BACKGROUND_COIN", -1e308);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty save, so that one case's extremes cannot leak into the
        // next.
        resetEverything();
        c.write(store());
        ASSERT_TRUE(store().flush());
        launch();
        EXPECT_TRUE(std::isfinite(gm()->enemyMaxHp));
        EXPECT_GT(gm()->enemyMaxHp, 0.0);
        EXPECT_GE(skillWait, 0);
        EXPECT_GE(partyWait, 0);
        for (const MVPartyData& entry : gm()->getPartyList(true))
            EXPECT_FALSE(std::isnan(entry.atk)) << entry.id;
    }
}

TEST_F(AbsurdSave, TimeAwayIsCappedAtADayWhateverTheSavedDeparture) {
    // A departure before the epoch is no time at all: it pays nothing (Clock tests).
    for (const char* saved : {"-9223372036854775808", "-99999999999999999999"}) {
        SCOPED_TRACE(saved);
        resetEverything();
        // With a friend hired, an empty popup list can only come from the refused departure, not
        // from having nobody to harvest.
        store().setString("ud_mv_user_party_lv", "1,1,0,0,0,0,0,0");
        store().setString("ud_mv_last_time", saved);
        store().flush();
        restart();
        events.clear();
        gm()->calcBackgroundGetCoin(true);
        EXPECT_TRUE(popups().empty());
    }
    // These are valid times, about 19,681 days before the fixture's noon, yet a single day is
    // paid: 9600 acorns at stage 0.
    for (const char* saved : {"0", "1"}) {
        SCOPED_TRACE(saved);
        resetEverything();
        store().setString("ud_mv_user_party_lv", "1,1,0,0,0,0,0,0");
        store().setString("ud_mv_last_time", saved);
        store().flush();
        restart();
        const double dayPay = gm()->getBackgroundCoin(86400.0);
        events.clear();
        gm()->calcBackgroundGetCoin(true);
        ASSERT_EQ(popups().size(), 1u);
        EXPECT_DOUBLE_EQ(std::stod(popups()[0].text), dayPay);
    }
}

TEST_F(AbsurdSave, DatesBeyondTheCalendarCountAsAnotherDay) {
    // 67768036191676799 is the last second glibc can give a date: the year 2147485547, whose
    // tm_year is INT_MAX.
    for (int64_t t : {INT64_MAX, INT64_MIN, INT64_MAX / 2, INT64_MIN / 2, int64_t{67768036191676799},
                      int64_t{67767976233316800}}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(MVUtil::compareDayWithNow(t));
    }
    // The counterpart to the loop: a minute after the current time is still today, so a comparison
    // that always answered true would fail.
    EXPECT_FALSE(MVUtil::compareDayWithNow(kNoon + 60));
}

TEST_F(AbsurdSave, FormulasAtTheEndsOfInt) {
    EXPECT_TRUE(std::isfinite(MVGameManager::getPartyAtk(10.0, INT_MIN)));
    EXPECT_DOUBLE_EQ(MVGameManager::getPartyAtk(10.0, 1), 10.0);
    const double hp = MVGameManager::getEnemyHp(INT_MAX);
    // The expected health uses the stage taken up to the next ten: 2147483647 becomes 2147483650,
    // which no longer fits an int, so the rounding needs a wider type.
    EXPECT_DOUBLE_EQ(hp, 2147483650.0 * 2147483650.0 * 5.0);
    // Here 2147483639 goes up to 2147483640, the last multiple of ten that an int can hold, which
    // checks the near side of that limit.
    EXPECT_DOUBLE_EQ(MVGameManager::getEnemyHp(2147483639), 2147483640.0 * 2147483640.0 * 5.0);
}

}  // namespace
