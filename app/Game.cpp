// `glimmora [options]`: the game in a window (default), headless on the offscreen renderer, or
// playing a scenario script.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Classes/boot/GameRuntime.h"
#include "app/Commands.h"
#include "app/ScenarioRunner.h"
#include "app/SessionRecorder.h"
#include "engine/base/DataDir.h"
#include "engine/director/Director.h"
#include "host/desktop/DebugKeyWindow.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/UnfocusedBackgroundWindow.h"

namespace {

const char* const kUsage =
    "usage: glimmora [--headless] [--data DIR] [--assets DIR] [--lang ja|en|zh] [--scale F] [--script "
    "FILE|-] [--record FILE]\n"
    "  --headless     no window: the offscreen renderer and silent audio\n"
    "  --data DIR     the data directory (else GLIMMORA_DATA_DIR, else ~/.local/share/glimmora)\n"
    "  --assets DIR   a folder searched before the generated asset pack (else GLIMMORA_ASSETS)\n"
    "  --lang L       the language the host announces: ja, en or zh (else the system locale)\n"
    "  --scale F      pixels per design point (else the window fits the screen; 1 headless)\n"
    "  --script FILE  play a scenario script (- reads standard input) and exit with its result\n"
    "  --record FILE  write the session as a scenario script that replays it (docs/scenario.md)\n"
    "  --debug        open the developer popup once the harvest screen is up (F12 opens it any time)\n"
    "  --help, -h     print this and exit\n"
    "other commands: glimmora save ..., glimmora notify-times, --engine-demo, --asset-sheet\n";

struct GameArgs {
    glimmora::RuntimeOptions runtime;
    bool scaleGiven = false;
    bool debugPopup = false;
    bool help = false;
    std::string script;
    std::string record;
};

bool parseArgs(int argc, char** argv, GameArgs& args, std::string& error) {
    args.runtime.headless = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            args.help = true;
            return true;
        } else if (a == "--debug") {
            args.debugPopup = true;
        } else if (a == "--headless") {
            args.runtime.headless = true;
        } else if (a == "--data") {
            if (!value(args.runtime.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(args.runtime.assetsDir)) return false;
        } else if (a == "--lang") {
            if (!value(v)) return false;
            if (v == "ja")
                args.runtime.lang = 0;
            else if (v == "en")
                args.runtime.lang = 1;
            else if (v == "zh")
                args.runtime.lang = 2;
            else {
                error = "--lang wants ja, en or zh, not '" + v + "'";
                return false;
            }
        } else if (a == "--scale") {
            if (!value(v)) return false;
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end != '\0' || !(s >= 0.1 && s <= 4.0)) {
                error = "--scale wants a number from 0.1 to 4, not '" + v + "'";
                return false;
            }
            args.runtime.scale = static_cast<float>(s);
            args.scaleGiven = true;
        } else if (a == "--script") {
            if (!value(args.script)) return false;
        } else if (a == "--record") {
            if (!value(args.record)) return false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // The recording is created before the script is read: the same file would lose the script.
    if (!args.record.empty() && !args.script.empty() && args.script != "-") {
        std::error_code recordError, scriptError;
        const auto record = std::filesystem::weakly_canonical(args.record, recordError);
        const auto script = std::filesystem::weakly_canonical(args.script, scriptError);
        if (!recordError && !scriptError && record == script) {
            error = "--record " + args.record + " would overwrite the script it records";
            return false;
        }
    }
    return true;
}

// True when SDL reaches a real screen: without one it falls back to drivers that show nothing.
bool hasScreen() {
    // Starts the video subsystem if nothing has yet and leaves it running, because fittingScale
    // asks SDL for the display bounds right after this check.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The design area scaled to fit the usable part of the main screen, leaving room for the title bar.
float fittingScale() {
    SDL_Rect usable{};
    // When SDL cannot tell the usable area, or reports an empty one, half size is the fallback.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 0.5f;
    // The smaller ratio wins so that both sides fit, with 40 pixels of height kept back. A usable
    // area of 1920 by 1040 gives min(3.0, 1000 / 1136), about 0.88, so the height decides.
    const float scale = std::min(usable.w / 640.f, (usable.h - 40) / 1136.f);
    return std::clamp(scale, 0.2f, 2.0f);
}

// Reads the whole script into text before any of it is played; standard input is therefore read to
// its end first. Only a file that cannot be opened gives false, so an empty file counts as an
// empty script.
bool readScript(const std::string& file, std::string& text) {
    std::ostringstream buffer;
    if (file == "-") {
        buffer << std::cin.rdbuf();
    } else {
        // Binary mode hands the runner the file's bytes without any line-ending translation.
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        buffer << in.rdbuf();
    }
    text = buffer.str();
    return true;
}

volatile std::sig_atomic_t quitSignalled = 0;

void onSignal(int) {
    quitSignalled = 1;
    engine::Director::getInstance().end();
}

// SIGUSR1: memory is short, as a phone's host would say (only an atomic flag is set here).
void onLowMemorySignal(int) {
    engine::Director::getInstance().releaseUnusedPictures();
}

}  // namespace

int runGame(int argc, char** argv) {
    GameArgs args;
    std::string error;
    if (!parseArgs(argc, argv, args, error)) {
        std::fprintf(stderr, "glimmora: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (args.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.runtime.dataDir.empty()) engine::setDataDirectory(args.runtime.dataDir);
    args.runtime.dataDir = engine::dataDirectory();
    if (!args.runtime.headless && !hasScreen()) {
        std::fprintf(stderr, "glimmora: no display to open a window on; run with --headless\n");
        // A script's exit code 1 means a failed expect; a game that cannot start is a command failure.
        return args.script.empty() ? 1 : glimmora::scenario::kExitCommandFailed;
    }
    if (!args.runtime.headless) {
        // A window taller than the screen hides the buttons at its foot: a given scale fits too.
        const float fit = fittingScale();
        if (args.scaleGiven && args.runtime.scale > fit)
            std::fprintf(stderr, "glimmora: --scale %.2f would not fit the screen; using %.2f\n",
                         double(args.runtime.scale), double(fit));
        if (!args.scaleGiven || args.runtime.scale > fit) args.runtime.scale = fit;
    }
    // The desktop decides what a long loss of the window's focus means (the game goes away).
    // F12 (and --debug) open the developer popup in the window.
    const bool debugPopup = args.debugPopup;
    args.runtime.wrapWindow =
        [debugPopup](std::unique_ptr<engine::Window> window) -> std::unique_ptr<engine::Window> {
        return std::make_unique<glimmora::DebugKeyWindow>(
            glimmora::UnfocusedBackgroundWindow::wrap(std::move(window)), debugPopup);
    };
    // Like the phone's host, the desktop announces the system language unless told otherwise.
    if (args.runtime.lang < 0) args.runtime.lang = glimmora::systemLanguageNumber();

    std::unique_ptr<glimmora::scenario::SessionRecorder> recorder;
    if (!args.record.empty() && !(recorder = glimmora::scenario::SessionRecorder::open(args.record, error))) {
        std::fprintf(stderr, "glimmora: %s\n", error.c_str());
        return args.script.empty() ? 1 : glimmora::scenario::kExitCommandFailed;
    }

    const bool interactive = !args.runtime.headless;
    const std::string dataDir = args.runtime.dataDir;
    glimmora::scenario::SessionRecorder* const record = recorder.get();
    auto makeHost = [interactive, dataDir, record]() -> std::shared_ptr<glimmora::Host> {
        glimmora::DesktopHostOptions options = glimmora::DesktopHostOptions::fromEnvironment();
        options.dataDir = dataDir;
        options.interactive = interactive;
        // A player in a window is offered the stand-in rewarded videos, as the demo is; scripts
        // and tests get them only when they ask (GLIMMORA_VIDEO_ADS=1).
        if (interactive && std::getenv("GLIMMORA_VIDEO_ADS") == nullptr) options.videoAdsReady = true;
        if (record != nullptr && interactive) {
            // The replay runs without a window: its host must keep the panels up until the
            // recorded taps close them, offer the same videos and give the player's answers.
            glimmora::scenario::recordWindowHost(*record, options);
        }
        auto host = std::make_shared<glimmora::DesktopHost>(options);
        host->installServices();  // its server address and simulated ad networks
        return host;
    };

    if (!args.script.empty()) {
        std::string text;
        if (!readScript(args.script, text)) {
            std::fprintf(stderr, "glimmora: cannot read script %s\n", args.script.c_str());
            return glimmora::scenario::kExitCommandFailed;
        }
        // As the test harness does: the script's own settings of the run (a recording's host).
        for (const auto& [name, value] : glimmora::scenario::environmentLines(text))
            setenv(name.c_str(), value.c_str(), 1);
        glimmora::scenario::RunnerOptions options;
        options.runtime = args.runtime;
        options.hostFactory = makeHost;
        options.scriptName = args.script == "-" ? "stdin" : args.script;
        options.recorder = recorder.get();
        glimmora::scenario::ScenarioRunner runner(options, std::cout, std::cerr);
        const int rc = runner.runScript(text);
        if (recorder) recorder->finish();
        std::cout << runner.summary() << std::endl;
        glimmora::stopRuntime();
        return rc;
    }

    if (recorder) recorder->beforeLaunch(args.runtime.lang);
    // Ctrl-C, a termination and a closed terminal end the game like closing the window does, also
    // when they arrive during the launch. The director is made first, so the handlers only ever
    // set its flag and never construct it.
    engine::Director::getInstance();
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, onSignal);
    if (!glimmora::startRuntime(args.runtime, makeHost())) {
        if (!args.runtime.headless)
            std::fprintf(stderr, "glimmora: no window could be opened (no display?); try --headless\n");
        return 1;
    }
    std::signal(SIGUSR1, onLowMemorySignal);
    int rc = 0;
    if (!quitSignalled)
        rc = recorder ? glimmora::scenario::runRecordedMainLoop(*recorder) : glimmora::runMainLoop();
    glimmora::quitRuntime();
    return rc;
}
