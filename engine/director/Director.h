#pragma once
// The director runs the game: the scene stack, the frame loop and its clock, the window it polls,
// the renderer it draws with, the scheduler, the action manager and the touch dispatcher. It fills
// the node context (NodeContext.h) that nodes reach these through.
//
// A frame: run the main-thread queue; poll the window's input and dispatch it (touches to the
// touch dispatcher, background / foreground / quit to the application); advance the scheduler
// (actions first, then updates and timers); switch to the scene asked for by push/pop/replace; draw
// the running scene; drain the autorelease pool. Scene changes asked for during a frame thus take
// effect before that frame is drawn, and `getRunningScene()` shows the new scene right after the
// frame. Changes are never applied in the middle of a callback, so a button may pop its own scene.
// The frame loop's dt is the time since the previous frame, but never more than
// kMaxFrameDeltaSeconds: after a stall nothing in the game jumps by more than a few frames.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class TouchDispatcher;

class Director {
  public:
    static Director& getInstance();

    // --- scenes ---
    // The first scene; when nothing runs yet it becomes the running scene at once.
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    // Back to the scene below; the only scene is never popped (logged).
    void popScene();
    void popToRootScene();
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    size_t getSceneCount() const { return stack_.size(); }
    // Bottom to top, including pushes asked for during this frame.
    const std::vector<RefPtr<Scene>>& getSceneStack() const { return stack_; }
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }

    // --- frames ---
    // The longest frame the loop lets the game see: 5 frames at 60 per second. A stall (a slow
    // disk, a debugger stop, a window held while dragged) then costs the game at most that much
    // time, so boss timers and flying coins cannot leap. Fixed steps (stepFrames) are not cut.
    static constexpr float kMaxFrameDeltaSeconds = 5.f / 60.f;
    // One frame with the time since the previous one from the monotonic clock (at most
    // kMaxFrameDeltaSeconds).
    void mainLoop();
    // `n` frames of exactly `dt` seconds each (tests, the scenario runner).
    void stepFrames(int n, float dt = 1.f / 60.f);
    // Frames until `end()` or a Quit event, paced to the animation interval.
    void run();
    void end() { quitRequested_ = true; }
    // One input event, touches in design points (the frame loop's input step; the scenario runner).
    // Focus changes are left to whoever watches the window (see host/desktop).
    void dispatchInputEvent(const InputEvent& event);
    // Called with every input event after it was dispatched (a session recorder); nullptr removes it.
    void setInputObserver(std::function<void(const InputEvent&)> observer) {
        inputObserver_ = std::move(observer);
    }
    bool isQuitRequested() const { return quitRequested_; }

    // Stops / restarts the frame loop (background / foreground): no updates, no drawing, input is
    // still polled. The first frame after the restart has dt = 0.
    void stopAnimation();
    void startAnimation();
    bool isAnimationStopped() const { return animationStopped_; }
    // Stops the scheduler and actions but keeps drawing.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    float getDeltaTime() const { return deltaTime_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    // Time the director has run frames for (the sum of dt).
    double getTotalTime() const { return totalTime_; }

    // --- input and output ---
    // The window whose events frames poll (not owned); nullptr polls nothing.
    void setWindow(Window* window) { window_ = window; }
    Window* getWindow() const { return window_; }
    // The renderer frames draw to (not owned); nullptr runs logic only.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(const Color4B& c) { clearColor_ = c; }
    // The game's design area; until it is set, the renderer's output size (zero without one).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getWinSize() const;
    // The part of the design area the player sees, in design points.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Pixel size of the output (the design size when there is no renderer).
    Size getFrameSize() const;
    void setContentScaleFactor(float f) { contentScaleFactor_ = f > 0.f ? f : 1.f; }
    float getContentScaleFactor() const { return contentScaleFactor_; }

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const;

    // --- memory ---
    // Pictures nothing holds any more (no sprite, no preload) are dropped after the next frame: asked
    // for after a scene is popped and by the game after a field change.
    void releaseUnheldPictures() { releaseUnheldAsked_.store(true, std::memory_order_relaxed); }
    // Memory is short (the host says so): besides those, pictures still held but not drawn by the
    // frame after the call let their pixels and device copies go (files read again when drawn), and
    // the freed heap is given back to the system.
    // Both are safe from any thread and from a signal handler: the release is made by the next
    // frame, once it is drawn.
    void releaseUnusedPictures() { releasePicturesAsked_.store(true, std::memory_order_relaxed); }
    // Times pictures were let go (tests and benchmarks).
    uint64_t getPictureReleaseCount() const { return pictureReleases_; }

    // Tears down every scene, schedule, action and listener (tests, shutdown).
    void reset();

  private:
    Director();
    ~Director();
    void frame(float dt);
    void handleInput();
    void applySceneChange();
    void drawScene();
    // Tells the node context the scene on screen and the design area.
    void updateNodeContext();

    void releasePictures(bool lowMemory);

    std::atomic<bool> releasePicturesAsked_{false};
    std::atomic<bool> releaseUnheldAsked_{false};
    uint64_t pictureReleases_ = 0;
    Scheduler* scheduler_;  // the node context's
    std::unique_ptr<ActionManager> actionManager_;
    Window* window_ = nullptr;
    Renderer* renderer_ = nullptr;

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> runningScene_;
    bool sendCleanupToScene_ = false;

    Size designSize_;  // zero until set
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float contentScaleFactor_ = 1.f;
    Color4B clearColor_ = Color4B::BLACK;

    double animationInterval_ = 1.0 / 60.0;
    bool animationStopped_ = false;
    bool paused_ = false;
    bool nextDeltaTimeZero_ = true;
    // Also set from a signal handler (the desktop's Ctrl-C): lock-free, never torn.
    std::atomic<bool> quitRequested_{false};
    bool inFrame_ = false;
    float deltaTime_ = 0.f;
    double totalTime_ = 0;
    uint64_t totalFrames_ = 0;
    std::chrono::steady_clock::time_point lastFrame_;
    std::vector<InputEvent> events_;
    std::function<void(const InputEvent&)> inputObserver_;
};

}  // namespace engine
