// The scenario runner as a player of scripts uses it: the built `glimmora --headless --script`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/DataDir.h"
#include "engine/store/Store.h"
#include "tests/support/Files.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// What one run of the binary left behind. `code` stays -1 when the process was ended by a signal
// instead of exiting, so a crash can't match an expected exit code.
struct Played {
    int code = -1;
    std::string out, err;
};

class ScenarioRun : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::freshTestFolder();
        fs::create_directories(dir_ / "data");
    }

    // Plays `script` (from a file, or from standard input when `viaStdin`) in the test's folder.
    Played play(const std::string& script, bool viaStdin = false, std::vector<std::string> extra = {}) {
        const fs::path file = dir_ / "script.scn";
        // The temporary stream is closed at the end of this statement, so the script is fully on
        // disk before the child opens it.
        std::ofstream(file, std::ios::binary) << script;
        std::vector<std::string> args = {GLIMMORA_BINARY, "--lang", "en", "--data", (dir_ / "data").string()};
        // Inserted right after the program path. `extra` is appended behind the defaults below, so
        // a test can repeat an option such as `--data` and have its own value come last.
        if (headless_) args.insert(args.begin() + 1, "--headless");
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("--script");
        args.push_back(viaStdin ? "-" : file.string());
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        pid_t pid = fork();
        if (pid == 0) {
            // Without a script on standard input the child reads end-of-file from /dev/null
            // instead of sharing the test runner's input.
            int in = open(viaStdin ? file.c_str() : "/dev/null", O_RDONLY);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            // Relative paths in a script (`dump state.json`, `shots/start.png`) resolve against
            // this folder, which is where the tests look for them.
            if (chdir(dir_.c_str()) != 0) _exit(126);
            // Keeps `$.runtime.date` independent of the machine's time zone; the clock test
            // compares it with a fixed local time.
            setenv("TZ", "UTC", 1);
            if (!headless_) {
                // A machine without a screen, whatever this one has.
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                setenv("SDL_VIDEODRIVER", "dummy", 1);
            }
            std::vector<char*> argv;
            // By reference: the pointers must lead into the strings held by `args`, which live
            // until execv replaces the process. Pointers into loop copies would dangle.
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails. `_exit` ends the child at once, so the forked copy of
            // the test program neither goes on with the tests nor runs the parent's exit handlers.
            _exit(127);
        }
        int status = 0;
        // Blocks until the child has ended, so both output files are complete when they are read
        // below.
        waitpid(pid, &status, 0);
        Played r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = testsupport::readWholeFile(out);
        r.err = testsupport::readWholeFile(err);
        return r;
    }

    fs::path dir_;
    // A test clears this before calling `play` to ask for a window; the child then also loses its
    // display variables.
    bool headless_ = true;
};

}  // namespace

TEST_F(ScenarioRun, AFailedExpectShowsTheLineThePathAndBothValues) {
    // The reported line is 3 because the comment line counts too. The value is 0.0 as no gold was
    // saved beforehand.
    Played r = play("frames 1\n# the store has no such value\nexpect $.manager.gold == 5\nframes 1\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("script.scn:3: expect failed: expect $.manager.gold == 5"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("path:     $.manager.gold"), std::string::npos);
    EXPECT_NE(r.err.find("actual:   0.0"), std::string::npos);
    EXPECT_NE(r.err.find("expected: == 5"), std::string::npos);
    EXPECT_NE(r.out.find("Stopped early"), std::string::npos) << r.out;
}

TEST_F(ScenarioRun, AMalformedLineStopsTheScriptBeforeAnythingRuns) {
    // The faulty line is the fourth, with the blank one counted. `dump first.json` comes first and
    // would leave its file if lines were run as they are read, so the missing file shows that the
    // whole script is parsed beforehand.
    Played r = play("dump first.json\nframes 1\n\ntap 10\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("script.scn:4: usage: tap X Y"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "first.json"));
}

TEST_F(ScenarioRun, AScriptFromStandardInputWritesItsDumpAndScreenshot) {
    Played r =
        play("frames 2\nscreenshot shots/start.png\ndump state.json\nexpect $.runtime.frames == 2\n", true);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(dir_ / "shots/start.png"));
    EXPECT_GT(fs::file_size(dir_ / "shots/start.png"), 100u);
    auto dump = nlohmann::json::parse(testsupport::readWholeFile(dir_ / "state.json"));
    EXPECT_EQ(dump["scenes"].size(), 2u);
    EXPECT_EQ(dump["scene"]["class"], "MVStoryScene");
    for (const char* part : {"manager", "store", "storeTypes", "scenes", "scene", "runtime"})
        EXPECT_TRUE(dump.contains(part)) << part;
    EXPECT_NE(r.out.find("Played stdin: 2 frames"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 screenshot written (shots/start.png)"), std::string::npos) << r.out;
}

TEST_F(ScenarioRun, TheClockMovesWithTheFramesAndTheClockLines) {
    // `wait 2.5` plays 150 frames, 60 to the second, and the clock reads in whole seconds:
    // 1772359200 + 2.5 shows as 1772359202. `clock +3600` moves the time alone: 10:00:02 becomes
    // 11:00:02 while the frame count stays at 150.
    Played r = play(
        "clock set 2026-03-01T10:00:00Z\n"
        "expect $.runtime.clock == 1772359200\n"
        "wait 2.5\n"
        "expect $.runtime.clock == 1772359202\n"
        "expect $.runtime.frames == 150\n"
        "clock +3600\n"
        "expect $.runtime.date == 2026-03-01T11:00:02\n"
        "expect $.runtime.frames == 150\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(ScenarioRun, TheStartLinesRunBeforeTheGameLaunches) {
    // `saved` puts values in the store ahead of the launch, so the manager holds 40 without a
    // restart. With `save`, as in the restart test below, the running game keeps its old value
    // until `restart`.
    Played r = play(
        "clock set 2026-03-01T10:00:00Z\n"
        "saved ud_mv_gold_count double 40\n"
        "saved blob bytes 00ff\n"
        "seed 3\n"
        "expect $.manager.gold == 40\n"
        "expect $.store.blob == 00ff\n"
        "expect $.storeTypes.blob == bytes\n"
        "expect $.runtime.clock == 1772359200\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(ScenarioRun, ACancelledTouchPressesNothing) {
    // The second half repeats the touch at the same point with `up` instead of `cancel`. It proves
    // that the point does hit a button, so the first check can't pass merely by missing it.
    Played r = play(
        "frames 1\n"
        "touch down 508 150\n"
        "touch cancel 508 150\n"
        "frames 1\n"
        "expect $.scene..[?name=back].visible == false\n"
        "touch down 508 150\n"
        "touch up 508 150\n"
        "frames 1\n"
        "expect $.scene..[?name=back].visible == true\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(ScenarioRun, SavedKeysSurviveARestartAndUnflushedStateDoesNot) {
    // `save` changes the store under a running game, whose manager still holds 0 until the restart
    // loads 40. The 2 added through the host are kept across the next restart, giving 42.
    Played r = play(
        "save ud_mv_gold_count double 40\n"
        "expect $.manager.gold == 0\n"
        "restart\n"
        "expect $.manager.gold == 40\n"
        "host addGold 2\n"
        "restart\n"
        "expect $.manager.gold == 42\n"
        "expect $.scenes.length == 2\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(ScenarioRun, BadCommandLinesAreRefused) {
    struct Case {
        std::vector<std::string> extra;
        const char* message;
    } const cases[] = {
        {{"--lang", "fr"}, "--lang wants ja, en or zh"},
        {{"--scale", "0"}, "--scale wants a number"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Played r = play("frames 1\n", false, c.extra);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(ScenarioRun, AskingForHelpPrintsTheUsageAndSucceedsBeforeAnythingRuns) {
    // The flag comes before `--script` on the command line, and the absent dump shows that the
    // script was not played.
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        Played r = play("dump state.json\n", false, {flag});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("usage: glimmora"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("--scale F"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir_ / "state.json"));
    }
}

TEST_F(ScenarioRun, TheSummaryNamesTheFurthestStageEvenAfterAFreshSave) {
    // The second restart begins from a saved stage of 0, so the last game alone would give 0 to 0.
    // The 83 has to be remembered across restarts within the run.
    Played r = play(
        "save ud_mv_stage_num int 83\n"
        "restart\n"
        "frames 2\n"
        "save ud_mv_stage_num int 0\n"
        "restart\n"
        "frames 2\n"
        "expect $.manager.stage == 0\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("the stage from 0 to 0; the furthest stage reached was 83 (field 3)"),
              std::string::npos)
        << r.out;
}

TEST_F(ScenarioRun, TextsThatAreNotUtf8AreDumpedReplacedInsteadOfStoppingTheRun) {
    // The bytes ff and fe are not valid UTF-8, and each turns into one U+FFFD (ef bf bd). The last
    // line fails on purpose, to make the runner print the value; the dump stands before it so that
    // the file is already written.
    Played r = play(
        "save damaged_text string ab\xff\xfe\n"
        "dump state.json\n"
        "expect $.store.damaged_text == 5\n");
    EXPECT_EQ(r.code, 1) << r.err;  // the expect fails and says so; nothing crashes
    EXPECT_NE(r.err.find("actual:   \"ab\xef\xbf\xbd\xef\xbf\xbd\""), std::string::npos) << r.err;
    auto dump = nlohmann::json::parse(testsupport::readWholeFile(dir_ / "state.json"));
    EXPECT_EQ(dump["store"]["damaged_text"], "ab\xef\xbf\xbd\xef\xbf\xbd");
}

TEST_F(ScenarioRun, AScriptAskingForAWindowWithoutADisplayIsACommandFailure) {
    // Exit code 3 is kept apart from 1, a failed expect, and 2, a malformed script or command
    // line.
    headless_ = false;
    Played r = play("frames 1\ndump state.json\n");
    EXPECT_EQ(r.code, 3) << "1 would read as a failed expect";
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "state.json"));
}

TEST_F(ScenarioRun, PricesWithACommaReachTheHostCallWhole) {
    // The script itself contains `\,`, a comma that belongs to the price. An unescaped comma
    // separates list items, so `¥1\,400,¥120` gives two prices for the two product ids, where
    // plain commas would give three.
    Played r = play(
        "host onIapCallback seeds_150,seeds_10 ¥1\\,400,¥120\n"
        "expect $.manager.shopItems.length == 2\n"
        "expect $.manager.shopItems[0].priceText == ¥1,400\n"
        "expect $.manager.shopItems[1].productId == seeds_10\n"
        "expect $.manager.shopItems[1].priceText == ¥120\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(ScenarioRun, SavedMessagePackIsDecodedUnlessNestedTooDeepToWalk) {
    {
        // Fills the save in this process, in the folder that `play` hands to the game. The store
        // is flushed and destroyed before the game starts, so the game reads finished data and
        // this process no longer holds the instance.
        engine::setDataDirectory((dir_ / "data").string());
        engine::Store& store = engine::Store::getInstance();
        // {"a":1,"b":[1,1.5]}, the album's shape.
        store.setData("album",
                      {0x82, 0xa1, 0x61, 0x01, 0xa1, 0x62, 0x92, 0x01, 0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0});
        // 0x91 opens a MessagePack array of one element, and the 0x90 added below is the empty
        // array in the middle. That makes 100,001 bytes, valid but nested deeply enough to exhaust
        // the stack of a naive recursive decoder.
        engine::Bytes deep(100000, 0x91);  // arrays in arrays, 100,000 deep
        deep.push_back(0x90);
        store.setData("deep", deep);
        ASSERT_TRUE(store.flush());
        engine::Store::destroyInstance();
        engine::setDataDirectory("");
    }
    Played r = play(
        "dump state.json\n"
        "expect $.store.album.b[1] == 1.5\n"
        "expect $.storeTypes.deep == bytes\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = nlohmann::json::parse(testsupport::readWholeFile(dir_ / "state.json"));
    const std::string deepHex = dump["store"]["deep"].get<std::string>();
    // Two hex digits for each of the 100,001 bytes.
    EXPECT_EQ(deepHex.size(), 200002u) << "shown as its bytes";
    EXPECT_EQ(deepHex.substr(0, 6), "919191");
}

TEST_F(ScenarioRun, ARelativeDataFolderHoldsTheHostsFilesDirectly) {
    // The later --data wins over the one play() gives; it is relative to the working directory.
    Played r = play("frames 2\n", false, {"--data", "relative"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "relative" / "save.db"));
    EXPECT_TRUE(fs::exists(dir_ / "relative" / "products.json"));
    // A relative folder applied twice, once as the data directory and again when a file path is
    // built, would show up as this nested folder.
    EXPECT_FALSE(fs::exists(dir_ / "relative" / "relative"));
}

// Ctrl-C, a termination or a closed terminal is the player quitting: the game leaves as it does
// for the background (the status report, the time stamp) before the process ends.
TEST_F(ScenarioRun, ASignalEndsTheGameThroughTheBackgroundStep) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A folder for each signal, so the log and save left by one round can't satisfy the checks
        // of the next.
        const fs::path data = dir_ / ("signal" + std::to_string(signal));
        fs::create_directories(data);
        pid_t pid = fork();
        if (pid == 0) {
            int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, 0);
            dup2(quiet, 1);
            dup2(quiet, 2);
            setenv("TZ", "UTC", 1);
            setenv("GLIMMORA_OPEN_URLS", "0", 1);
            setenv("GLIMMORA_VIDEO_ADS", "0", 1);
            execl(GLIMMORA_BINARY, GLIMMORA_BINARY, "--headless", "--lang", "en", "--data", data.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Launched once the host has reported the launch.
        for (int i = 0; i < 3000 && testsupport::readWholeFile(data / "analytics.log").find("\"run\"") ==
                                        std::string::npos;
             ++i)
            usleep(10000);
        // The loop above polls 3000 times at 10 ms, about 30 seconds at least, before giving up.
        // Signalling earlier could hit the process before the game is running.
        ASSERT_NE(testsupport::readWholeFile(data / "analytics.log").find("\"run\""), std::string::npos)
            << "the game never launched";
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        // A signal left to its default action would end the process without a normal exit, and
        // WIFEXITED would be false. Exit code 0 therefore shows that the game handled it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(testsupport::readWholeFile(data / "analytics.log").find("status_open_stage"),
                  std::string::npos);
        // Opened only after waitpid, so this reads what the ended game really left on disk.
        engine::Store file((data / "save.db").string());
        EXPECT_TRUE(file.has("ud_mv_last_time"));
        EXPECT_TRUE(file.has("ud_mv_skill_wait_time"));
    }
}
