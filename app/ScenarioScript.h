#pragma once
// Scenario scripts (docs/scenario.md): one command a line, read whole before anything runs.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/ScenarioPath.h"

namespace glimmora::scenario {

// Frames of the runner's fixed step in one second of game time.
constexpr double kFramesPerSecond = 60.0;

struct Command {
    enum class Kind {
        Frames,
        Wait,
        Tap,
        Touch,
        Background,
        Foreground,
        ClockAdvance,
        ClockSet,
        Seed,
        Host,
        Screenshot,
        Dump,
        Expect,
        Restart,
        Quit,
        Save,
        Taps,
        Checkpoint
    };
    Kind kind = Kind::Frames;
    int line = 0;
    std::string source;  // the line as written (without its comment)

    int64_t count = 0;  // Frames / Wait (in frames) / ClockAdvance (seconds) / ClockSet (time stamp) / Seed
                        // / Taps (how many) / Checkpoint (node slack, -1: no bounds)
    int64_t seed = -1;  // Taps: reseeds the runner's tap generator (-1: it goes on where it was)
    int64_t memorySlackKiB = -1;  // Checkpoint
    float x = 0.f, y = 0.f;       // Tap / Touch
    std::string phase;            // Touch: down, move, up, cancel
    std::string path;             // Screenshot / Dump file ("-": standard output)
    std::string method;           // Host; Save: the key
    std::string valueType;        // Save: bool, int, float, double, string, bytes
    bool beforeStart = false;     // Save: a `saved` line, written before the game starts
    std::vector<std::string> args;
    JsonPath jsonPath;  // Expect
    CompareOp op = CompareOp::Eq;
    std::string expectedText;
    nlohmann::json expected;
};

struct ParseError {
    int line = 0;
    std::string reason;
};

// The lines a script may begin with to set up the start (seed, clock and saved lines): the runner
// carries them out before the game launches, so a recording replays on an empty data directory.
bool isStartLine(const Command& c);

// Parses a whole script before anything runs; false with `error` at the first malformed line.
bool parseScript(const std::string& text, std::vector<Command>& commands, ParseError& error);
// "YYYY-MM-DDTHH:MM:SS" in the process time zone, or with a trailing "Z" in UTC.
bool parseDateTime(const std::string& text, int64_t& seconds);

// The run's variables a script sets with "#!env NAME=VALUE" lines, in order (a later line for the
// same name wins). The test harness and `glimmora --script` both set them before the game starts.
std::vector<std::pair<std::string, std::string>> environmentLines(const std::string& text);

}  // namespace glimmora::scenario
