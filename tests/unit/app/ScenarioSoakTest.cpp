// What the soak stands on: random taps drawn by the runner, the checkpoint's balance and growth
// checks, and a restart that compares the file with what the killed game held. Played in-process
// through ScenarioRunner, each test in its own data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Classes/boot/GameRuntime.h"
#include "Classes/model/MVGameManager.h"
#include "app/ScenarioRunner.h"
#include "app/SessionRecorder.h"
#include "engine/base/DataDir.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"
#include "host/desktop/DesktopHost.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;
using glimmora::scenario::Command;
using glimmora::scenario::ParseError;
using nlohmann::json;

namespace {

// Every tutorial read, the day's draw done, a friend hired: taps harvest and nothing else opens.
const char* kHarvestStart =
    "clock set 2026-12-24T12:00:00Z\n"
    "save ud_mv_tutorial_now_index string 0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0\n"
    "save ud_mv_lot_time string 1798113600\n"
    "save ud_mv_user_party_lv string 1,5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
    "seed 4\n"
    "restart\n";

struct Result {
    int code = -1;
    std::string out, err;
    json dump;  // the dump at the end of the script
};

class Soak : public testing::Test {
  protected:
    void SetUp() override { dir_ = testsupport::freshTestFolder(false); }
    void TearDown() override {
        glimmora::stopRuntime();
        engine::Store::destroyInstance();
        engine::setDataDirectory("");
        engine::Clock::useSystemTime();
    }

    // Plays `script` on a new game in `dir_/name`; `recording` receives what it did when given.
    Result play(const std::string& name, const std::string& script, std::ostream* recording = nullptr) {
        glimmora::stopRuntime();
        engine::Store::destroyInstance();
        const fs::path data = dir_ / name;
        fs::create_directories(data);
        engine::setDataDirectory(data.string());
        engine::Clock::setNow(1798113600);
        glimmora::scenario::RunnerOptions options = testsupport::headlessRunnerOptions(data, name);
        std::unique_ptr<glimmora::scenario::SessionRecorder> recorder;
        if (recording) {
            recorder = std::make_unique<glimmora::scenario::SessionRecorder>(*recording);
            options.recorder = recorder.get();
        }
        std::ostringstream out, err;
        Result r;
        {
            glimmora::scenario::ScenarioRunner runner(options, out, err);
            r.code = runner.runScript(script);
            if (recorder) recorder->finish();
            r.dump = glimmora::scenario::buildDump();
            r.out = out.str() + runner.summary();
        }
        r.err = err.str();
        return r;
    }

    fs::path dir_;
};

TEST(SoakScript, TapsAndCheckpointLinesAreReadOrRefused) {
    struct Case {
        const char* line;
        bool ok;
    };
    const Case cases[] = {
        {"taps 10", true},         {"taps 0 4294967295", true},
        {"taps", false},           {"taps -1", false},
        {"taps 5 -2", false},      {"taps 5 4294967296", false},
        {"taps 1.5", false},       {"taps 1 2 3", false},
        {"checkpoint", true},      {"checkpoint 20 4096", true},
        {"checkpoint 20", false},  {"checkpoint -1 10", false},
        {"checkpoint 1 x", false},
    };
    for (const Case& c : cases) {
        std::vector<Command> commands;
        ParseError error;
        EXPECT_EQ(glimmora::scenario::parseScript(c.line, commands, error), c.ok)
            << c.line << ": " << error.reason;
    }
}

// The recording writes each of the runner's taps as the tap and frame it was: the positions stay in
// the harvest area, the same seed draws the same ones, and the game's random source is left alone
// (the recording, plain taps, replays to the same game).
TEST_F(Soak, RandomTapsLandInTheHarvestAreaAndReplayAsPlainTaps) {
    const std::string script = std::string(kHarvestStart) + "taps 120 77\n";
    std::ostringstream first, second;
    Result a = play("first", script, &first);
    ASSERT_EQ(a.code, 0) << a.err;
    Result b = play("second", script, &second);
    ASSERT_EQ(b.code, 0) << b.err;

    const std::regex tapLine(R"(^tap (\d+) (\d+)$)");
    std::vector<std::pair<int, int>> taps;
    std::istringstream lines(first.str());
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, tapLine)) continue;
        taps.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
        EXPECT_GE(taps.back().first, 20);
        EXPECT_LE(taps.back().first, 620);
        EXPECT_GE(taps.back().second, 470);
        EXPECT_LE(taps.back().second, 1000);
    }
    ASSERT_EQ(taps.size(), 120u) << first.str();
    std::set<std::pair<int, int>> distinct(taps.begin(), taps.end());
    EXPECT_GT(distinct.size(), 100u);
    EXPECT_EQ(first.str().substr(first.str().find("\nrestart")),
              second.str().substr(second.str().find("\nrestart")));
    EXPECT_EQ(a.dump["manager"], b.dump["manager"]);
    EXPECT_GT(a.dump["harvest"]["pair"]["lastDamage"].get<double>(), 0.0) << "no tap reached the vegetable";

    // Another seed, other positions.
    std::ostringstream other;
    Result c = play("other", std::string(kHarvestStart) + "taps 120 78\n", &other);
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_NE(other.str().substr(other.str().find("\nrestart")),
              first.str().substr(first.str().find("\nrestart")));

    // The recording replays as plain tap lines to the same game.
    Result replay = play("replay", first.str());
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.dump["manager"], a.dump["manager"]);
    EXPECT_EQ(replay.dump["store"], a.dump["store"]);
}

TEST_F(Soak, ACheckpointFailsWhenABalanceFalls) {
    struct Case {
        const char* key;
        const char* message;
    };
    for (const Case& c : {Case{"ud_mv_coin_count", "acorns fell from 100 to 40"},
                          Case{"ud_mv_gold_count", "golden seeds fell from 100 to 40"}}) {
        const std::string script =
            std::string(kHarvestStart) + "save " + c.key + " double 100\nrestart\ncheckpoint\nsave " + c.key +
            " double 100\nrestart\ncheckpoint\nsave " + c.key + " double 40\nrestart\ncheckpoint\nframes 1\n";
        Result r = play(c.key, script);
        EXPECT_EQ(r.code, glimmora::scenario::kExitExpectFailed) << r.out;
        EXPECT_NE(r.err.find(std::string(c.key) + ":15: checkpoint failed: " + c.message), std::string::npos)
            << r.err;
        EXPECT_NE(r.out.find("checkpoint 2: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Stopped early: checkpoint at line 15 failed"), std::string::npos) << r.out;
    }
}

TEST_F(Soak, ACheckpointWithSlackFailsWhenTheSceneGrowsPastIt) {
    // Taps leave effects and coins on the layer for a while: more nodes than on the quiet scene.
    Result grown =
        play("grown", std::string(kHarvestStart) + "wait 2\ncheckpoint\ntaps 30 1\ncheckpoint 0 100000000\n");
    EXPECT_EQ(grown.code, glimmora::scenario::kExitExpectFailed) << grown.out;
    EXPECT_NE(grown.err.find("checkpoint failed: the scene grew from"), std::string::npos) << grown.err;

    // Within the slack, and once they settle, the same scene passes; the line shows what it measured.
    Result settled = play("settled", std::string(kHarvestStart) +
                                         "wait 2\ncheckpoint\ntaps 30 1\ncheckpoint 100000 100000000\nwait "
                                         "20\ncheckpoint 200 100000000\n");
    EXPECT_EQ(settled.code, 0) << settled.err;
    const std::regex line(R"(checkpoint 2: frames=\d+ nodes=(\d+) rssKiB=(\d+) coin=\S+ gold=0 restarts=1)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(settled.out, m, line)) << settled.out;
    EXPECT_EQ(std::stoll(m[1]), settled.dump["runtime"]["nodeCount"].get<int64_t>());
    EXPECT_GT(std::stoll(m[2]), 1000);
    EXPECT_NE(settled.out.find("3 checkpoints: nodes "), std::string::npos) << settled.out;
}

TEST_F(Soak, TheDumpCountsTheRunningScenesNodes) {
    Result r = play("count", std::string(kHarvestStart) + "frames 2\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::function<int64_t(const json&)> count = [&](const json& node) {
        int64_t n = 1;
        for (const json& child : node["children"])
            n += count(child);
        return n;
    };
    EXPECT_EQ(r.dump["runtime"]["nodeCount"].get<int64_t>(), count(r.dump["scene"]));
    EXPECT_GT(r.dump["runtime"]["rssKiB"].get<int64_t>(), 0);
}

// A restart is a kill: what the game held but never flushed is gone, and the check names it.
TEST_F(Soak, ARestartComparesTheFileWithTheKilledGamesStore) {
    Result r = play("kill", std::string(kHarvestStart) +
                                "expect $.runtime.restartCheck.storeKept == true\n"
                                "expect $.runtime.restartCheck.keys > 3\n"
                                "expect $.runtime.restartCheck.differences == []\nframes 2\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Every restart found the store of the last flush"), std::string::npos) << r.out;

    // Held in memory only: a changed key, a new one and a removed one.
    engine::Store& store = engine::Store::getInstance();
    store.setString("ud_mv_lot_time", "1");
    store.setInt("soak_unflushed", 7);
    store.remove("ud_mv_user_party_lv");
    std::ostringstream out, err;
    glimmora::scenario::RunnerOptions options = testsupport::headlessRunnerOptions(dir_ / "kill");
    glimmora::scenario::ScenarioRunner runner(options, out, err);
    EXPECT_EQ(runner.runScript("restart\nexpect $.runtime.restartCheck.storeKept == false\n"
                               "expect $.runtime.restartCheck.differences.length == 3\n"
                               "expect $.runtime.restartCheck.differences contains soak_unflushed\n"
                               "expect $.runtime.restartCheck.differences contains ud_mv_lot_time\n"
                               "expect $.runtime.restartCheck.differences contains ud_mv_user_party_lv\n"
                               "expect $.store.ud_mv_lot_time == 1798113600\n"),
              0)
        << err.str();
    EXPECT_NE(out.str().find("the saved file differs from the killed game's store in"), std::string::npos)
        << out.str();
    EXPECT_NE(runner.summary().find("1 restarts found the saved file behind the game"), std::string::npos)
        << runner.summary();
}

}  // namespace
