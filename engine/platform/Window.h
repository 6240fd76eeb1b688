#pragma once
// The platform window: where the player's touches and the app's comings and goings arrive. It
// owns the events; a renderer draws into it (createWindowRenderer) and reads none of them. Runs
// without a window (offscreen, logic only) simply have none: nobody polls.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

struct SDL_Window;

namespace engine {

struct InputEvent {
    enum class Type {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        EnterBackground,
        EnterForeground,
        // The window lost or regained the keyboard focus while staying on screen. The engine draws
        // no conclusion from it; the desktop side may (see host/desktop).
        FocusLost,
        FocusGained,
        // A key went down in the window (auto-repeats excluded); `key` holds its SDL key code.
        // The engine ignores keys; the desktop side may give some a meaning.
        KeyPressed,
        // The system asks the process to give memory back (pictures nothing draws are let go).
        LowMemory,
        // The graphics device was reset: every device copy must be made again.
        DeviceLost,
        Quit
    };
    Type type = Type::TouchBegan;
    int touchId = 0;
    // Where a touch is, in design points (what the touch dispatcher is given).
    Vec2 designPoint;
    // Where a window saw it, in output pixels (origin top-left); the director maps it to
    // `designPoint` through its renderer.
    Vec2 pixelPoint;
    int key = 0;
};

class Window {
  public:
    virtual ~Window();
    // Appends what happened since the last call, oldest first.
    virtual void pollEvents(std::vector<InputEvent>& out) = 0;
    // The SDL window behind it, for the renderer that draws into it; nullptr for other windows.
    virtual SDL_Window* getSdlWindow() const { return nullptr; }
};

struct WindowOptions {
    std::string title;
    // Size in window points.
    int width = 0;
    int height = 0;
    bool resizable = true;
    bool hidden = false;
};

// An SDL window (starts SDL video); nullptr with a log line when the size is unusable or no
// display is available.
std::unique_ptr<Window> createSdlWindow(const WindowOptions& options);

}  // namespace engine
