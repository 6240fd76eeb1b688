#pragma once
// The headless scenario runner: plays a script of one command a line against the game in this
// process (docs/scenario.md describes the language). The pieces it is made of have their own
// headers, included here so tests and fuzz targets reach them all through this one: the script
// parser (ScenarioScript.h), the JSON paths of `expect` and its comparisons (ScenarioPath.h) and the
// dump (ScenarioDump.h).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <random>
#include <string>

#include "Classes/boot/GameRuntime.h"
#include "app/ScenarioDump.h"
#include "app/ScenarioPath.h"
#include "app/ScenarioScript.h"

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
    int runTaps(const Command& c);
    int runCheckpoint(const Command& c);
    void restartChecked();
    std::string where(const Command& c) const;

    RunnerOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    DumpExtras extras_;
    std::unique_ptr<Stats> stats_;
    double wallRemainder_ = 0.0;
    // The positions of `taps`: the runner's own draws, so the game's random source stays untouched.
    std::mt19937 tapRandom_{1};
};

}  // namespace glimmora::scenario
