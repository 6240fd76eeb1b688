#include "engine/director/Application.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace engine {
namespace {
GLContextAttrs g_attrs;
}

Application* Application::getInstance() {
    static Application app;
    return &app;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    g_attrs = attrs;
}
GLContextAttrs Application::getGLContextAttrs() {
    return g_attrs;
}

bool Application::launch() {
    if (!delegate_) {
        logError("application has no delegate");
        return false;
    }
    delegate_->initGLContextAttrs();
    return delegate_->applicationDidFinishLaunching();
}

int Application::run() {
    if (!launch()) return 1;
    Director::getInstance()->run();
    return 0;
}

void Application::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    if (delegate_) delegate_->applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (delegate_) delegate_->applicationWillEnterForeground();
}

}  // namespace engine
