// Every place a player can be, left every way a player can leave it: each way out is played as a
// scenario script, and after every step the save must hold every acknowledged balance, the time
// away must have been offered exactly once (the uncollected amount grows by the payout for the
// time away and nothing more), and a skill that was not ready must not come back ready.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "Classes/model/MVGameManager.h"
#include "app/ScenarioRunner.h"
#include "engine/base/DataDir.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "host/desktop/DesktopHost.h"
#include "tests/support/HeadlessGame.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every tutorial read, today's draw done, one friend hired at stage 0; the vegetables of the first
// field met, so that no arrival card covers the screen.
const char* const kStart =
    "clock set 2026-12-24T12:00:00Z\n"
    "save ud_mv_tutorial_now_index string 0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0\n"
    "save ud_mv_lot_time string 1798113600\n"
    "save ud_mv_user_party_lv string 1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
    "save ud_mv_enemy_open_list string "
    "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,"
    "38,39\n"
    "save ud_mv_coin_count double 10000\n"
    "save ud_mv_gold_count double 5\n"
    "seed 3\n";

struct Place {
    const char* name;
    const char* lines;  // played after kStart: where the player is when leaving
    // Fails only for a fault mended elsewhere; flip to false once it is.
    bool pending = false;
    const char* keeps = "";  // expect lines that must hold after every step of every way out
};

const Place kPlaces[] = {
    {"harvest", "restart\nframes 2\n"},
    {"welcome_back",
     "restart\nframes 2\nbackground\nclock +3600\nforeground\nframes 2\n"
     "expect $.scene..[?class=MVPopupReturn] != null\n"},
    {"welcome_back_collected",
     "restart\nframes 2\nbackground\nclock +3600\nforeground\nframes 2\ntap 320 200\nwait 3\n"
     "expect $.scene..[?class=MVPopupReturn] == null\nexpect $.manager.coin > 10000\n"},
    {"seed_store",
     "restart\nframes 2\ntap 320 156\nframes 1\ntap 360 283\nframes 2\nexpect $.scene..[?class=MVPopupShop] "
     "!= null\n"},
    {"seed_store_purchase_paid",
     "restart\nframes 2\ntap 320 156\nframes 1\ntap 360 283\nframes 2\nhost addGold 10\nexpect "
     "$.manager.gold == 15\n"},
    {"seed_item",
     "restart\nframes 2\ntap 320 156\nframes 1\ntap 570 283\nframes 2\nexpect "
     "$.harvest.popupRequests[-1].type == 7\n"},
    {"free_seed_reward",
     "restart\nframes 2\ntap 320 156\nframes 1\ntap 120 283\nframes 2\nexpect "
     "$.harvest.popupRequests[-1].type == 8\n"},
    {"daily_draw_intro",
     "save ud_mv_lot_time string 1798027200\nrestart\nframes 2\nexpect $.scenes[-1].class == MVLotScene\n"},
    {"daily_draw_drawing",
     "save ud_mv_lot_time string 1798027200\nrestart\nframes 2\ntap 320 391\nframes 30\nexpect "
     "$.scene..[?name=lotSkip] != null\n"},
    {"daily_draw_result",
     "save ud_mv_lot_time string 1798027200\nrestart\nframes 2\ntap 320 391\nwait 5.1\nexpect "
     "$.store.ud_mv_lot_time > 1798027200\n"},
    // Mid-redraw: the seeds and the new draw were saved together when it was paid.
    {"daily_draw_redraw",
     "save ud_mv_lot_time string 1798027200\nsave ud_mv_gold_count double 8\nrestart\nframes 2\n"
     "tap 320 391\nwait 5.1\nwait 3\ntap 320 235\nframes 1\ntap 454 211\nframes 30\n"
     "expect $.manager.gold == 5\n",
     false,
     // The first draw was made at 12:00:05, the paid one at 12:00:08.
     "expect $.store.ud_mv_lot_time >= 1798113608\n"},
    {"boss_fight",
     "save ud_mv_user_party_lv string 10,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
     "save ud_mv_user_lv int 10\nsave ud_mv_stage_num int 9\nrestart\nframes 2\nwait 2\n"
     "tap 320 500\nframes 1\nexpect $.manager.isBossStage == true\n"},
    // Back during a boss fight: the welcome-back popup takes every touch, so it holds the boss
    // clock as the store does.
    {"boss_fight_welcome_back",
     "save ud_mv_user_party_lv string 10,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
     "save ud_mv_user_lv int 10\nsave ud_mv_stage_num int 9\nrestart\nframes 2\nwait 2\n"
     "tap 320 500\nframes 1\nbackground\nclock +3600\nforeground\nframes 2\n"
     "expect $.scene..[?class=MVPopupReturn] != null\nexpect $.manager.popupPause == true\n"},
    {"active_skill",
     "save ud_mv_user_skill_lv string 1,0,0,0,0,0\nrestart\nframes 2\ntap 65 265\nwait 5\nexpect "
     "$.manager.skills[0].state == 1\n"},
    {"recovering_skill",
     "save ud_mv_user_skill_lv string 1,0,0,0,0,0\nrestart\nframes 2\ntap 65 265\nwait 25\nexpect "
     "$.manager.skills[0].state == 2\n"},
    {"tutorial_first_taps",
     "save ud_mv_tutorial_now_index string 1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\nrestart\nframes 2\nexpect "
     "$.runtime.tutorialType != -1\n"},
    {"tutorial_skill_wait",
     "save ud_mv_tutorial_now_index string 0,1,1,1,1,1,1,1,1,1,1,1,1,0,1,1,1,0\n"
     "save ud_mv_user_skill_lv string 1,0,0,0,0,0\nrestart\nframes 2\ntap 65 265\nwait 25\nwait 600\n"
     "expect $.runtime.tutorialType == 13\n"},
};

// A step of a way out and the hours of absence it must pay for.
struct Step {
    const char* lines;
    int hoursAway;
};

struct WayOut {
    const char* name;
    std::vector<Step> steps;
};

const WayOut kWaysOut[] = {
    {"kill", {{"restart\n", 0}, {"clock +3600\nrestart\n", 1}}},
    {"quit", {{"quit\n", 0}, {"clock +3600\nrestart\n", 1}}},
    {"background_and_return", {{"background\nclock +3600\nforeground\nframes 1\n", 1}}},
    // Time played through a clock jump is not time away.
    {"clock_jump_forward", {{"clock +3600\nframes 60\nrestart\n", 0}}},
    {"clock_set_back",
     {{"background\nclock -3600\nforeground\nframes 1\n", 0},
      {"background\nclock +7200\nforeground\nframes 1\n", 1}}},
};

void PrintTo(const Place& place, std::ostream* out) {
    *out << place.name;
}

json readJson(const fs::path& file) {
    std::ifstream in(file);
    json value;
    in >> value;
    return value;
}

// A saved number of the dump's store; a key not saved (yet) counts as 0.
double number(const json& dump, const char* key) {
    const json store = dump.value("store", json::object());
    const json v = store.value(key, json());
    return v.is_number() ? v.get<double>() : 0.0;
}

class Lifecycle : public testing::TestWithParam<Place> {
  protected:
    void TearDown() override {
        glimmora::stopRuntime();
        engine::Store::destroyInstance();
        engine::setDataDirectory("");
        engine::Clock::useSystemTime();
    }

    // Plays the script in a fresh data directory; returns the runner's exit code.
    int play(const fs::path& data, const std::string& script, std::string& output) {
        glimmora::stopRuntime();
        engine::Store::destroyInstance();
        fs::remove_all(data);
        fs::create_directories(data);
        engine::setDataDirectory(data.string());
        glimmora::scenario::RunnerOptions options =
            testsupport::headlessRunnerOptions(data, data.filename().string());
        std::ostringstream out, err;
        glimmora::scenario::ScenarioRunner runner(options, out, err);
        const int code = runner.runScript(script);
        hourPay_ = MVGameManager::getInstance()->getBackgroundCoin(3600.0);
        output = out.str() + err.str();
        return code;
    }

    double hourPay_ = 0.0;
};

TEST_P(Lifecycle, EveryWayOutKeepsWhatWasAcknowledgedAndPaysEachSecondAwayOnce) {
    const Place& place = GetParam();
    if (place.pending) GTEST_SKIP() << place.name << " waits for its own mend (flip `pending`)";
    const fs::path root = fs::path(engine::dataDirectory()) / "lifecycle" / place.name;
    for (const WayOut& way : kWaysOut) {
        SCOPED_TRACE(std::string(place.name) + ", " + way.name);
        const fs::path data = root / way.name;
        // Dumps relative to the data directory, written after the place and after every step; a
        // last kill at once must change nothing.
        std::vector<Step> steps = way.steps;
        steps.push_back({"restart\n", 0});
        std::string script = std::string(kStart) + place.lines + "dump " + (data / "0.json").string() + "\n";
        for (size_t i = 0; i < steps.size(); ++i)
            script += std::string(steps[i].lines) + place.keeps + "dump " +
                      (data / (std::to_string(i + 1) + ".json")).string() + "\n";
        std::string output;
        ASSERT_EQ(play(data, script, output), 0) << output;

        json before = readJson(data / "0.json");
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("after \"" + std::string(steps[i].lines) + "\"");
            const json after = readJson(data / (std::to_string(i + 1) + ".json"));
            const json check = after.at("runtime").value("restartCheck", json());
            if (!check.is_null()) {
                EXPECT_TRUE(check["storeKept"].get<bool>()) << check.dump();
            }
            // Seeds are never lost or made; acorns are kept, either in the balance or as an
            // uncollected payout.
            EXPECT_EQ(number(after, "ud_mv_gold_count"), number(before, "ud_mv_gold_count"));
            EXPECT_EQ(after.at("manager").at("gold"), before.at("manager").at("gold"));
            const double keptBefore = number(before, "UD_MV_UNGET_BACKGROUND_COIN");
            const double keptAfter = number(after, "UD_MV_UNGET_BACKGROUND_COIN");
            EXPECT_GE(number(after, "ud_mv_coin_count") + keptAfter,
                      number(before, "ud_mv_coin_count") + keptBefore - 1e-6);
            // The time away is offered once: the kept amount grows by its payout, nothing else.
            EXPECT_NEAR(keptAfter - keptBefore, steps[i].hoursAway * hourPay_, 0.5);
            // No time away: a skill that was not ready, with more than a second to go, stays so.
            if (steps[i].hoursAway == 0) {
                for (size_t s = 0; s < before["manager"]["skills"].size(); ++s) {
                    const json& skill = before["manager"]["skills"][s];
                    if (skill["state"] != 0 && skill["time"].is_number() &&
                        skill["time"].get<double>() > 1.0) {
                        EXPECT_NE(after.at("manager").at("skills").at(s).at("state"), 0) << "skill " << s;
                    }
                }
            }
            before = after;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Places, Lifecycle, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<Place>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
