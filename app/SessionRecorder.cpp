#include "app/SessionRecorder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#include "app/SavedValueJson.h"
#include "app/ScenarioRunner.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"
#include "host/desktop/DesktopHost.h"

namespace fs = std::filesystem;

namespace glimmora::scenario {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Nine significant digits bring a float back exactly, seventeen a double.
std::string floatText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

std::string doubleText(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::string utcText(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (gmtime_r(&tt, &tm) == nullptr) return "1970-01-01T00:00:00Z";
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// One word of a script line: quoted when it is empty or holds what the line reader would split,
// unescape, or take for a comment or a path bracket.
std::string scriptWord(const std::string& s) {
    if (!s.empty() && s.find_first_of(" \t\r\"\\#[]") == std::string::npos) return s;
    std::string quoted = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

SessionRecorder::SessionRecorder(std::ostream& out) : out_(out) {}

SessionRecorder::SessionRecorder(std::unique_ptr<std::ostream> owned)
    : owned_(std::move(owned)), out_(*owned_) {}

SessionRecorder::~SessionRecorder() {
    finish();
}

std::unique_ptr<SessionRecorder> SessionRecorder::open(const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::path file(path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    auto stream = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*stream) {
        error = "cannot write the recording " + path;
        return nullptr;
    }
    return std::unique_ptr<SessionRecorder>(new SessionRecorder(std::move(stream)));
}

void SessionRecorder::writeLine(const std::string& line) {
    if (!ok_) return;
    // Flushed line by line: a session that crashes still leaves a script up to its last event.
    out_ << line << '\n' << std::flush;
    if (!out_) {
        engine::logError("recording: a line could not be written; the rest of the session is not recorded");
        ok_ = false;
    }
}

void SessionRecorder::flushPending() {
    if (pendingDown_) {
        writeLine("touch down " + floatText(pendingDown_->x) + " " + floatText(pendingDown_->y));
        pendingDown_.reset();
    }
    if (pendingFrames_ > 0) {
        writeLine("frames " + std::to_string(pendingFrames_));
        pendingFrames_ = 0;
    }
}

void SessionRecorder::event(const std::string& line) {
    if (!begun_) beforeLaunch();
    flushPending();
    writeLine(line);
}

void SessionRecorder::onHostSetting(const std::string& name, const std::string& value) {
    writeLine("#!env " + name + "=" + value);
}

void SessionRecorder::onPurchaseAnswer(bool bought) {
    // The whole list each time: the last line wins, and a session cut short keeps its answers.
    purchaseAnswers_ += std::string(purchaseAnswers_.empty() ? "" : ",") + (bought ? "buy" : "decline");
    onHostSetting("GLIMMORA_PURCHASE_ANSWERS", purchaseAnswers_);
}

void recordWindowHost(SessionRecorder& recorder, DesktopHostOptions& options) {
    recorder.onHostSetting("GLIMMORA_AD_CLOSE", "tap");
    recorder.onHostSetting("GLIMMORA_VIDEO_ADS", options.videoAdsReady ? "1" : "0");
    options.onPurchaseAnswered = [&recorder](bool bought) { recorder.onPurchaseAnswer(bought); };
}

void SessionRecorder::beforeLaunch(int lang) {
    if (begun_) return;
    begun_ = true;
    if (!engine::Clock::isFixed()) engine::Clock::setNow(engine::Clock::now());
    if (!seed_) seed_ = std::random_device{}();
    engine::Random::seed(*seed_);
    writeLine("seed " + std::to_string(*seed_));
    writeLine("clock set " + utcText(engine::Clock::now()));
    writeLine("# A recorded session: glimmora --headless --script FILE plays it on an empty data directory.");
    // The language is the host's to announce at launch: the replay needs the same one.
    if (lang >= 0) writeLine(std::string("#! --lang ") + (lang == 0 ? "ja" : lang == 1 ? "en" : "zh"));
    writeStore();
}

void SessionRecorder::writeStore() {
    engine::Store& store = engine::Store::getInstance();
    for (const std::string& key : store.keys()) {
        const auto type = store.typeOf(key);
        if (!type) continue;
        std::string value;
        switch (*type) {
            case engine::StoreType::Bool:
                value = store.getBool(key) ? "true" : "false";
                break;
            case engine::StoreType::Int:
                value = std::to_string(store.getInt(key));
                break;
            case engine::StoreType::Float:
                value = floatText(store.getFloat(key));
                break;
            case engine::StoreType::Double:
                value = doubleText(store.getDouble(key));
                break;
            case engine::StoreType::String:
                value = scriptWord(store.getString(key));
                break;
            case engine::StoreType::Bytes:
                value = bytesToHex(store.getData(key));
                break;
        }
        const bool finite = (*type != engine::StoreType::Float || std::isfinite(store.getFloat(key))) &&
                            (*type != engine::StoreType::Double || std::isfinite(store.getDouble(key)));
        // A script line cannot hold a line break, nor a save line a number that is not one.
        if (!finite || key.find('\n') != std::string::npos || value.find('\n') != std::string::npos) {
            engine::logWarn(
                "recording: saved key %s cannot be written as a script line; the replay starts without it",
                key.c_str());
            continue;
        }
        writeLine("saved " + scriptWord(key) + " " + engine::storeTypeName(*type) + " " + value);
    }
}

void SessionRecorder::onFrame(int64_t count) {
    if (count <= 0) return;
    if (!begun_) beforeLaunch();
    if (pendingDown_) flushPending();
    pendingFrames_ += count;
    if (pendingFrames_ >= kFramesPerLine) flushPending();
}

void SessionRecorder::onTouch(const std::string& phase, float x, float y) {
    if (phase == "up" && pendingDown_ && pendingDown_->x == x && pendingDown_->y == y) {
        pendingDown_.reset();
        writeLine("tap " + floatText(x) + " " + floatText(y));
        return;
    }
    if (phase == "down") {
        if (!begun_) beforeLaunch();
        flushPending();
        pendingDown_ = Down{x, y};
        return;
    }
    event("touch " + phase + " " + floatText(x) + " " + floatText(y));
}

void SessionRecorder::onBackground() {
    event("background");
}

void SessionRecorder::onForeground() {
    event("foreground");
}

void SessionRecorder::onClockJump(int64_t seconds) {
    if (seconds == 0) return;
    event(seconds > 0 ? "clock +" + std::to_string(seconds) : "clock " + std::to_string(seconds));
}

void SessionRecorder::onCommand(const Command& c) {
    using K = Command::Kind;
    if (!begun_) {
        // The lines before the start are summed up by the start itself: its seed, time and store.
        if (c.kind == K::Seed) seed_ = static_cast<uint32_t>(c.count);
        if (c.kind == K::Seed || c.kind == K::ClockSet || c.kind == K::ClockAdvance ||
            (c.kind == K::Save && c.beforeStart))
            return;
    }
    switch (c.kind) {
        case K::Frames:
        case K::Wait:
            onFrame(c.count);
            break;
        case K::Tap:
            onTouch("down", c.x, c.y);
            onTouch("up", c.x, c.y);
            break;
        case K::Touch:
            onTouch(c.phase, c.x, c.y);
            break;
        case K::Background:
            onBackground();
            break;
        case K::Foreground:
            onForeground();
            break;
        case K::ClockAdvance:
            onClockJump(c.count);
            break;
        case K::ClockSet:
            event("clock set " + utcText(c.count));
            break;
        case K::Seed:
            event("seed " + std::to_string(c.count));
            break;
        case K::Host:
        case K::Save:
            event(c.source);
            break;
        case K::Restart:
            event("restart");
            break;
        case K::Quit:
            event("quit");
            break;
        case K::Screenshot:
        case K::Dump:
        case K::Expect:
        case K::Checkpoint:
        // The runner hands over each of its taps and frames as a tap and a frame of their own.
        case K::Taps:
            break;
    }
}

void SessionRecorder::finish() {
    if (finished_) return;
    finished_ = true;
    if (!begun_) beforeLaunch();
    flushPending();
}

int runRecordedMainLoop(SessionRecorder& recorder, const RecordedLoopOptions& options) {
    auto& director = engine::Director::getInstance();
    auto& app = engine::Application::getInstance();
    const std::function<double()> realClock = options.realClock ? options.realClock : [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };

    using T = engine::InputEvent::Type;
    bool background = app.isInBackground();
    std::optional<engine::Vec2> held;  // where the touch that is down now is
    // Trips are written when the application's state changes, whatever caused it: the window's
    // events, or an unfocused window counting as gone.
    auto noteBackground = [&] {
        if (app.isInBackground() == background) return;
        background = app.isInBackground();
        // The director cancels a touch still down when the game leaves; a script's trip does not.
        if (background && held) recorder.onTouch("cancel", held->x, held->y);
        held.reset();
        background ? recorder.onBackground() : recorder.onForeground();
    };
    director.setInputObserver([&](const engine::InputEvent& e) {
        const float x = e.designPoint.x, y = e.designPoint.y;
        switch (e.type) {
            case T::TouchBegan:
                recorder.onTouch("down", x, y);
                held = e.designPoint;
                break;
            case T::TouchMoved:
                recorder.onTouch("move", x, y);
                if (held) held = e.designPoint;
                break;
            case T::TouchEnded:
                recorder.onTouch("up", x, y);
                held.reset();
                break;
            case T::TouchCancelled:
                // A cancel carries no position of its own: the touch stays where it was last seen.
                if (held) recorder.onTouch("cancel", held->x, held->y);
                held.reset();
                break;
            default:
                break;
        }
        noteBackground();
    });

    std::vector<engine::InputEvent> events;
    double lastReal = realClock();
    double wallRemainder = 0.0;
    int64_t frames = 0;
    while (!director.isQuitRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
        const auto start = std::chrono::steady_clock::now();
        // Over a second between two frames: the machine slept or the process stood still, and the
        // wall clock jumps by that time (or back, when the system clock was set back).
        const double real = realClock();
        const double gap = real - lastReal;
        lastReal = real;
        if (std::fabs(gap) > 1.0) {
            const int64_t jump = std::llround(gap > 0 ? gap - kFrameSeconds : gap);
            engine::Clock::advance(jump);
            recorder.onClockJump(jump);
        }
        // Input between frames, as a script's lines come between its frames; touches are mapped
        // to design points the way the director's own input step maps them.
        if (engine::Window* window = director.getWindow()) {
            events.clear();
            window->pollEvents(events);
            engine::Renderer* renderer = director.getRenderer();
            for (engine::InputEvent& e : events) {
                if (e.type == T::TouchBegan || e.type == T::TouchMoved || e.type == T::TouchEnded)
                    e.designPoint = renderer ? renderer->pixelToDesign(e.pixelPoint) : e.pixelPoint;
                director.dispatchInputEvent(e);
            }
        }
        if (director.isQuitRequested()) break;
        director.stepFrames(1, static_cast<float>(kFrameSeconds));
        // A trip the frame itself decided on (the unfocused window) is played before that frame.
        noteBackground();
        recorder.onFrame();
        ++frames;
        // The wall clock moves with the frames, a second every 60, as in a script.
        wallRemainder += kFrameSeconds;
        if (wallRemainder >= 1.0 - 1e-9) {
            engine::Clock::advance(1);
            wallRemainder -= 1.0;
        }
        if (options.paced)
            std::this_thread::sleep_until(start + std::chrono::duration<double>(kFrameSeconds));
    }
    director.setInputObserver(nullptr);
    recorder.finish();
    return recorder.ok() ? 0 : 1;
}

}  // namespace glimmora::scenario
