#pragma once
// Session recording (`glimmora --record FILE`): what the player does — touches, trips to the
// background, clock jumps and the frames between them — written as a scenario script, so that
// `glimmora --headless --script FILE` plays the same session to the same end state.
//
// A recording starts with the seed of the random source, the start time and every saved key found
// in the store, which a script's runner carries out before the game starts; so it replays on an
// empty data directory.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace glimmora {
struct DesktopHostOptions;
}

namespace glimmora::scenario {

struct Command;

class SessionRecorder {
  public:
    // Frames are written out at the latest every this many: a crash loses at most a second of play.
    static constexpr int64_t kFramesPerLine = 60;

    // Lines go to `out` and are flushed one by one.
    explicit SessionRecorder(std::ostream& out);
    // A recorder writing FILE (its folders are made); nullptr with `error` set when it cannot be created.
    static std::unique_ptr<SessionRecorder> open(const std::string& path, std::string& error);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Once, before the game starts and with the wall clock held: seeds the random source (with the
    // seed of a `seed` line seen before, else a fresh one) and writes the seed, the start time, the
    // language the host announces (`lang` 0 ja, 1 en, 2 zh; -1 none) and the saved keys of the store.
    void beforeLaunch(int lang = -1);

    // What happened, in order. Touches are in design points; `phase` is down, move, up or cancel.
    void onFrame(int64_t count = 1);
    void onTouch(const std::string& phase, float x, float y);
    void onBackground();
    void onForeground();
    void onClockJump(int64_t seconds);
    // A script line about to be carried out: player actions and the lines that change state (host,
    // save, restart, seed, clock) are written; expect, dump and screenshot are not.
    void onCommand(const Command& c);
    // What the desktop host's own screens need to do the same in the replay, as "#!env" lines
    // (read before the replay starts, wherever they stand): a setting of the window's host, and
    // each answer the player gave in a purchase's confirmation box.
    void onHostSetting(const std::string& name, const std::string& value);
    void onPurchaseAnswer(bool bought);
    // Writes the frames after the last event; later calls do nothing.
    void finish();

    uint32_t seed() const { return seed_.value_or(0); }
    // False once a line could not be written (logged once).
    bool ok() const { return ok_; }

  private:
    explicit SessionRecorder(std::unique_ptr<std::ostream> owned);
    void event(const std::string& line);
    void writeLine(const std::string& line);
    void writeStore();
    void flushPending();

    std::unique_ptr<std::ostream> owned_;
    std::ostream& out_;
    std::optional<uint32_t> seed_;
    bool begun_ = false;
    bool finished_ = false;
    bool ok_ = true;
    int64_t pendingFrames_ = 0;
    // A touch down not written yet: an up at the same point before the next frame makes it a tap.
    struct Down {
        float x, y;
    };
    std::optional<Down> pendingDown_;
    std::string purchaseAnswers_;  // "buy,decline,…" so far
};

// Makes the window's desktop host recordable: the replay's host (without a window) is told to keep
// the ad panels up until the recorded taps close them, to offer the same videos, and to give the
// answers the player gives in the purchase confirmations.
void recordWindowHost(SessionRecorder& recorder, DesktopHostOptions& options);

// The game's main loop while recording (in a window, or headless without a script): the way a
// script runs it — one frame of 1/60 s per displayed frame, the wall clock held (moved by the
// frames, and by a jump when the machine slept or the process stood still for over a second) —
// with the input polled between frames and written as it is dispatched.
struct RecordedLoopOptions {
    bool paced = true;                  // waits for 1/60 s per frame; tests run flat out
    std::function<double()> realClock;  // the system clock in seconds (tests stand in for it)
    int64_t maxFrames = -1;             // stops after this many frames; -1 until the window closes
};
// Runs until the window closes (or maxFrames); finishes the recording; returns the exit code.
int runRecordedMainLoop(SessionRecorder& recorder, const RecordedLoopOptions& options = {});

}  // namespace glimmora::scenario
