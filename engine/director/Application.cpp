/*
 * Connects the delegate to the director's loop: run launches first, gives 1 if that fails, and 0
 * once the loop ends.
 */
#include "engine/director/Application.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace engine {

Application& Application::getInstance() {
    static Application app;
    return app;
}

bool Application::launch() {
    if (!delegate_) {
        logError("application has no delegate");
        return false;
    }
    return delegate_->applicationDidFinishLaunching();
}

int Application::run() {
    if (!launch()) return 1;
    Director::getInstance().run();
    return 0;
}

void Application::enterBackground() {
    if (inBackground_) return;
    // Set before the delegate is called, so a repeated report from inside its handler is ignored.
    inBackground_ = true;
    if (delegate_) delegate_->applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (delegate_) delegate_->applicationWillEnterForeground();
}

}  // namespace engine
