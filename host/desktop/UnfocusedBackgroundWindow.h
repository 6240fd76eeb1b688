#pragma once
// On the desktop the window stands for the phone's screen. A window that stays unfocused but
// visible for kUnfocusedBackgroundSeconds of play counts as gone to the background, as a phone app
// does when the player turns to another app; a shorter glance at another window changes nothing,
// and each loss of focus starts the wait afresh. The focus back brings a game sent away so back;
// once the window has also been minimised, only restoring it does.
//
// The rule wraps the window the director polls: it passes the window's events on and adds the
// background and foreground events it decides on, which the director hands to the application.
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/Window.h"

namespace glimmora {

class UnfocusedBackgroundWindow final : public engine::Window {
  public:
    static constexpr double kUnfocusedBackgroundSeconds = 30.0;

    // `playTime` answers the seconds of play so far; by default the director's frame time, which
    // stands still while the game is in the background.
    explicit UnfocusedBackgroundWindow(std::unique_ptr<engine::Window> inner,
                                       std::function<double()> playTime = {});

    void pollEvents(std::vector<engine::InputEvent>& out) override;
    SDL_Window* getSdlWindow() const override { return inner_ ? inner_->getSdlWindow() : nullptr; }

    // What the director's window factory in RuntimeOptions::wrapWindow wants.
    static std::unique_ptr<engine::Window> wrap(std::unique_ptr<engine::Window> inner);

  private:
    std::unique_ptr<engine::Window> inner_;
    std::function<double()> playTime_;
    bool unfocused_ = false;
    double unfocusedSince_ = 0.0;
    bool awayForFocus_ = false;  // the rule sent the game to the background
};

}  // namespace glimmora
