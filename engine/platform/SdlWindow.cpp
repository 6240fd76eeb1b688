// The SDL window: mouse presses stand for touch 0, and the window's minimise / hide / restore /
// show and the system's background notices for the app leaving and coming back.
#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/Window.h"

namespace engine {
namespace {

// Turns SDL's event queue into the engine's InputEvent list and owns the SDL window behind it.
// Each pollEvents call drains the queue and appends to the caller's vector, in the order SDL
// delivers. Two flags carry state from one poll to the next: one for a held left button, one for
// having gone to the background. They pair the events up, so a move, end or cancel follows a began
// touch, and repeated notices of one change give one event. createSdlWindow checks the size and
// the video driver before it builds the object.
class SdlWindow final : public Window {
  public:
    explicit SdlWindow(SDL_Window* window) : window_(window) {}
    ~SdlWindow() override { SDL_DestroyWindow(window_); }

    SDL_Window* getSdlWindow() const override { return window_; }

    void pollEvents(std::vector<InputEvent>& out) override {
        // Counted before the queue is drained, so handleWindowEvent sees 1 throughout the first
        // poll.
        ++polls_;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    out.push_back({InputEvent::Type::Quit, 0, {}, {}});
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        mouseDown_ = true;
                        pushTouch(out, InputEvent::Type::TouchBegan, e.button.x, e.button.y);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    // Motion with no button held is mere hovering, which has no touch counterpart.
                    if (mouseDown_) pushTouch(out, InputEvent::Type::TouchMoved, e.motion.x, e.motion.y);
                    break;
                case SDL_MOUSEBUTTONUP:
                    // The flag is already clear if cancelMouse ran during the press, so the late
                    // release is dropped and the touch does not finish twice.
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                        mouseDown_ = false;
                        pushTouch(out, InputEvent::Type::TouchEnded, e.button.x, e.button.y);
                    }
                    break;
                case SDL_KEYDOWN:
                    if (e.key.repeat == 0 && e.key.windowID == SDL_GetWindowID(window_)) {
                        InputEvent key{InputEvent::Type::KeyPressed, 0, {}, {}};
                        key.key = static_cast<int>(e.key.keysym.sym);
                        out.push_back(key);
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    pushBackground(out);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    pushForeground(out);
                    break;
                case SDL_APP_LOWMEMORY:
                    out.push_back(InputEvent{InputEvent::Type::LowMemory, 0, {}, {}});
                    break;
                case SDL_RENDER_DEVICE_RESET:
                    out.push_back(InputEvent{InputEvent::Type::DeviceLost, 0, {}, {}});
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.windowID == SDL_GetWindowID(window_)) handleWindowEvent(e.window, out);
                    break;
                default:
                    break;
            }
        }
    }

  private:
    // Scales window points to output pixels and leaves designPoint at its default. With a window
    // 800 points and 1600 pixels wide, kx is 2 and a press at x = 100 is reported at 200. A size
    // of zero gives a factor of 1, which avoids a division by zero.
    void pushTouch(std::vector<InputEvent>& out, InputEvent::Type type, int x, int y) const {
        // Window points may differ from output pixels on high-density displays.
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        float kx = ww > 0 && pw > 0 ? float(pw) / float(ww) : 1.f;
        float ky = wh > 0 && ph > 0 ? float(ph) / float(wh) : 1.f;
        out.push_back({type, 0, {}, Vec2(float(x) * kx, float(y) * ky)});
    }

    // Ends a held press without a position. Clearing the flag makes later motion and the release
    // count for nothing until the next press.
    void cancelMouse(std::vector<InputEvent>& out) {
        if (!mouseDown_) return;
        mouseDown_ = false;
        out.push_back({InputEvent::Type::TouchCancelled, 0, {}, {}});
    }

    // One departure can be announced several ways, such as minimised and then hidden; the flag
    // lets only the first through. The held touch is cancelled first, so its end is queued ahead
    // of EnterBackground.
    void pushBackground(std::vector<InputEvent>& out) {
        if (background_) return;
        background_ = true;
        cancelMouse(out);
        out.push_back({InputEvent::Type::EnterBackground, 0, {}, {}});
    }

    void pushForeground(std::vector<InputEvent>& out) {
        if (!background_) return;
        background_ = false;
        out.push_back({InputEvent::Type::EnterForeground, 0, {}, {}});
    }

    void handleWindowEvent(const SDL_WindowEvent& w, std::vector<InputEvent>& out) {
        switch (w.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                pushBackground(out);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                pushForeground(out);
                break;
            // X11 maps, unmaps and maps a new window again before its first frame (the events
            // arrive with the first poll); only a hide or show after that is the player's doing.
            case SDL_WINDOWEVENT_HIDDEN:
                if (polls_ > 1) pushBackground(out);
                break;
            case SDL_WINDOWEVENT_SHOWN:
                if (polls_ > 1) pushForeground(out);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // The button may be released where this window gets no notice of it, which would
                // leave the touch held. background_ stays as it is, since losing focus is not
                // leaving the screen.
                cancelMouse(out);
                out.push_back({InputEvent::Type::FocusLost, 0, {}, {}});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.push_back({InputEvent::Type::FocusGained, 0, {}, {}});
                break;
            default:
                break;
        }
    }

    SDL_Window* window_ = nullptr;
    uint64_t polls_ = 0;
    bool mouseDown_ = false;
    bool background_ = false;
};

}  // namespace

std::unique_ptr<Window> createSdlWindow(const WindowOptions& options) {
    // Tested before SDL is touched, so a refused size starts no video subsystem. Sides from 1 to
    // 16384 pass.
    if (options.width <= 0 || options.height <= 0 || options.width > 16384 || options.height > 16384) {
        logError("window of %dx%d refused", options.width, options.height);
        return nullptr;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("cannot open a window (no display?): %s", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to its invisible drivers; a window nobody can see or close
    // is no window. Asked for by name (SDL_VIDEODRIVER), they are fine.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !SDL_getenv("SDL_VIDEODRIVER") &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        logError("cannot open a window: no display (SDL could only start its \"%s\" driver)", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // High-density output is what lets the pixel size differ from the size in points, hence the
    // scaling in pushTouch.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window) {
        logError("cannot create the window: %s", SDL_GetError());
        return nullptr;
    }
    // From here the returned object owns the SDL window and destroys it in its destructor.
    return std::unique_ptr<Window>(new SdlWindow(window));
}

}  // namespace engine
