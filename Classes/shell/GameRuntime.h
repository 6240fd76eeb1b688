#pragma once
// Boots the whole game in this process and drives its frames: used by the glimmora executable
// (window, headless, scenario runner) and by libglimmora.so when a host activity loads it.
#include <memory>
#include <string>

class AppDelegate;

namespace engine {
class Renderer;
}

namespace glimmora {

class Host;

struct RuntimeOptions {
    std::string dataDir;    // empty: GLIMMORA_DATA_DIR, else XDG
    std::string assetsDir;  // searched before the generated pack; empty: GLIMMORA_ASSETS if set
    bool headless = true;   // true: offscreen renderer, no window
    bool noRender = false;  // true: no SDL video at all (logic only)
    int lang =
        -1;  // announced through setLang at every launch: 0 ja, 1 en, other zh; -1 leaves it to the host
    float scale = 1.0f;  // window pixels per design point
};

// Sets up data directory, renderer, audio, search paths and the host, then runs the launch sequence
// (AppDelegate::applicationDidFinishLaunching). False when the renderer cannot start.
bool startRuntime(const RuntimeOptions& options, std::shared_ptr<Host> host);
bool runtimeStarted();
// One frame with a fixed dt (tests, scripts, the host's frame callback).
void stepFrame(float dt = 1.0f / 60.0f);
// The window's main loop with a variable dt until the window closes; returns the exit code.
int runMainLoop();
void enterBackground();
void enterForeground();
// Tears the game down as a process exit would (the store is not flushed first: like a kill).
void stopRuntime();

// What the running game was started with, its application object and its renderer (nullptr
// before start / without output).
const RuntimeOptions& runtimeOptions();
AppDelegate* runtimeDelegate();
engine::Renderer* runtimeRenderer();
// The language number a host would pass for the system locale (LC_ALL, LC_MESSAGES, LANG):
// 0 for Japanese, 2 for Chinese, 1 otherwise.
int systemLanguageNumber();

}  // namespace glimmora
