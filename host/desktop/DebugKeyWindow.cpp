/*
 * Forwards the wrapped window's events and acts on the debug keys among them, leaving the events
 * in place for the caller.
 */
#include "host/desktop/DebugKeyWindow.h"

#include <SDL.h>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/scene/MVGameScene.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace glimmora {

const int DebugKeyWindow::kDebugKey = SDLK_F12;
const int DebugKeyWindow::kLowMemoryKey = SDLK_F11;

DebugKeyWindow::DebugKeyWindow(std::unique_ptr<engine::Window> inner, bool openAtStart)
    : inner_(std::move(inner)), pendingOpen_(openAtStart) {}

// True means the request was sent, not that a popup appeared. The scene's layer must exist too,
// since a scene may be running before it has one.
bool DebugKeyWindow::openDebugPopup() {
    auto* scene = dynamic_cast<MVGameScene*>(engine::Director::getInstance().getRunningScene());
    if (scene == nullptr || scene->layer == nullptr) {
        engine::logInfo("DebugKeyWindow: the developer popup opens over the harvest screen only");
        return false;
    }
    MVPopupData request;
    request.type = MVPopupType::kDebug;
    request.closeCallback = [](int) {};
    MVGameEvents::showPopup(request);
    return true;
}

// A start-up request stays pending until openDebugPopup() succeeds, so a scene still without its
// layer is tried again on the next poll.
void DebugKeyWindow::pollEvents(std::vector<engine::InputEvent>& out) {
    // Only events added by this call are scanned; older ones already in the list must not trigger
    // a key again.
    const size_t first = out.size();
    if (inner_) inner_->pollEvents(out);
    for (size_t i = first; i < out.size(); ++i)
        if (out[i].type == engine::InputEvent::Type::KeyPressed) {
            if (out[i].key == kDebugKey) openDebugPopup();
            // What a phone's low-memory call does, on demand.
            if (out[i].key == kLowMemoryKey) engine::Director::getInstance().releaseUnusedPictures();
        }
    // --debug: the harvest screen is built by the first frames after launch; open once it is there.
    if (pendingOpen_ &&
        dynamic_cast<MVGameScene*>(engine::Director::getInstance().getRunningScene()) != nullptr)
        pendingOpen_ = !openDebugPopup();
}

}  // namespace glimmora
