#pragma once
// The headless scenario runner: plays a script of one command a line against the game in this
// process (docs/scenario.md describes the language). Also the pieces it is made of — the script
// parser, the JSON paths of `expect`, the comparison and the dump — so tests can check them alone.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Classes/shell/GameRuntime.h"

namespace glimmora {
class Host;
}

namespace glimmora::scenario {

class SessionRecorder;

// Exit codes of a script run.
constexpr int kExitOk = 0;
constexpr int kExitExpectFailed = 1;
constexpr int kExitMalformed = 2;
constexpr int kExitCommandFailed = 3;  // a command could not be carried out (start-up, a file)

// ---- JSON paths ----

struct PathStep {
    enum class Kind { Member, Index, Filter, DeepMember, DeepFilter };
    Kind kind = Kind::Member;
    std::string key;    // Member / DeepMember name; Filter field
    int index = 0;      // Index (negative counts from the end)
    std::string value;  // Filter: the wanted value, as text
};

struct JsonPath {
    std::string text;
    std::vector<PathStep> steps;
};

// False with `error` set when `text` is not a path.
bool parsePath(const std::string& text, JsonPath& path, std::string& error);
// The value the path leads to in `root`, or nothing when it leads nowhere.
std::optional<nlohmann::json> evalPath(const nlohmann::json& root, const JsonPath& path);

// ---- comparisons ----

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge, Contains };
bool parseCompareOp(const std::string& text, CompareOp& op);
const char* compareOpText(CompareOp op);
// The expected value as written: a JSON literal when it reads as one, else the bare text.
nlohmann::json parseExpectedValue(const std::string& text);
// A missing actual value compares as null.
bool compareValues(const std::optional<nlohmann::json>& actual, CompareOp op, const nlohmann::json& expected);

// ---- scripts ----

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
        Save
    };
    Kind kind = Kind::Frames;
    int line = 0;
    std::string source;  // the line as written (without its comment)

    int64_t count = 0;  // Frames / Wait (in frames) / ClockAdvance (seconds) / ClockSet (time stamp) / Seed
    float x = 0.f, y = 0.f;    // Tap / Touch
    std::string phase;         // Touch: down, move, up
    std::string path;          // Screenshot / Dump file ("-": standard output)
    std::string method;        // Host; Save: the key
    std::string valueType;     // Save: bool, int, float, double, string, bytes
    bool beforeStart = false;  // Save: a `saved` line, written before the game starts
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

// Parses a whole script before anything runs; false with `error` at the first malformed line.
bool parseScript(const std::string& text, std::vector<Command>& commands, ParseError& error);
// "YYYY-MM-DDTHH:MM:SS" in the process time zone, or with a trailing "Z" in UTC.
bool parseDateTime(const std::string& text, int64_t& seconds);

// ---- dump ----

struct DumpExtras {
    nlohmann::json lastHostResult;  // the answer of the last `host` query (null when none)
};
// The game as a JSON document: the manager's public state, the store, the scene stack, the running
// scene's node tree and the runtime's own state.
nlohmann::json buildDump(const DumpExtras& extras = {});

// ---- running ----

struct RunnerOptions {
    RuntimeOptions runtime;
    // A fresh host for every launch (a restart gets a new one, as a new process would).
    std::function<std::shared_ptr<Host>()> hostFactory;
    std::string scriptName = "script";
    // Writes what the script did as a script of its own (--record); not owned.
    SessionRecorder* recorder = nullptr;
};

class ScenarioRunner {
  public:
    ScenarioRunner(RunnerOptions options, std::ostream& out, std::ostream& err);
    ~ScenarioRunner();

    // Parses and plays the script; returns the exit code. The game keeps running afterwards
    // (stop it with glimmora::stopRuntime()).
    int runScript(const std::string& text);
    // The one-paragraph account of the last run.
    std::string summary() const;

  private:
    struct Stats;
    bool launch();
    int execute(const Command& c);
    void stepFrames(int64_t n);
    void sendTouch(const std::string& phase, float x, float y);
    int runHost(const Command& c);
    std::string where(const Command& c) const;

    RunnerOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    DumpExtras extras_;
    std::unique_ptr<Stats> stats_;
    double wallRemainder_ = 0.0;
};

}  // namespace glimmora::scenario
