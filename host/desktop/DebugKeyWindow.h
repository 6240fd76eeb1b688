#pragma once
// The desktop's way into the developer popup (type 14): F12 in the game window opens it over the
// harvest screen, and `glimmora --debug` opens it as soon as the harvest screen is up. Builds
// without the popup (GLIMMORA_DEBUG_POPUP off) log the request and show nothing.
//
// It wraps the window the director polls and passes every event on unchanged.
#include <memory>
#include <vector>

#include "engine/platform/Window.h"

namespace glimmora {

class DebugKeyWindow final : public engine::Window {
  public:
    static const int kDebugKey;      // SDLK_F12
    static const int kLowMemoryKey;  // SDLK_F11: let unused pictures go, as on low memory

    DebugKeyWindow(std::unique_ptr<engine::Window> inner, bool openAtStart);

    void pollEvents(std::vector<engine::InputEvent>& out) override;
    SDL_Window* getSdlWindow() const override { return inner_ ? inner_->getSdlWindow() : nullptr; }

    // Requests the developer popup over the harvest screen; false (logged) when the harvest screen
    // is not the one shown.
    static bool openDebugPopup();

  private:
    std::unique_ptr<engine::Window> inner_;
    bool pendingOpen_ = false;
};

}  // namespace glimmora
