/*
 * Plays a parsed script against the game living in this process and turns the outcome into an exit
 * code and a paragraph of text. runScript parses the whole text, carries out the leading set-up
 * lines, launches the game if it is not running, then hands commands to execute until one returns
 * something other than kExitOk. Game time passes through stepFrames, which moves the game and the
 * held wall clock together. The counters in Stats are filled along the way and read by summary,
 * while extras_ carries host answers, ad requests and restart findings into the next dump or
 * expect.
 */
#include "app/ScenarioRunner.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "Classes/boot/MVNativeBridge.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/shell/Host.h"
#include "app/SavedValueJson.h"
#include "app/ScenarioText.h"
#include "app/SessionRecorder.h"
#include "engine/assets/BackgroundWorker.h"
#include "engine/base/DataDir.h"
#include "engine/director/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace glimmora::scenario {

namespace {
// AddressSanitizer keeps freed memory in quarantine and grows its shadow as it goes, so resident
// memory says nothing about leaks there (LeakSanitizer watches those); nodes are still checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeasured = false;
#else
constexpr bool kMemoryIsMeasured = true;
#endif
}  // namespace

struct ScenarioRunner::Stats {
    int64_t frames = 0;
    int taps = 0;
    int touches = 0;
    int trips = 0;
    int restarts = 0;
    int hostCalls = 0;
    int expects = 0;
    int clockMoves = 0;
    std::vector<std::string> screenshots;
    std::vector<std::string> dumps;
    struct Checkpoint {
        // An rssKiB of -1 means the memory could not be read, and runCheckpoint then leaves the
        // memory test out.
        int64_t frames = 0, nodes = 0, rssKiB = -1;
        double coin = 0, gold = 0;
    };
    std::vector<Checkpoint> checkpoints;
    int restartsLosingState = 0;  // restarts whose file did not hold what the killed game held
    double coinAtStart = 0, goldAtStart = 0;
    unsigned stageAtStart = 0;
    unsigned furthestStage = 0;  // a demo may go back to a fresh save before it ends
    bool started = false;
    bool finished = false;
    int exitCode = 0;
    std::string failure;
};

ScenarioRunner::ScenarioRunner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), stats_(std::make_unique<Stats>()) {
    // The listener holds a pointer to this runner and stays registered after the constructor, so
    // the destructor has to remove it; otherwise a later ad request would write into a destroyed
    // extras_.
    MVAdFunc::setRequestListener(
        [this](const std::string& operation) { extras_.adRequests.push_back(operation); });
}

ScenarioRunner::~ScenarioRunner() {
    MVAdFunc::setRequestListener(nullptr);
}

std::string ScenarioRunner::where(const Command& c) const {
    return options_.scriptName + ":" + std::to_string(c.line);
}

// Starts the game, at first and again after a restart, with a new host or with none when there is
// no factory. The last host answer and the restart check stay in extras_, so an expect after the
// restart can still read them.
bool ScenarioRunner::launch() {
    // The dump lists what the ad manager was asked since this launch, as a new process would.
    extras_.adRequests.clear();
    std::shared_ptr<Host> host = options_.hostFactory ? options_.hostFactory() : nullptr;
    return startRuntime(options_.runtime, std::move(host));
}

// Runs n frames one at a time, and none for 0. Background work and downloads are settled before
// the game steps; settling them afterwards would let a result land on a different frame from one
// run to the next.
void ScenarioRunner::stepFrames(int64_t n) {
    const float dt = static_cast<float>(1.0 / kFramesPerSecond);
    for (int64_t i = 0; i < n; ++i) {
        // Picture loads and other file work started so far finish before the frame, so their
        // results arrive at the same frame on every run, however busy the machine is.
        engine::BackgroundWorker::getInstance().waitIdle();
        // Likewise downloads: an answer in flight is in before the frame (a transfer gives up by
        // itself after its own time limit, so this never waits longer than that).
        engine::HttpClient& http = engine::HttpClient::getInstance();
        // The extra second lets a transfer reach its own limit first. Running out of time is only
        // reported on err_: the frame is still played and the script goes on.
        if (!http.waitForTransfers(http.getTotalTimeout() + 1.0))
            err_ << options_.scriptName << ": a download is still in flight after its time limit\n";
        stepFrame(dt);
        if (runtimeStarted())
            stats_->furthestStage =
                std::max(stats_->furthestStage, unsigned(MVGameManager::getInstance()->stage));
        // The wall clock is held still by the runner and moves with the frames, a second per 60.
        wallRemainder_ += 1.0 / kFramesPerSecond;
        // Sixty additions of 1/60 may end a hair under 1.0, so the test allows 1e-9; without it
        // the second could tick one frame late. What is left over is kept: after 90 frames the
        // clock has moved one second and wallRemainder_ is about 0.5.
        if (wallRemainder_ >= 1.0 - 1e-9) {
            engine::Clock::advance(1);
            wallRemainder_ -= 1.0;
        }
    }
    stats_->frames += n;
}

// Builds one touch event and dispatches it at once, without stepping a frame. Phases other than
// down, move and cancel count as an end, so the spelling must be checked earlier, as parseTouch
// does.
void ScenarioRunner::sendTouch(const std::string& phase, float x, float y) {
    engine::InputEvent e;
    e.type = phase == "down"     ? engine::InputEvent::Type::TouchBegan
             : phase == "move"   ? engine::InputEvent::Type::TouchMoved
             : phase == "cancel" ? engine::InputEvent::Type::TouchCancelled
                                 : engine::InputEvent::Type::TouchEnded;
    e.touchId = 0;
    e.designPoint = engine::Vec2(x, y);
    engine::Director::getInstance().dispatchInputEvent(e);
}

// The previous answer is wiped first, so after a method with no result the dump shows null and not
// an older answer. A name without a branch here does nothing and still returns kExitOk, so a
// method added to kHostMethods needs one.
int ScenarioRunner::runHost(const Command& c) {
    ++stats_->hostCalls;
    extras_.lastHostResult = nullptr;
    if (c.method == "setLang") {
        // The parser let through one number within the 32-bit range, so stoi has a whole number to
        // read and does not throw.
        bridge::setLang(std::stoi(c.args[0]));
    } else if (c.method == "addGold") {
        bridge::addGold(std::stoi(c.args[0]));
    } else if (c.method == "onIapCallback") {
        bridge::onIapCallback(splitList(c.args[0]), splitList(c.args[1]));
    } else if (c.method == "callCustomEvent") {
        bridge::callCustomEvent(c.args[0]);
    } else if (c.method == "getSkillOkTime") {
        extras_.lastHostResult = bridge::getSkillOkTime();
    } else if (c.method == "getCanOpenPartyTime") {
        extras_.lastHostResult = bridge::getCanOpenPartyTime();
    } else if (c.method == "isAllPartyOpened") {
        extras_.lastHostResult = bridge::isAllPartyOpened();
    }
    if (!extras_.lastHostResult.is_null())
        out_ << c.method << " -> " << jsonText(extras_.lastHostResult) << "\n";
    return kExitOk;
}

namespace {

// Where `taps` lands: the harvest area, clear of the HUD's touch-blocking band above it and of the
// tab menu and skill buttons below, so random taps harvest and never spend.
constexpr int kTapLeft = 20, kTapRight = 620;
// Both ends are included, which makes 601 possible values of x and 531 of y.
constexpr int kTapBottom = 470, kTapTop = 1000;

std::string numberText(double v) {
    return shortestNumberText(v);
}

}  // namespace

// Plays each tap as a down, an up and one frame, and reports it to the recorder as plain Tap and
// Frames commands carrying the point drawn. A negative seed lets tapRandom_ run on, so a second
// taps command continues the sequence of the first.
int ScenarioRunner::runTaps(const Command& c) {
    if (c.seed >= 0) tapRandom_.seed(static_cast<uint32_t>(c.seed));
    for (int64_t i = 0; i < c.count; ++i) {
        // Plain modulo keeps the positions the same on every standard library.
        Command tap;
        tap.kind = Command::Kind::Tap;
        // A draw of 1000 gives 1000 % 601 = 399 and so x = 419. x is drawn before y; swapping the
        // two would change the positions that belong to a seed.
        tap.x = static_cast<float>(kTapLeft + static_cast<int>(tapRandom_() % (kTapRight - kTapLeft + 1)));
        tap.y = static_cast<float>(kTapBottom + static_cast<int>(tapRandom_() % (kTapTop - kTapBottom + 1)));
        Command frame;
        frame.kind = Command::Kind::Frames;
        frame.count = 1;
        if (options_.recorder) options_.recorder->onCommand(tap);
        sendTouch("down", tap.x, tap.y);
        sendTouch("up", tap.x, tap.y);
        ++stats_->taps;
        if (options_.recorder) options_.recorder->onCommand(frame);
        stepFrames(1);
    }
    return kExitOk;
}

// Compares the present state with two earlier ones: coin and gold with the checkpoint just before,
// nodes and memory with the very first, so that a slow leak adds up and cannot hide in small
// steps. The first checkpoint has nothing to compare with and passes.
int ScenarioRunner::runCheckpoint(const Command& c) {
    MVGameManager* m = MVGameManager::getInstance();
    Stats::Checkpoint now;
    now.frames = stats_->frames;
    now.nodes = runningSceneNodeCount();
    now.rssKiB = residentKiB();
    now.coin = m->coin;
    now.gold = m->gold;
    auto& list = stats_->checkpoints;
    out_ << "checkpoint " << list.size() << ": frames=" << now.frames << " nodes=" << now.nodes
         << " rssKiB=" << now.rssKiB << " coin=" << numberText(now.coin) << " gold=" << numberText(now.gold)
         << " restarts=" << stats_->restarts << "\n"
         << std::flush;  // a long soak shows its progress as it goes
    std::string fault;
    if (!list.empty()) {
        const Stats::Checkpoint& last = list.back();
        if (now.coin < last.coin)
            fault = "acorns fell from " + numberText(last.coin) + " to " + numberText(now.coin);
        else if (now.gold < last.gold)
            fault = "golden seeds fell from " + numberText(last.gold) + " to " + numberText(now.gold);
    }
    // A count of -1, from a checkpoint line without numbers, turns the growth tests off. With 100
    // nodes at the first checkpoint and a slack of 20 on this line, 120 nodes pass and 121 fail.
    if (fault.empty() && c.count >= 0 && !list.empty()) {
        const Stats::Checkpoint& first = list.front();
        if (now.nodes > first.nodes + c.count)
            fault = "the scene grew from " + std::to_string(first.nodes) + " to " +
                    std::to_string(now.nodes) + " nodes (" + std::to_string(c.count) +
                    " allowed above the first checkpoint)";
        else if (kMemoryIsMeasured && now.rssKiB >= 0 && first.rssKiB >= 0 &&
                 now.rssKiB > first.rssKiB + c.memorySlackKiB)
            fault = "resident memory grew from " + std::to_string(first.rssKiB) + " KiB to " +
                    std::to_string(now.rssKiB) + " KiB (" + std::to_string(c.memorySlackKiB) +
                    " KiB allowed above the first checkpoint)";
    }
    // Added even when a fault was found, so summary counts the failed checkpoint and shows its
    // nodes and memory.
    list.push_back(now);
    if (fault.empty()) return kExitOk;
    err_ << where(c) << ": checkpoint failed: " << fault << "\n";
    stats_->failure = "checkpoint at line " + std::to_string(c.line) + " failed";
    return kExitExpectFailed;
}

// A kill loses whatever was not flushed: the file must hold exactly what the game held.
void ScenarioRunner::restartChecked() {
    // The contents and the path are taken while the game is still up, because stopRuntime ends the
    // game whose store is asked here.
    const json held = storeContents(engine::Store::getInstance());
    const std::string path = engine::Store::getInstance().path();
    stopRuntime();
    json found;
    {
        // A second Store is opened on the file itself, to see what a new process would read. The
        // inner block closes it before the game is launched again.
        engine::Store file(path);
        found = storeContents(file);
    }
    // The first pass finds keys missing or changed in the file, the second those that exist only
    // there. With a=1, b=2 held and a=1, c=3 found, differences becomes [b, c] while keys is 2,
    // the number held.
    json differences = json::array();
    for (const auto& [key, value] : held.items())
        if (!found.contains(key) || found[key] != value) differences.push_back(key);
    for (const auto& [key, value] : found.items())
        if (!held.contains(key)) differences.push_back(key);
    extras_.restartCheck = {
        {"storeKept", differences.empty()}, {"keys", held.size()}, {"differences", differences}};
    // A difference does not fail the restart: it is kept for the dump, where an expect can test
    // it, and counted for summary.
    if (!differences.empty()) {
        ++stats_->restartsLosingState;
        out_ << "restart " << stats_->restarts + 1
             << ": the saved file differs from the killed game's store in " << jsonText(differences) << "\n";
    }
}

// Carries out one command and returns its exit code. Arguments, ranges and phases were checked by
// the parser and are used here without a second look, so a Command built by hand must keep the
// same limits.
int ScenarioRunner::execute(const Command& c) {
    using K = Command::Kind;
    switch (c.kind) {
        case K::Frames:
        case K::Wait:
            stepFrames(c.count);
            return kExitOk;
        case K::Tap:
            sendTouch("down", c.x, c.y);
            sendTouch("up", c.x, c.y);
            ++stats_->taps;
            return kExitOk;
        case K::Touch:
            sendTouch(c.phase, c.x, c.y);
            ++stats_->touches;
            return kExitOk;
        case K::Background:
            enterBackground();
            ++stats_->trips;
            return kExitOk;
        case K::Foreground:
            enterForeground();
            return kExitOk;
        case K::ClockAdvance:
            engine::Clock::advance(c.count);
            ++stats_->clockMoves;
            return kExitOk;
        case K::ClockSet:
            engine::Clock::setNow(c.count);
            // A set time begins a fresh second: the next tick comes a full 60 frames later. An
            // advance leaves the fraction alone.
            wallRemainder_ = 0.0;
            ++stats_->clockMoves;
            return kExitOk;
        case K::Seed:
            engine::Random::seed(static_cast<uint32_t>(c.count));
            return kExitOk;
        case K::Host:
            return runHost(c);
        case K::Screenshot: {
            engine::Renderer* renderer = engine::Director::getInstance().getRenderer();
            std::error_code ec;
            fs::path file(c.path);
            if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
            if (renderer == nullptr || !renderer->saveScreenshot(c.path)) {
                err_ << where(c) << ": screenshot " << c.path
                     << " could not be written (no frame drawn yet, or no renderer output)\n";
                return kExitCommandFailed;
            }
            stats_->screenshots.push_back(c.path);
            return kExitOk;
        }
        case K::Dump: {
            const std::string text = jsonText(buildDump(extras_), 2) + "\n";
            if (c.path == "-") {
                out_ << text;
            } else {
                std::error_code ec;
                fs::path file(c.path);
                if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
                std::ofstream f(c.path, std::ios::binary);
                f << text;
                if (!f) {
                    err_ << where(c) << ": dump " << c.path << " could not be written\n";
                    return kExitCommandFailed;
                }
            }
            stats_->dumps.push_back(c.path);
            return kExitOk;
        }
        case K::Expect: {
            // The dump is built afresh for every expect, so it shows the state left by the command
            // just before.
            const json dump = buildDump(extras_);
            std::optional<json> actual = evalPath(dump, c.jsonPath);
            ++stats_->expects;
            if (compareValues(actual, c.op, c.expected)) return kExitOk;
            err_ << where(c) << ": expect failed: " << c.source << "\n"
                 << "  path:     " << c.jsonPath.text << "\n"
                 << "  actual:   " << (actual ? jsonText(*actual) : std::string("(missing)")) << "\n"
                 << "  expected: " << compareOpText(c.op) << " " << jsonText(c.expected) << "\n";
            stats_->failure = "expect at line " + std::to_string(c.line) + " failed";
            return kExitExpectFailed;
        }
        case K::Save: {
            engine::Store& store = engine::Store::getInstance();
            // For a save line, method holds the key and args[0] the value as text. parseSaveValue
            // has tested it against valueType, which is why the result of hexToBytes is
            // dereferenced without a test.
            const std::string& v = c.args[0];
            if (c.valueType == "bool")
                store.setBool(c.method, v == "true");
            else if (c.valueType == "int")
                store.setInt(c.method, std::stoi(v));
            else if (c.valueType == "float")
                store.setFloat(c.method, static_cast<float>(std::stod(v)));
            else if (c.valueType == "double")
                store.setDouble(c.method, std::stod(v));
            else if (c.valueType == "bytes")
                store.setData(c.method, *hexToBytes(v));
            else
                store.setString(c.method, v);
            // Flushed at once, so the value is in the file before a kill and, for a saved line,
            // before the game is launched.
            if (!store.flush()) {
                err_ << where(c) << ": the store could not be written\n";
                return kExitCommandFailed;
            }
            return kExitOk;
        }
        case K::Taps:
            return runTaps(c);
        case K::Checkpoint:
            return runCheckpoint(c);
        case K::Quit:
            // The player quits (window closed, Ctrl-C, SIGTERM): the game leaves as it does for the
            // background, then the process ends and the game is launched again.
            enterBackground();
            [[fallthrough]];
        case K::Restart:
            restartChecked();
            // Quit falls through to here, so it counts as a restart but not as a trip to the
            // background.
            ++stats_->restarts;
            if (!launch()) {
                err_ << where(c) << ": the game could not be started again\n";
                return kExitCommandFailed;
            }
            return kExitOk;
    }
    return kExitOk;
}

int ScenarioRunner::runScript(const std::string& text) {
    std::vector<Command> commands;
    ParseError error;
    // The whole script is parsed before anything is played, so a typo in the last line is found
    // without running a single frame.
    if (!parseScript(text, commands, error)) {
        err_ << options_.scriptName << ":" << error.line << ": " << error.reason << "\n";
        stats_->exitCode = kExitMalformed;
        stats_->failure = "line " + std::to_string(error.line) + " is malformed";
        return kExitMalformed;
    }
    // Scripts own the wall clock: it stands still unless frames pass or a `clock` line moves it.
    if (!engine::Clock::isFixed()) engine::Clock::setNow(engine::Clock::now());
    wallRemainder_ = 0.0;
    // The seed, clock and saved lines a script begins with set up the start: the game launches after them.
    size_t first = 0;
    // With a game already running, first stays 0 and the set-up lines are played in the main loop.
    // Otherwise seed, saved, frames leaves first at 2, and the launch comes before the frames
    // line.
    if (!runtimeStarted()) {
        // The data folder has to be set before the loop, since a saved line opens the store and
        // writes it to disk.
        if (!options_.runtime.dataDir.empty()) engine::setDataDirectory(options_.runtime.dataDir);
        for (; first < commands.size() && isStartLine(commands[first]); ++first) {
            if (options_.recorder) options_.recorder->onCommand(commands[first]);
            if (int rc = execute(commands[first]); rc != kExitOk) {
                stats_->exitCode = rc;
                stats_->failure = "line " + std::to_string(commands[first].line) + " failed";
                return rc;
            }
        }
    }
    if (options_.recorder) options_.recorder->beforeLaunch(options_.runtime.lang);
    if (!runtimeStarted() && !launch()) {
        err_ << options_.scriptName << ": the game could not be started\n";
        stats_->exitCode = kExitCommandFailed;
        stats_->failure = "the game could not be started";
        return kExitCommandFailed;
    }
    stats_->started = true;
    // The starting figures are read after the launch, so what the saved lines put in place belongs
    // to the start and is not counted as progress.
    MVGameManager* m = MVGameManager::getInstance();
    stats_->coinAtStart = m->coin;
    stats_->goldAtStart = m->gold;
    stats_->stageAtStart = m->stage;
    stats_->furthestStage = m->stage;
    for (size_t i = first; i < commands.size(); ++i) {
        const Command& c = commands[i];
        if (options_.recorder) options_.recorder->onCommand(c);
        int rc = execute(c);
        if (rc != kExitOk) {
            stats_->exitCode = rc;
            if (stats_->failure.empty()) stats_->failure = "line " + std::to_string(c.line) + " failed";
            return rc;
        }
    }
    stats_->finished = true;
    return kExitOk;
}

// Puts the account together from the counters and the live manager. The acorn, stage and scene
// sentences need the runtime, so call it before stopRuntime; afterwards they are left out.
std::string ScenarioRunner::summary() const {
    const Stats& s = *stats_;
    std::ostringstream text;
    text << "Played " << options_.scriptName << ": ";
    if (!s.started) {
        text << "nothing ran (" << s.failure << ").";
        return text.str();
    }
    text << s.frames << " frames (" << std::fixed << std::setprecision(1) << s.frames / kFramesPerSecond
         << " s of game time)";
    text << ", " << s.taps << (s.taps == 1 ? " tap" : " taps");
    if (s.touches > 0) text << ", " << s.touches << " touch events";
    if (s.trips > 0) text << ", " << s.trips << (s.trips == 1 ? " trip" : " trips") << " to the background";
    if (s.restarts > 0) text << ", " << s.restarts << (s.restarts == 1 ? " restart" : " restarts");
    if (s.hostCalls > 0) text << ", " << s.hostCalls << " host calls";
    text << ". ";
    if (runtimeStarted()) {
        MVGameManager* m = MVGameManager::getInstance();
        // The stage is compared with furthestStage once more, because a host call or a restart
        // after the last frame may have changed it. Fields are 40 stages wide by whole division:
        // stage 39 gives 39 / 40 + 1 = 1, stage 40 gives 2 and stage 85 gives 3.
        text << std::setprecision(0) << "Acorns went from " << s.coinAtStart << " to " << m->coin
             << ", golden seeds from " << s.goldAtStart << " to " << m->gold << ", the stage from "
             << s.stageAtStart << " to " << m->stage << "; the furthest stage reached was "
             << std::max(s.furthestStage, unsigned(m->stage)) << " (field "
             << std::max(s.furthestStage, unsigned(m->stage)) / 40 + 1 << "). ";
        std::string stack;
        for (const auto& held : engine::Director::getInstance().getSceneStack()) {
            const engine::Scene* scene = held.get();  // typeid of a plain pointer: no call inside it
            if (!stack.empty()) stack += " > ";
            stack += scene->getName().empty() ? demangledClass(typeid(*scene)) : scene->getName();
        }
        text << "Scene stack at the end: " << (stack.empty() ? "(none)" : stack) << ". ";
    }
    if (!s.screenshots.empty()) {
        text << s.screenshots.size() << (s.screenshots.size() == 1 ? " screenshot" : " screenshots")
             << " written (";
        for (size_t i = 0; i < s.screenshots.size(); ++i)
            text << (i ? ", " : "") << s.screenshots[i];
        text << "). ";
    }
    if (s.expects > 0) text << s.expects << " expectations checked. ";
    if (!s.checkpoints.empty()) {
        const auto& first = s.checkpoints.front();
        const auto& last = s.checkpoints.back();
        text << s.checkpoints.size() << (s.checkpoints.size() == 1 ? " checkpoint" : " checkpoints")
             << ": nodes " << first.nodes << " to " << last.nodes << ", resident memory " << first.rssKiB
             << " to " << last.rssKiB << " KiB. ";
    }
    if (s.restarts > 0)
        text << (s.restartsLosingState == 0 ? std::string("Every restart found the store of the last flush. ")
                                            : std::to_string(s.restartsLosingState) +
                                                  " restarts found the saved file behind the game. ");
    text << (s.finished ? "Finished." : "Stopped early: " + s.failure + ".");
    return text.str();
}

}  // namespace glimmora::scenario
