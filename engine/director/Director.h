#pragma once
// The director runs the game: the scene stack, the frame loop and its clock, the renderer, the
// scheduler, the action manager and the touch dispatcher.
//
// A frame: run the main-thread queue; poll the renderer's input and dispatch it (touches to the
// touch dispatcher, background / foreground / quit to the application); advance the scheduler
// (actions first, then updates and timers); switch to the scene asked for by push/pop/replace; draw
// the running scene; drain the autorelease pool. Scene changes asked for during a frame thus take
// effect before that frame is drawn, and `getRunningScene()` shows the new scene right after the
// frame. Changes are never applied in the middle of a callback, so a button may pop its own scene.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class TouchDispatcher;

class Director {
  public:
    static Director* getInstance();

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
    // One frame with the time since the previous one from the monotonic clock.
    void mainLoop();
    // `n` frames of exactly `dt` seconds each (tests, the scenario runner).
    void stepFrames(int n, float dt = 1.f / 60.f);
    // Frames until `end()` or a Quit event, paced to the animation interval.
    void run();
    void end() { quitRequested_ = true; }
    // One input event as the renderer reports it (the frame loop's input step; the scenario runner).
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
    // A desktop window that stays unfocused this long (in frame time) counts as gone to the
    // background, as a phone app does when the player turns to another one; the focus back returns.
    static constexpr float kUnfocusedBackgroundSeconds = 30.f;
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

    // --- output ---
    // The renderer frames draw to (not owned); nullptr runs logic only.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(const Color4B& c) { clearColor_ = c; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getWinSize() const { return designSize_; }
    // The part of the design area the player sees, in design points.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Pixel size of the output (the design size when there is no renderer).
    Size getFrameSize() const;
    void setContentScaleFactor(float f) { contentScaleFactor_ = f > 0.f ? f : 1.f; }
    float getContentScaleFactor() const { return contentScaleFactor_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const;

    // Draw order stamp for the next visited node (visit uses it; touch priority follows it).
    uint64_t nextDrawOrder() { return ++drawOrder_; }

    // Tears down every scene, schedule, action and listener (tests, shutdown).
    void reset();

  private:
    Director();
    ~Director();
    void frame(float dt);
    void handleInput();
    void checkUnfocusedTime(float dt);
    void applySceneChange();
    void drawScene();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    Renderer* renderer_ = nullptr;

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> runningScene_;
    bool sendCleanupToScene_ = false;

    Size designSize_{640.f, 1136.f};
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float contentScaleFactor_ = 1.f;
    Color4B clearColor_ = Color4B::BLACK;

    double animationInterval_ = 1.0 / 60.0;
    bool animationStopped_ = false;
    bool paused_ = false;
    bool nextDeltaTimeZero_ = true;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    bool unfocused_ = false;
    float unfocusedTime_ = 0.f;
    bool backgroundForFocus_ = false;  // the background was entered because of the lost focus
    float deltaTime_ = 0.f;
    double totalTime_ = 0;
    uint64_t totalFrames_ = 0;
    uint64_t drawOrder_ = 0;
    std::chrono::steady_clock::time_point lastFrame_;
    std::vector<InputEvent> events_;
    std::function<void(const InputEvent&)> inputObserver_;
};

}  // namespace engine
