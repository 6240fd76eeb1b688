/*
 * Drives the game frame by frame and keeps the stack of scenes. Once a scene runs, scene calls
 * only edit the stack; applySceneChange later compares its top with the running scene and makes
 * the exit and enter callbacks. A frame runs queued main-thread work, input, the scheduler, that
 * scene change, drawing and the draining of the autorelease pool, in this order. The loop gets its
 * time step from a clock, while stepFrames is given one. Renderer, design size and running scene
 * are mirrored into NodeContext, where nodes read them.
 */
#include "engine/director/Director.h"

#include "engine/assets/TextureCache.h"

#include <algorithm>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/NodeContext.h"
#include "engine/nodes/Scene.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Scheduler.h"

namespace engine {

Director& Director::getInstance() {
    // Never destroyed: nodes that outlive main still reach the scheduler while they are released.
    static auto* instance = new Director();
    return *instance;
}

Director::Director()
    : scheduler_(&NodeContext::current().getScheduler()), actionManager_(std::make_unique<ActionManager>()) {
    NodeContext::current().setActions(actionManager_.get());
    // Made here so that it watches for destroyed nodes before any listener is added.
    TouchDispatcher::getInstance();
    ActionManager* actions = actionManager_.get();
    // Actions advance as an ordinary scheduler entry at system priority, so pausing the director,
    // which skips the scheduler, stops them too.
    scheduler_->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false,
                               [actions](float dt) { actions->update(dt); });
    lastFrame_ = std::chrono::steady_clock::now();
}

Director::~Director() = default;

TouchDispatcher* Director::getTouchDispatcher() const {
    return &TouchDispatcher::getInstance();
}

// --- scenes ---

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logError("runWithScene: no scene");
        return;
    }
    if (!stack_.empty()) {
        logWarn("runWithScene while a scene runs: replacing it");
        replaceScene(scene);
        return;
    }
    stack_.emplace_back(scene);
    // Outside a frame the first scene enters at once; inside one it waits for the scene step after
    // the update.
    if (!inFrame_) applySceneChange();
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logError("pushScene: no scene");
        return;
    }
    // The scene below stays in the stack, so it gets its exit calls but no cleanup. Of two scenes
    // pushed in one frame only the upper one enters; the other enters if it is on top when a later
    // frame checks.
    stack_.emplace_back(scene);
}

void Director::popScene() {
    if (stack_.size() <= 1) {
        logWarn("popScene: the last scene stays");
        return;
    }
    // If the popped scene is the running one, runningScene_ still holds it until applySceneChange
    // has made its exit calls.
    stack_.pop_back();
}

void Director::popToRootScene() {
    while (stack_.size() > 1)
        stack_.pop_back();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("replaceScene: no scene");
        return;
    }
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    // The temporary RefPtr retains the new scene before the old one is released, so replacing a
    // scene with itself does not free it.
    stack_.back() = scene;
}

void Director::applySceneChange() {
    Scene* target = stack_.empty() ? nullptr : stack_.back().get();
    // Only the final top counts: a push undone by a pop in the same frame causes no callbacks.
    if (target == runningScene_.get()) return;
    RefPtr<Scene> old = std::move(runningScene_);
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        // Tells covered from gone. With stack {A}, pushing B leaves A stacked, so A only exits;
        // replacing A with B takes it out, so A is cleaned up as well.
        bool stillStacked =
            std::any_of(stack_.begin(), stack_.end(), [&](const RefPtr<Scene>& s) { return s == old; });
        if (!stillStacked) {
            old->cleanup();
            releaseUnheldPictures();  // what only the scene that left held
        }
        // A scene that left the stack goes before the next one enters.
        old.reset();
    }
    runningScene_ = target;
    // Must come before onEnter, so that entering nodes find the new scene and window size in the
    // context.
    updateNodeContext();
    if (target) {
        target->onEnter();
        target->onEnterTransitionDidFinish();
    }
}

// --- frames ---

void Director::dispatchInputEvent(const InputEvent& e) {
    TouchDispatcher& touches = TouchDispatcher::getInstance();
    switch (e.type) {
        case InputEvent::Type::TouchBegan:
            touches.touchBegan(e.touchId, e.designPoint);
            break;
        case InputEvent::Type::TouchMoved:
            touches.touchMoved(e.touchId, e.designPoint);
            break;
        case InputEvent::Type::TouchEnded:
            touches.touchEnded(e.touchId, e.designPoint);
            break;
        case InputEvent::Type::TouchCancelled:
            touches.touchCancelled(e.touchId, e.designPoint);
            break;
        case InputEvent::Type::EnterBackground:
            // Touches under way are cancelled before the delegate hears of the background, so
            // listeners are not left waiting for an end.
            touches.cancelAllTouches();
            Application::getInstance().enterBackground();
            break;
        case InputEvent::Type::EnterForeground:
            Application::getInstance().enterForeground();
            break;
        case InputEvent::Type::FocusLost:
        case InputEvent::Type::FocusGained:
        case InputEvent::Type::KeyPressed:
            break;
        case InputEvent::Type::LowMemory:
            releaseUnusedPictures();
            break;
        case InputEvent::Type::DeviceLost:
            if (renderer_) renderer_->deviceLost();
            break;
        case InputEvent::Type::Quit:
            end();
            break;
    }
    // Runs after the handling above and gets every event type, including those that are ignored
    // there.
    if (inputObserver_) inputObserver_(e);
}

void Director::handleInput() {
    if (!window_) return;
    events_.clear();
    window_->pollEvents(events_);
    // Moved out: a handler may end the director or swap windows and renderers.
    std::vector<InputEvent> events;
    events.swap(events_);
    for (InputEvent& e : events) {
        switch (e.type) {
            case InputEvent::Type::TouchBegan:
            case InputEvent::Type::TouchMoved:
            case InputEvent::Type::TouchEnded:
                // The renderer is looked up again for each event, since an earlier handler may
                // have swapped it. Without one, pixels count as design units.
                e.designPoint = renderer_ ? renderer_->pixelToDesign(e.pixelPoint) : e.pixelPoint;
                break;
            default:
                break;
        }
        dispatchInputEvent(e);
    }
}

void Director::drawScene() {
    if (renderer_) renderer_->beginFrame(clearColor_);
    // The scene is visited even without a renderer, so visit must cope with a null one.
    if (runningScene_) runningScene_->visit(renderer_, AffineTransform::IDENTITY);
    if (renderer_) renderer_->endFrame();
}

void Director::frame(float dt) {
    inFrame_ = true;
    deltaTime_ = dt;
    MainThreadQueue::getInstance().runPending();
    handleInput();
    if (animationStopped_) {
        // The input step sent the app to the background: the rest of this frame is skipped.
        AutoreleasePool::current().clear();
        inFrame_ = false;
        return;
    }
    // Pausing stops only the scheduler; input, scene changes and drawing go on, and the frame
    // still counts in the totals.
    if (!paused_) scheduler_->update(dt);
    applySceneChange();
    // Asked before this frame: what this frame does not draw is let go after it.
    const bool lowMemory = releasePicturesAsked_.exchange(false, std::memory_order_relaxed);
    // Reading after applySceneChange lets a request made during a scene change be served in this
    // frame. The exchange also clears the flag, so a later request is kept for the next frame.
    const bool unheld = releaseUnheldAsked_.exchange(false, std::memory_order_relaxed);
    drawScene();
    AutoreleasePool::current().clear();
    // Comes after the pool is drained, because a texture still held by an autoreleased object
    // would count as used.
    if (lowMemory || unheld) releasePictures(lowMemory);
    ++totalFrames_;
    totalTime_ += dt;
    inFrame_ = false;
}

void Director::releasePictures(bool lowMemory) {
    const uint64_t drawnFrame = renderer_ ? renderer_->getFrameCount() : 0;
    if (lowMemory)
        TextureCache::getInstance().releaseUnusedPictures(drawnFrame);
    else
        TextureCache::getInstance().removeUnusedTextures();
    // Repacking follows the release, when the dropped textures no longer take part.
    if (renderer_) renderer_->repackSharedPages();
#if defined(__GLIBC__)
    // What was let go (pixels, the driver's copies, anything freed before) leaves the process:
    // glibc keeps freed pages below a block in use resident otherwise.
    if (lowMemory) malloc_trim(0);
#endif
    ++pictureReleases_;
}

void Director::mainLoop() {
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - lastFrame_).count();
    lastFrame_ = now;
    // A long stall, such as a slow load, reaches the game as one step of at most
    // kMaxFrameDeltaSeconds.
    dt = std::clamp(dt, 0.f, kMaxFrameDeltaSeconds);
    if (animationStopped_) {
        // Stopped (background): only input is polled, so the return to the foreground is seen.
        handleInput();
        AutoreleasePool::current().clear();
        return;
    }
    if (nextDeltaTimeZero_) {
        dt = 0.f;
        nextDeltaTimeZero_ = false;
    }
    frame(dt);
}

void Director::stepFrames(int n, float dt) {
    // A stopped iteration uses up one of the n steps but does not raise totalFrames_.
    for (int i = 0; i < n && !quitRequested_; ++i) {
        if (animationStopped_) {
            handleInput();
            AutoreleasePool::current().clear();
            continue;
        }
        // The caller's dt holds even right after a resume, and no zero step is left over for
        // mainLoop.
        nextDeltaTimeZero_ = false;
        frame(dt);
    }
    // Keeps the time spent stepping out of the next measured delta.
    lastFrame_ = std::chrono::steady_clock::now();
}

void Director::run() {
    quitRequested_ = false;
    lastFrame_ = std::chrono::steady_clock::now();
    nextDeltaTimeZero_ = true;
    while (!quitRequested_) {
        auto start = std::chrono::steady_clock::now();
        mainLoop();
        auto budget = std::chrono::duration<double>(animationInterval_);
        auto spent = std::chrono::steady_clock::now() - start;
        // Sleeps only for what is left: with an interval of 20 ms, a frame of 5 ms sleeps about 15
        // ms and one of 25 ms not at all. Lost time is not caught up.
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
}

void Director::stopAnimation() {
    // Takes effect within the current frame only when set before its check after input; set during
    // the update, that frame still finishes and draws.
    animationStopped_ = true;
}

void Director::startAnimation() {
    if (!animationStopped_) return;
    animationStopped_ = false;
    // The time spent stopped is not a frame's worth of game time.
    nextDeltaTimeZero_ = true;
    lastFrame_ = std::chrono::steady_clock::now();
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    // Without this check, a resume while already running would cost the game one frame of time.
    if (!paused_) return;
    paused_ = false;
    nextDeltaTimeZero_ = true;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds <= 0.0) {
        logWarn("animation interval %f ignored", seconds);
        return;
    }
    animationInterval_ = seconds;
}

// --- output ---

void Director::setRenderer(Renderer* renderer) {
    renderer_ = renderer;
    Renderer::setCurrent(renderer);
    TextureCache::getInstance().setDrawsPixels(renderer_ && renderer_->kind() != Renderer::Kind::Null);
    // Covers a design size chosen before the renderer existed; setDesignResolutionSize covers the
    // opposite order.
    if (renderer_ && designSize_.width > 0.f) renderer_->setDesignResolution(designSize_, policy_);
    updateNodeContext();
}

Size Director::getWinSize() const {
    if (designSize_.width > 0.f) return designSize_;
    return renderer_ ? renderer_->getDesignSize() : Size::ZERO;
}

// The context holds what it was last given, so call this after any change to the running scene,
// renderer or design size.
void Director::updateNodeContext() {
    NodeContext& context = NodeContext::current();
    context.setRunningScene(runningScene_.get());
    context.setWinSize(getWinSize());
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f) {
        logError("design resolution %.0f x %.0f ignored", width, height);
        return;
    }
    designSize_ = Size(width, height);
    policy_ = policy;
    if (renderer_) renderer_->setDesignResolution(designSize_, policy_);
    updateNodeContext();
}

Size Director::getVisibleSize() const {
    Size design = renderer_ ? renderer_->getDesignSize() : getWinSize();
    if (renderer_ && policy_ == ResolutionPolicy::NoBorder && renderer_->getScaleX() > 0.f &&
        renderer_->getScaleY() > 0.f) {
        // NoBorder may push part of the design outside the window. A 960 x 640 design at scale 4/3
        // in 1280 x 720 pixels shows min(960, 960) by min(640, 540), so 960 x 540.
        Size pixels = renderer_->getPixelSize();
        return Size(std::min(design.width, pixels.width / renderer_->getScaleX()),
                    std::min(design.height, pixels.height / renderer_->getScaleY()));
    }
    return design;
}

Vec2 Director::getVisibleOrigin() const {
    Size design = renderer_ ? renderer_->getDesignSize() : getWinSize();
    Size visible = getVisibleSize();
    // The hidden part is split evenly between both sides: in that example the origin is (0, 50).
    return Vec2((design.width - visible.width) / 2.f, (design.height - visible.height) / 2.f);
}

Size Director::getFrameSize() const {
    return renderer_ ? renderer_->getPixelSize() : getWinSize();
}

void Director::reset() {
    stack_.clear();
    if (runningScene_) {
        // This reference keeps the scene alive through its exit calls, which already run with the
        // stack empty and runningScene_ null.
        RefPtr<Scene> old = runningScene_;
        runningScene_.reset();
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    updateNodeContext();
    TouchDispatcher::getInstance().removeAllEventListeners();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    // unscheduleAll also removed the action manager's own entry; unless it is added again, no
    // action would advance after a reset.
    ActionManager* actions = actionManager_.get();
    scheduler_->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false,
                               [actions](float dt) { actions->update(dt); });
    AutoreleasePool::current().clear();
    paused_ = false;
    animationStopped_ = false;
    quitRequested_ = false;
    nextDeltaTimeZero_ = true;
    totalFrames_ = 0;
    totalTime_ = 0;
    deltaTime_ = 0.f;
}

}  // namespace engine
