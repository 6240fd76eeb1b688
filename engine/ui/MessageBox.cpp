/*
 * Shows a message in an SDL box when a usable window is found, and in every case logs it and adds
 * it to a process-wide list that stays until clearShown.
 */
#include "engine/ui/MessageBox.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

bool g_headless = false;

std::vector<ShownMessageBox>& shownList() {
    static std::vector<ShownMessageBox> list;
    return list;
}

// The game window, when video is up and a window exists (SDL numbers windows from 1).
SDL_Window* findGameWindow() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers put nothing on a screen, so they count as having no window.
    if (driver == nullptr || SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0)
        return nullptr;
    for (Uint32 id = 1; id <= 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

}  // namespace

void MessageBox::show(const std::string& message, const std::string& title) {
    ShownMessageBox box{title, message, false};
    SDL_Window* window = g_headless ? nullptr : findGameWindow();
    if (window != nullptr) {
        // SDL returns 0 on success. After a failure native stays false, and the message is still
        // logged and kept.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window) == 0)
            box.native = true;
        else
            logWarn("message box: cannot show natively: %s", SDL_GetError());
    }
    logInfo("message box: [%s] %s", title.c_str(), message.c_str());
    shownList().push_back(std::move(box));
}

void MessageBox::setHeadless(bool headless) {
    g_headless = headless;
}
bool MessageBox::isHeadless() {
    return g_headless;
}
// This is the live list: a later show or clearShown changes it under the caller and can invalidate
// references to its elements.
const std::vector<ShownMessageBox>& MessageBox::getShown() {
    return shownList();
}
void MessageBox::clearShown() {
    shownList().clear();
}

}  // namespace engine
