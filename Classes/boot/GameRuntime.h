#pragma once
// Boots the whole game in this process and drives its frames: used by the glimmora executable
// (window, headless, scenario runner) and by libglimmora.so when a host activity loads it.
#include <functional>
#include <memory>
#include <string>

class AppDelegate;

namespace engine {
class Renderer;
class Window;
}  // namespace engine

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
    // The desktop side's say on the window's events (host/desktop: a long loss of focus is going
    // to the background). Given the window when one is opened, it returns what the director polls.
    std::function<std::unique_ptr<engine::Window>(std::unique_ptr<engine::Window>)> wrapWindow;
};

// The game's design area in points: every screen is laid out in it, shown whole (letterboxed).
inline constexpr float kDesignWidth = 640.f;
inline constexpr float kDesignHeight = 1136.f;
// Gives the director the design area and the content scale for its current output.
void applyDesignResolution();
// Tells the engine the game's own names: the fonts its texts ask for and what stands in for them,
// the title face of buttons, the User-Agent of its web requests. The launch does it; tools that
// draw the game's texts without launching it call it themselves.
void registerGameIdentity();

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
// The player quits (the window closed, Ctrl-C, a termination signal, the host destroying the
// game): quitting is leaving, so the background step runs first (time stamp, skill clocks, an
// uncollected payout, flushed), then the game is torn down.
void quitRuntime();

// What the running game was started with, its application object, its window and its renderer
// (nullptr before start / without them).
const RuntimeOptions& runtimeOptions();
AppDelegate* runtimeDelegate();
engine::Window* runtimeWindow();
engine::Renderer* runtimeRenderer();
// The language number a host would pass for the system locale (LC_ALL, LC_MESSAGES, LANG):
// 0 for Japanese, 2 for Chinese, 1 otherwise.
int systemLanguageNumber();

}  // namespace glimmora
