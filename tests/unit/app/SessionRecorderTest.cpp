// Session recording: the lines the recorder writes for what it is told, the start it writes, and
// whole sessions — a script played headless, a window's loop fed window events — replayed from
// their recordings to the same state.
#include "app/SessionRecorder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "app/ScenarioRunner.h"
#include "engine/base/DataDir.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/UnfocusedBackgroundWindow.h"
#include "tests/support/Files.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;
using glimmora::scenario::Command;
using glimmora::scenario::ParseError;
using glimmora::scenario::SessionRecorder;
using nlohmann::json;

namespace {

// Shared by SetUp, the scripts' "clock set 2026-03-01T10:00:00Z" lines and the final clock check
// of the window session, so a change here has to be carried into those texts too.
constexpr int64_t kStart = 1772359200;  // 2026-03-01 10:00 UTC

// Splits at newlines without keeping them. A newline that ends the text adds no empty last entry,
// so back() on the result is the last line written.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Doubles as a check that the text is a valid script. The failure is an EXPECT, since a gtest
// ASSERT cannot be used in a function that returns a value, so after an error the caller still
// gets whatever commands holds and must check before indexing.
std::vector<Command> parsed(const std::string& text) {
    std::vector<Command> commands;
    ParseError error;
    EXPECT_TRUE(glimmora::scenario::parseScript(text, commands, error))
        << "line " << error.line << ": " << error.reason << "\n"
        << text;
    return commands;
}

// Reseeds the one random source the whole process shares, so a test has to take the draw it wants
// to compare before it calls this.
uint32_t firstDrawOf(uint32_t seed) {
    engine::Random::seed(seed);
    return engine::Random::next();
}

// Two dumps of the same session agree on everything but the runtime's timings.
void expectSameState(json original, json replay) {
    // The dumps are taken by value because this function erases from them, and because operator[]
    // on a non-const json inserts null for a key that is not there. These four runtime fields
    // depend on the session alone, so they must match exactly.
    for (const char* field : {"frames", "clock", "date", "background"})
        EXPECT_EQ(original["runtime"][field], replay["runtime"][field]) << field;
    original.erase("runtime");
    replay.erase("runtime");
    // Compares part by part instead of the whole objects, so a failure names the part that
    // differs. A part the replay lacks reads as null and so fails against any real value.
    for (auto& [part, value] : original.items())
        EXPECT_EQ(value, replay[part]) << part;
}

// Gives each test its own folder, a data directory inside it and a clock stopped at kStart, so
// that the recorded start lines can be compared as fixed text.
class Recording : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::freshTestFolder();
        fs::create_directories(dir_ / "data");
        engine::setDataDirectory((dir_ / "data").string());
        engine::Clock::setNow(kStart);
    }
    // Also runs after a failed ASSERT has left a test halfway with the game still up, and after
    // tests that started no runtime. The runtime stops first, while the store and data directory
    // it was using are still in place.
    void TearDown() override {
        glimmora::stopRuntime();
        engine::Store::destroyInstance();
        engine::setDataDirectory("");
        engine::Clock::useSystemTime();
    }

    // The lines after the start the recorder writes for an empty store (seed, clock, a comment).
    static std::string afterStart(const std::string& text) {
        std::vector<std::string> all = lines(text);
        std::string body;
        // Starts at index 3 to skip the three start lines. With saved keys in the store the start
        // is longer, and their lines would show up in the result.
        for (size_t i = 3; i < all.size(); ++i)
            body += all[i] + "\n";
        return body;
    }

    // A saved game from an earlier session, written into `dir` before the game starts there.
    static void saveBeforeStart(const fs::path& dir, const std::function<void(engine::Store&)>& write) {
        // The directory is set before the store is first asked for here, so that the save goes
        // into dir.
        engine::setDataDirectory(dir.string());
        write(engine::Store::getInstance());
        // A failed ASSERT leaves this helper only; the calling test carries on after it.
        ASSERT_TRUE(engine::Store::getInstance().flush());
        // Dropping the instance makes the next getInstance build a new store from what was
        // flushed, as a newly started game would.
        engine::Store::destroyInstance();
    }

    fs::path dir_;
};

// ---------------------------------------------------------------- the lines

TEST_F(Recording, EventsBecomeTheLinesThatPlayThemAgain) {
    using Play = std::function<void(SessionRecorder&)>;
    // One row of the table: what labels a failure, play feeds the recorder, and lines is the exact
    // text expected after the start lines.
    struct Case {
        const char* what;
        Play play;
        const char* lines;
    } const cases[] = {
        {"a down and an up at one point between two frames is a tap",
         [](SessionRecorder& r) {
             // The two frames are counted first and written when the touch arrives, which puts
             // "frames 2" before the tap.
             r.onFrame(2);
             r.onTouch("down", 10, 20);
             r.onTouch("up", 10, 20);
             r.onFrame();
         },
         "frames 2\ntap 10 20\nframes 1\n"},
        {"a frame between down and up keeps both",
         [](SessionRecorder& r) {
             // The frame is what stops the pair from becoming a tap: a tap line has no room for
             // time between down and up, and the game may react to a press that is held for a
             // frame.
             r.onTouch("down", 10, 20);
             r.onFrame();
             r.onTouch("up", 10, 20);
         },
         "touch down 10 20\nframes 1\ntouch up 10 20\n"},
        {"an up somewhere else keeps both",
         [](SessionRecorder& r) {
             // One design unit apart, 10 against 11, is already enough to keep two lines. There is
             // no tolerance for a small slip.
             r.onTouch("down", 10, 20);
             r.onTouch("up", 11, 20);
         },
         "touch down 10 20\ntouch up 11 20\n"},
        {"a drag, and a touch taken away by the window",
         [](SessionRecorder& r) {
             // 15.5 and 20.25 are exact in binary, so their text is short. Values that are not
             // exact have a test of their own below.
             r.onTouch("down", 10, 20);
             r.onTouch("move", 15.5f, 20.25f);
             r.onTouch("up", 15.5f, 20.25f);
             r.onTouch("down", 1, 2);
             r.onTouch("cancel", 1, 2);
         },
         "touch down 10 20\ntouch move 15.5 20.25\ntouch up 15.5 20.25\ntouch down 1 2\ntouch cancel 1 2\n"},
        {"trips and clock jumps close the frames before them; a jump of nothing is no line",
         [](SessionRecorder& r) {
             r.onFrame(3);
             r.onBackground();
             r.onFrame(10);
             r.onClockJump(600);
             // Jumps are written as signed whole seconds, +600 and -5. The zero after them must
             // leave no "clock +0" behind.
             r.onClockJump(-5);
             r.onClockJump(0);
             r.onForeground();
         },
         "frames 3\nbackground\nframes 10\nclock +600\nclock -5\nforeground\n"},
        {"a long stretch is written a second at a time, and its end when the session ends",
         [](SessionRecorder& r) {
             // 130 single frames close a line at 60 and again at 120. The remaining 10 are written
             // by finish().
             for (int i = 0; i < 130; ++i)
                 r.onFrame();
         },
         "frames 60\nframes 60\nframes 10\n"},
        {"a touch down still open when the session ends is written",
         [](SessionRecorder& r) {
             // A down is held back in case an up at the same point follows and turns it into a
             // tap. Here none comes, so finish() has to write it.
             r.onFrame(4);
             r.onTouch("down", 7, 8);
         },
         "frames 4\ntouch down 7 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        SessionRecorder recorder(out);
        recorder.beforeLaunch();
        c.play(recorder);
        // Must come before the text is read, because a running frame count or a held down may not
        // have been written yet.
        recorder.finish();
        EXPECT_EQ(afterStart(out.str()), c.lines);
        // The text also has to parse, so that a wrong expectation in the table cannot approve a
        // line the player would refuse.
        parsed(out.str());
    }
}

// Neither 0.1f nor 1135.99f has an exact binary value, so the text needs enough digits to parse
// back to the very same float. The comparison is exact on purpose: a touch a hair off could hit
// something else in a replay.
TEST_F(Recording, DesignPointsComeBackExactly) {
    std::ostringstream out;
    SessionRecorder recorder(out);
    const float x = 0.1f, y = 1135.99f;
    recorder.onTouch("down", x, y);
    recorder.onTouch("up", x, y);
    recorder.finish();
    std::vector<Command> commands = parsed(out.str());
    // back() on an empty vector is undefined, so the test stops here if nothing was parsed.
    ASSERT_FALSE(commands.empty());
    // Down and up came with no frame between them, so the last command is one tap that carries the
    // point.
    EXPECT_EQ(commands.back().kind, Command::Kind::Tap);
    EXPECT_EQ(commands.back().x, x);
    EXPECT_EQ(commands.back().y, y);
}

TEST_F(Recording, ScriptLinesAreWrittenAsThePlayerActionsAndStateChangesTheyAre) {
    // Each kind of script line once. Lines that act on the game are kept, while screenshot, dump
    // and expect only look at it and are dropped, as is the comment after "clock +60".
    std::vector<Command> script = parsed(
        "seed 5\n"
        "clock set 2026-03-01T10:00:00Z\n"
        "frames 2\n"
        "wait 0.5\n"
        "tap 1 2\n"
        "touch down 3 4\n"
        "touch up 3 4\n"
        "screenshot shots/a.png\n"
        "dump -\n"
        "expect $.manager.gold == 0\n"
        "background\n"
        "clock +60   # an hour would do too\n"
        "clock set 2026-03-01T12:00:00Z\n"
        "foreground\n"
        "host callCustomEvent \"an event\"\n"
        "save name string \"a b\"\n"
        "seed 9\n"
        "restart\n"
        "frames 1\n");
    std::ostringstream out;
    SessionRecorder recorder(out);
    // As the runner does: the start lines, the start, then the rest.
    recorder.onCommand(script[0]);
    // Seed and clock are given before beforeLaunch(), which then starts from them. Given later,
    // they would be recorded as changes in the middle of the session, as "seed 9" is further down.
    recorder.onCommand(script[1]);
    recorder.beforeLaunch();
    // Taken straight after the start, before a later command or firstDrawOf can touch the random
    // source.
    const uint32_t drawn = engine::Random::next();
    for (size_t i = 2; i < script.size(); ++i)
        recorder.onCommand(script[i]);
    recorder.finish();

    EXPECT_EQ(drawn, firstDrawOf(5)) << "the start seeds the random source with the script's seed";
    // "frames 2" and "wait 0.5" merge into one count: 2 + 0.5 * 60 = 32. The down and up at 3 4
    // become a tap, just as they do for live touches.
    EXPECT_EQ(out.str(),
              "seed 5\n"
              "clock set 2026-03-01T10:00:00Z\n"
              "# A recorded session: glimmora --headless --script FILE plays it on an empty data directory.\n"
              "frames 32\n"
              "tap 1 2\n"
              "tap 3 4\n"
              "background\n"
              "clock +60\n"
              "clock set 2026-03-01T12:00:00Z\n"
              "foreground\n"
              "host callCustomEvent \"an event\"\n"
              "save name string \"a b\"\n"
              "seed 9\n"
              "restart\n"
              "frames 1\n");
}

// ---------------------------------------------------------------- the start

TEST_F(Recording, WithoutASeedTheStartDrawsOneAndSeedsWithIt) {
    std::ostringstream out;
    SessionRecorder recorder(out);
    recorder.beforeLaunch();
    // Drawn before firstDrawOf reseeds the source. If the start wrote a seed but did not seed with
    // it, this draw would differ from the one compared below.
    const uint32_t drawn = engine::Random::next();
    const std::vector<std::string> all = lines(out.str());
    // Guards the indexing of the first two lines.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], "seed " + std::to_string(recorder.seed()));
    EXPECT_EQ(all[1], "clock set 2026-03-01T10:00:00Z");
    // The seed in the recording must be the one in effect, or a replay would draw other numbers
    // than the session did.
    EXPECT_EQ(drawn, firstDrawOf(recorder.seed()));
}

TEST_F(Recording, TheSavedKeysAreWrittenAsSavedLinesThatReadBackTheSameWords) {
    // Each text is one a careless writer would spoil: spaces split words, quotes and backslashes
    // need escaping, # starts a comment, and the others hold brackets, a tab or bytes outside
    // ASCII.
    const std::vector<std::string> texts = {
        "", "plain", "a b", "say \"hi\"", "back\\slash", "#tag", "x #y", "[1]", "¥1,400", "tab\there",
    };
    saveBeforeStart(dir_ / "data", [&](engine::Store& s) {
        for (size_t i = 0; i < texts.size(); ++i)
            s.setString("text" + std::to_string(i), texts[i]);
        // A script line ends at a newline and NaN has no number to write, so these two keys are
        // expected to be left out, while the keys around them are still written.
        s.setString("two lines", "first\nsecond");
        s.setDouble("broken", std::numeric_limits<double>::quiet_NaN());
        s.setData("bytes", {0x00, 0xff, 0x10});
        s.setBool("flag", true);
        s.setInt("count", -3);
    });
    engine::setDataDirectory((dir_ / "data").string());
    std::ostringstream out;
    SessionRecorder recorder(out);
    recorder.beforeLaunch();

    std::vector<Command> commands = parsed(out.str());
    // Finds a saved key by name and returns null if it was not written. The pointer leads into
    // commands, which must not change while it is in use.
    auto saved = [&](const std::string& key) -> const Command* {
        for (const Command& c : commands)
            if (c.kind == Command::Kind::Save && c.method == key) return &c;
        return nullptr;
    };
    for (const Command& c : commands)
        if (c.kind == Command::Kind::Save) {
            // Saved lines and the "save" lines of a running session share one kind; beforeStart
            // tells them apart. These values have to be in the store before the game first reads
            // it.
            EXPECT_TRUE(c.beforeStart) << c.source;
        }
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const Command* c = saved("text" + std::to_string(i));
        // Stops before the pointer is used when the key was not written.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->valueType, "string");
        EXPECT_EQ(c->args[0], texts[i]);
    }
    ASSERT_NE(saved("bytes"), nullptr);
    // Bytes are written as two lowercase hex digits each, zeros kept, so 0x00 0xff 0x10 gives
    // 00ff10.
    EXPECT_EQ(saved("bytes")->args[0], "00ff10");
    ASSERT_NE(saved("flag"), nullptr);
    EXPECT_EQ(saved("flag")->args[0], "true");
    ASSERT_NE(saved("count"), nullptr);
    EXPECT_EQ(saved("count")->args[0], "-3");
    // What a line cannot hold is left out, not written broken.
    EXPECT_EQ(saved("two lines"), nullptr);
    EXPECT_EQ(saved("broken"), nullptr);
}

// ---------------------------------------------------------------- whole sessions

// The built executable, in `dir`, with TZ=UTC; standard output and error land in out.txt / err.txt.
int runGlimmora(const fs::path& dir, const std::string& args) {
    // Changing into dir lets args use short relative paths. With TZ=UTC a script time that has no
    // zone means the same on every machine. The args stay unquoted so that the shell splits them
    // into separate flags.
    const std::string command = "cd '" + dir.string() + "' && TZ=UTC '" + GLIMMORA_BINARY +
                                "' --headless --lang en " + args + " > out.txt 2> err.txt";
    // system() returns a wait status, not an exit code. Anything but a normal exit of the shell
    // gives -1, which matches none of the codes the tests expect (0, 2 and 3).
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Recording, AScriptedSessionReplaysFromItsRecordingToTheSameState) {
    // Started from a saved game: a friend hired, and keys whose values need care on a script line.
    saveBeforeStart(dir_ / "data", [](engine::Store& s) {
        s.setString("ud_mv_user_party_lv", "1,5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
        s.setString("note", "say \"hi\" # not a comment");
        // Like the third below, 0.1f has no exact decimal form to lean on. The store is part of
        // the compared dump, so a value rounded on its way through the recording would show up
        // there.
        s.setFloat("ratio", 0.1f);
        s.setDouble("third", 1.0 / 3.0);
        s.setData("blob", {0xc1, 0x00, 0x7f});
    });
    engine::Store::destroyInstance();
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the program is run.
    std::ofstream(dir_ / "session.scn") << "seed 99\n"
                                           "clock set 2026-03-01T10:00:00Z\n"
                                           "frames 1\n"
                                           "tap 508 150\n"
                                           "frames 5\n"
                                           "tap 508 150\n"
                                           "touch down 508 150\n"
                                           "frames 2\n"
                                           "touch up 508 150\n"
                                           "touch down 132 150\n"
                                           "touch move 140 160\n"
                                           "touch up 140 160\n"
                                           "frames 10\n"
                                           "background\n"
                                           "wait 1.5\n"
                                           "clock +3600\n"
                                           "foreground\n"
                                           "frames 3\n"
                                           "host addGold 7\n"
                                           "expect $.manager.gold == 7\n"
                                           "dump middle.json\n"
                                           "save ud_mv_gold_count double 100\n"
                                           "restart\n"
                                           "frames 20\n"
                                           "tap 508 150\n"
                                           "clock set 2026-03-02T08:00:00\n"
                                           "frames 61\n"
                                           "dump original.json\n";
    // The folder "recorded" is not made by the test, so the program has to create it for the
    // recording.
    ASSERT_EQ(runGlimmora(dir_, "--data data --script session.scn --record recorded/session.scn"), 0)
        << testsupport::readWholeFile(dir_ / "err.txt");

    const std::string recording = testsupport::readWholeFile(dir_ / "recorded/session.scn");
    const std::vector<std::string> all = lines(recording);
    ASSERT_GE(all.size(), 3u) << recording;
    EXPECT_EQ(all[0], "seed 99");
    EXPECT_EQ(all[1], "clock set 2026-03-01T10:00:00Z");
    EXPECT_EQ(all.back(), "frames 61");
    // Matched with a newline on both sides, so only a whole line counts. "frames 90" is the "wait
    // 1.5" at 60 frames a second, standing alone between background and the clock jump. The last
    // time gains its Z because the script gave it without a zone, under TZ=UTC.
    for (const char* line :
         {"saved note string \"say \\\"hi\\\" # not a comment\"", "saved blob bytes c1007f", "#! --lang en",
          "tap 508 150", "touch move 140 160", "frames 90", "clock +3600", "host addGold 7",
          "save ud_mv_gold_count double 100", "restart", "clock set 2026-03-02T08:00:00Z"})
        EXPECT_NE(recording.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                                      << recording;
    for (const char* left : {"expect", "dump", "screenshot"})
        EXPECT_EQ(recording.find(left), std::string::npos) << left;

    // The replay starts on an empty data directory.
    fs::create_directories(dir_ / "fresh");
    // The recording leaves out the script's dumps, so one is added at the end to write the
    // replay's state at the same point as original.json.
    std::ofstream(dir_ / "replay.scn") << recording << "dump replayed.json\n";
    ASSERT_EQ(runGlimmora(dir_, "--data fresh --script replay.scn"), 0)
        << testsupport::readWholeFile(dir_ / "err.txt");
    const json original = json::parse(testsupport::readWholeFile(dir_ / "original.json"));
    const json replayed = json::parse(testsupport::readWholeFile(dir_ / "replayed.json"));
    // The script saved 100 over the 7 gold added earlier and then restarted. Checking it here
    // shows that the session got that far, since two runs that both failed early would also agree.
    EXPECT_EQ(original["manager"]["gold"], 100);
    EXPECT_EQ(original["store"]["note"], "say \"hi\" # not a comment");
    expectSameState(original, replayed);
}

TEST_F(Recording, AHarvestWithItsRandomDrawsReplaysToTheSameState) {
    // Past the opening story, on the harvest scene, with no seed of its own: the recording's seed
    // is the one the start drew. Vegetables, critical pulls, tap numbers and where the acorns
    // fall are all drawn from it; the dump is taken while coins are still out.
    std::string session =
        "saved ud_mv_tutorial_now_index string 0,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
        "frames 3\n";
    for (int round = 0; round < 6; ++round) {
        // Pulls 0, 3, 6, 9 and 12 are followed by a frame and the others are not, so up to three
        // taps fall between two frames. Their order has to survive the recording, as each may draw
        // random numbers.
        for (int pull = 0; pull < 14; ++pull)
            session += pull % 3 == 0 ? "tap 320 500\nframes 1\n" : "tap 320 500\n";
        session += "frames 2\nwait 0.8\ntap 320 170\nwait 1.5\n";  // the card of a new vegetable
        // One trip to the background in the third round adds time away, with a clock jump, to what
        // must be replayed.
        if (round == 2) session += "background\nwait 2\nclock +600\nforeground\nframes 30\n";
    }
    std::ofstream(dir_ / "session.scn") << session << "dump original.json\n";
    ASSERT_EQ(runGlimmora(dir_, "--data data --script session.scn --record session.rec.scn"), 0)
        << testsupport::readWholeFile(dir_ / "err.txt");

    const std::string recording = testsupport::readWholeFile(dir_ / "session.rec.scn");
    // rfind from position 0 can match only at the very start, so this asks whether the text begins
    // with a seed line, although the script had none.
    ASSERT_EQ(recording.rfind("seed ", 0), 0u) << recording;
    fs::create_directories(dir_ / "fresh");
    std::ofstream(dir_ / "replay.scn") << recording << "dump replayed.json\n";
    ASSERT_EQ(runGlimmora(dir_, "--data fresh --script replay.scn"), 0)
        << testsupport::readWholeFile(dir_ / "err.txt");
    const json original = json::parse(testsupport::readWholeFile(dir_ / "original.json"));
    const json replayed = json::parse(testsupport::readWholeFile(dir_ / "replayed.json"));
    // These three checks make sure the session really reached a later stage, earned coins and
    // still has some out. Without them the comparison could pass on a harvest where nothing
    // happened.
    EXPECT_GE(original["manager"]["stage"].get<int>(), 3);
    EXPECT_GT(original["manager"]["coin"].get<double>(), 0.0);
    EXPECT_FALSE(original["harvest"]["drops"]["coins"].empty());
    expectSameState(original, replayed);
}

TEST_F(Recording, ARecordingThatCannotBeWrittenStopsTheScriptBeforeItRuns) {
    // A plain file under the name of the wanted folder makes it impossible to create
    // occupied/session.scn, whatever rights the test runs with.
    std::ofstream(dir_ / "occupied") << "a file, not a folder";
    std::ofstream(dir_ / "session.scn") << "frames 1\ndump state.json\n";
    EXPECT_EQ(runGlimmora(dir_, "--data data --script session.scn --record occupied/session.scn"), 3);
    EXPECT_NE(
        testsupport::readWholeFile(dir_ / "err.txt").find("cannot write the recording occupied/session.scn"),
        std::string::npos);
    // The script's dump would have left this file, so its absence shows that no script line was
    // played.
    EXPECT_FALSE(fs::exists(dir_ / "state.json"));
}

TEST_F(Recording, ARecordingIsNeverWrittenOverTheScriptItRecords) {
    const std::string script = "frames 1\n";
    std::ofstream(dir_ / "session.scn") << script;
    // "./session.scn" names the script in another spelling, so comparing the two arguments as text
    // would not notice. The exit code is 2 here, against 3 for a recording that cannot be written.
    EXPECT_EQ(runGlimmora(dir_, "--data data --script session.scn --record ./session.scn"), 2);
    EXPECT_NE(testsupport::readWholeFile(dir_ / "err.txt").find("would overwrite the script"),
              std::string::npos);
    // Refusing is not enough: the script must not have been emptied by opening it for writing
    // first.
    EXPECT_EQ(testsupport::readWholeFile(dir_ / "session.scn"), script);
}

// Stands in for the desktop window: each poll hands out the window events queued so far. Touches
// are given at the design point, sent as the output pixel a window would see there.
class FakeWindow : public engine::Window {
  public:
    // Appends to out and empties the queue, so an event is delivered once, in the order it was
    // sent.
    void pollEvents(std::vector<engine::InputEvent>& out) override {
        out.insert(out.end(), queued.begin(), queued.end());
        queued.clear();
    }
    void send(engine::InputEvent::Type type, float x = 0.f, float y = 0.f) {
        engine::Renderer* renderer = engine::Director::getInstance().getRenderer();
        const engine::Vec2 design(x, y);
        // Without a renderer there is no scale to apply, and the design point goes out unchanged.
        queued.push_back({type, 0, {}, renderer ? renderer->designToPixel(design) : design});
    }
    std::vector<engine::InputEvent> queued;
};

std::shared_ptr<glimmora::Host> desktopHost(const fs::path& dir) {
    return testsupport::quietDesktopHost(dir);
}

TEST_F(Recording, AWindowSessionReplaysHeadlessToTheSameState) {
    using T = engine::InputEvent::Type;
    const fs::path original = dir_ / "original", replay = dir_ / "replay";
    fs::create_directories(original);
    fs::create_directories(replay);
    glimmora::RuntimeOptions options;
    options.noRender = true;
    options.lang = 1;

    std::ostringstream recording;
    json played;
    {
        // Set before beforeLaunch(), which writes the keys saved in the store and so needs the
        // session's own directory.
        engine::setDataDirectory(original.string());
        SessionRecorder recorder(recording);
        // Comes before startRuntime, so the seed is in place for the game's first draws and the
        // recorded start is the state before the game changes it.
        recorder.beforeLaunch();
        options.dataDir = original.string();
        ASSERT_TRUE(glimmora::startRuntime(options, desktopHost(original)));
        auto& director = engine::Director::getInstance();
        // The desktop's window, with its rule that a long loss of focus sends the game away.
        auto events = std::make_unique<FakeWindow>();
        // Taken before the unique_ptr is moved away. The object stays where it is, and the
        // reference holds for as long as desktopWindow, its new owner, lives.
        FakeWindow& window = *events;
        glimmora::UnfocusedBackgroundWindow desktopWindow(std::move(events));
        director.setWindow(&desktopWindow);

        // What the player does, by the loop's turn; the loop asks the system clock once a turn.
        int turn = 0;
        // Far from kStart on purpose: the game's clock is expected to follow the differences
        // between readings, not the value itself.
        double real = 2e9;
        glimmora::scenario::RecordedLoopOptions loop;
        loop.paced = false;
        // This callback is the whole timetable. It counts its own calls as turns, so a loop that
        // asked for the time twice in one turn would shift every event below.
        loop.realClock = [&] {
            ++turn;
            real += 1.0 / 60.0;
            if (turn == 5 || turn == 9) {  // clicks on the story's forward button
                window.send(T::TouchBegan, 508, 150);
                window.send(T::TouchEnded, 508, 150);
            }
            // Down, move and up fall in different turns, so they must stay three touch lines and
            // not shrink to a tap.
            if (turn == 12) window.send(T::TouchBegan, 508, 150);
            if (turn == 14) window.send(T::TouchMoved, 500, 152);
            if (turn == 15) window.send(T::TouchEnded, 500, 152);
            if (turn == 20) window.send(T::FocusLost);      // the game goes by itself 30 s later
            // Focus went at turn 20, and 30 s at 60 turns a second is 1800 turns, so the game
            // leaves around turn 1820. Coming back at 1900 leaves room for frames spent in the
            // background.
            if (turn == 1900) window.send(T::FocusGained);  // and comes back
            if (turn == 1950) real += 600;                  // the machine slept for ten minutes
            if (turn == 2000) {
                window.send(T::TouchBegan, 132, 150);
                // No TouchEnded is sent. The recording must end the press by itself with a touch
                // cancel, or the replay would keep a finger down.
                window.send(T::EnterBackground);  // minimised while pressing: the touch is cancelled
            }
            if (turn == 2100) window.send(T::EnterForeground);
            if (turn == 2150) window.send(T::Quit);
            return real;
        };
        EXPECT_EQ(glimmora::scenario::runRecordedMainLoop(recorder, loop), 0);
        // The dump reads the running game, so it has to come before the runtime is stopped.
        played = glimmora::scenario::buildDump();
        // desktopWindow is a local and the director outlives it, so the pointer is taken back
        // before the block ends.
        director.setWindow(nullptr);
        glimmora::stopRuntime();
    }
    const std::string text = recording.str();
    // Here only the start of a line is matched, because "touch cancel" is followed by its point.
    for (const char* line : {"tap 508 150", "touch move 500 152", "touch up 500 152", "background",
                             "foreground", "clock +600", "touch cancel"})
        EXPECT_NE(text.find(std::string("\n") + line), std::string::npos) << line << "\n" << text;
    // Quit comes at turn 2150. The 2149 turns before it give 2149 / 60 = 35 whole seconds, and the
    // sleep adds 600, so the clock stands at kStart + 635.
    EXPECT_EQ(played["runtime"]["clock"], kStart + 2149 / 60 + 600);

    glimmora::scenario::RunnerOptions runner;
    options.dataDir = replay.string();
    runner.runtime = options;
    runner.hostFactory = [replay] { return desktopHost(replay); };
    runner.scriptName = "recording";
    std::ostringstream out, err;
    glimmora::scenario::ScenarioRunner player(runner, out, err);
    ASSERT_EQ(player.runScript(text), 0) << err.str() << "\n" << text;
    // Taken while the replayed game is still up. The frame count is compared too, so the frames
    // spent in the background have to be replayed as well.
    expectSameState(played, glimmora::scenario::buildDump());
}

// The window's host as the player meets it: panels wait for their close button, and the player
// declines every purchase in the confirmation box.
class DecliningWindowHost : public glimmora::DesktopHost {
  public:
    using DesktopHost::DesktopHost;
    // Lets the test prove that the confirmation was reached. A click that went astray would also
    // leave the gold at 0.
    int asked = 0;

  protected:
    bool confirmPurchase(const glimmora::DesktopProduct&) override {
        ++asked;
        return false;
    }
};

TEST_F(Recording, AWindowSessionsAdPanelAndDeclinedPurchaseReplayHeadlessToTheSameEnd) {
    using T = engine::InputEvent::Type;
    const fs::path original = dir_ / "original", replay = dir_ / "replay";
    for (const fs::path& dir : {original, replay}) {
        fs::create_directories(dir);
        // Both directories get the same saved game, so the original and the replay start alike.
        saveBeforeStart(dir, [](engine::Store& store) {
            store.setString("ud_mv_tutorial_now_index", "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0");
            store.setString("ud_mv_lot_time", std::to_string(kStart));
        });
    }
    glimmora::RuntimeOptions options;
    options.noRender = true;
    options.lang = 1;

    std::ostringstream recording;
    json played;
    int asked = 0;
    {
        engine::setDataDirectory(original.string());
        SessionRecorder recorder(recording);
        recorder.beforeLaunch(1);
        glimmora::DesktopHostOptions hostOptions;
        hostOptions.dataDir = original.string();
        hostOptions.openUrls = false;
        hostOptions.interactive = true;
        // Comes before the host is built from the same options. This call is where the recorder
        // and the host's options meet, and the ad and purchase lines checked below depend on it.
        glimmora::scenario::recordWindowHost(recorder, hostOptions);
        auto host = std::make_shared<DecliningWindowHost>(hostOptions);
        options.dataDir = original.string();
        ASSERT_TRUE(glimmora::startRuntime(options, host));
        auto& director = engine::Director::getInstance();
        auto events = std::make_unique<FakeWindow>();
        FakeWindow& window = *events;
        glimmora::UnfocusedBackgroundWindow desktopWindow(std::move(events));
        director.setWindow(&desktopWindow);

        int turn = 0;
        double real = 2e9;
        auto click = [&window](float x, float y) {
            window.send(T::TouchBegan, x, y);
            window.send(T::TouchEnded, x, y);
        };
        glimmora::scenario::RecordedLoopOptions loop;
        loop.paced = false;
        loop.realClock = [&] {
            ++turn;
            real += 1.0 / 60.0;
            if (turn == 5) click(574, 156);    // the "Other" screen from the tab menu
            if (turn == 20) click(596, 1086);  // its close button: an interstitial stands in the way
            // Forty clicks, at turns 40 to 196, land while the panel is open. If the replay's
            // panel closed by itself, they would fall through to the field and the two states
            // would part.
            if (turn >= 40 && turn < 200 && turn % 4 == 0) click(320, 600);  // on the panel, not the field
            if (turn == 220) click(580, 950);                                // the panel's close button
            if (turn == 320) click(320, 156);                                // the seed menu
            if (turn == 330) click(360, 283);                                // its store
            if (turn == 360) click(445, 578);                                // a product; the player says no
            if (turn == 400) window.send(T::Quit);
            return real;
        };
        EXPECT_EQ(glimmora::scenario::runRecordedMainLoop(recorder, loop), 0);
        played = glimmora::scenario::buildDump();
        // Copied out because the host pointer ends with this block.
        asked = host->asked;
        director.setWindow(nullptr);
        glimmora::stopRuntime();
    }
    ASSERT_EQ(asked, 1) << "the store was reached and a purchase asked for";
    const std::string text = recording.str();
    EXPECT_NE(text.find("#!env GLIMMORA_AD_CLOSE=tap\n"), std::string::npos) << text;
    EXPECT_NE(text.find("#!env GLIMMORA_PURCHASE_ANSWERS=decline\n"), std::string::npos) << text;
    EXPECT_EQ(played["manager"]["gold"], 0);

    // The replay's host is made the way `glimmora --script` makes it: from the environment the
    // recording's lines set.
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    // The lines are gathered from the whole recording before anything is played: the player's
    // answer is known only late in the session, but the host needs it when it is made.
    for (const auto& [name, value] : glimmora::scenario::environmentLines(text)) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied into a string, since setenv may invalidate the pointer from
        // getenv. nullopt stands for a variable that was not set, which is different from one set
        // to an empty text.
        before.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    // Read while the recording's values are set. The options keep what they need, so the
    // environment can be put back at once.
    glimmora::DesktopHostOptions replayOptions = glimmora::DesktopHostOptions::fromEnvironment();
    // Undone backwards in case a name occurs twice. For an unset X set to a and then b, the list
    // holds (X, unset), (X, a); going backwards sets a and then unsets X, while going forwards
    // would leave a behind.
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
    EXPECT_TRUE(replayOptions.adPanelsWait);
    // One answer, a no, for the one purchase that was asked for.
    ASSERT_EQ(replayOptions.purchaseAnswers, std::vector<bool>{false});
    replayOptions.dataDir = replay.string();
    replayOptions.openUrls = false;

    glimmora::scenario::RunnerOptions runner;
    options.dataDir = replay.string();
    runner.runtime = options;
    // A plain DesktopHost, not the declining one: the refusal now has to come from the recorded
    // answer in its options.
    runner.hostFactory = [replayOptions] { return std::make_shared<glimmora::DesktopHost>(replayOptions); };
    runner.scriptName = "recording";
    std::ostringstream out, err;
    glimmora::scenario::ScenarioRunner player(runner, out, err);
    ASSERT_EQ(player.runScript(text), 0) << err.str() << "\n" << text;
    expectSameState(played, glimmora::scenario::buildDump());
}

}  // namespace
