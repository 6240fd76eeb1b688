/*
 * Steps the process-wide director frame by frame and checks what a frame does with scene changes,
 * queued tasks, updates, autoreleased objects, input events and time. A case runs a scene, queues
 * changes or window events, then calls stepFrames for a chosen time step or mainLoop for measured
 * time, and compares a log or a counter with the expected result. The fixtures reset the director
 * before and after each case because it is shared. A window, renderer or delegate belongs to the
 * case that sets it, so it has to be unset before it is destroyed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/time/MainThreadQueue.h"

namespace {

using namespace engine;

// A scene that logs its lifecycle and its death.
class LogScene : public Scene {
  public:
    // Name and log are set before the scene is handed out because the hooks and the destructor
    // write through log_, which is null until then. The result is autoreleased: give it to the
    // director before the next frame ends, or it dies and logs that too.
    static LogScene* create(std::string name, std::vector<std::string>* log) {
        auto* s = new LogScene();
        s->name_ = std::move(name);
        s->log_ = log;
        s->init();
        s->autorelease();
        return s;
    }
    // The base call comes first, so the entry is written once the scene has really entered; onExit
    // keeps the same order.
    void onEnter() override {
        Scene::onEnter();
        log_->push_back("enter " + name_);
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back("exit " + name_);
    }

  protected:
    // Runs when the last reference goes, which is how a test sees the moment the director lets a
    // scene go. The vector behind log_ must therefore outlive the scene.
    ~LogScene() override { log_->push_back("dead " + name_); }
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

class DirectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d = &Director::getInstance();
        // Some cases compare totals with absolute values, such as 3 frames or 0.55 seconds, so
        // counts left over from an earlier case would break them.
        d->reset();
    }
    // The reset happens while the fixture's log is still alive. A scene released here writes its
    // death into that vector, which would be gone if the release came after the fixture's members
    // were destroyed.
    void TearDown() override { d->reset(); }
    Director* d = nullptr;
    std::vector<std::string> log;
};

TEST_F(DirectorTest, SceneStackChangesShowAfterTheFrame) {
    auto* root = LogScene::create("root", &log);
    d->runWithScene(root);
    EXPECT_EQ(d->getRunningScene(), root) << "the first scene runs at once";

    auto* map = LogScene::create("map", &log);
    d->pushScene(map);
    // A push is only a request: root keeps running until the end of the next frame, and only then
    // does map take over.
    EXPECT_EQ(d->getRunningScene(), root);
    d->stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), map);
    EXPECT_EQ(d->getSceneCount(), 2u);

    // The new scene takes map's place on the stack, so root stays beneath it and the later pop
    // uncovers root, not map.
    d->replaceScene(LogScene::create("story", &log));
    d->stepFrames(1);
    d->popScene();
    d->stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), root);
    // The outgoing scene exits before the next one enters. A scene that is merely covered, like
    // root, exits without dying, while a replaced or popped one is destroyed before its successor
    // enters.
    EXPECT_EQ(log, (std::vector<std::string>{"enter root", "exit root", "enter map", "exit map", "dead map",
                                             "enter story", "exit story", "dead story", "enter root"}));

    d->popScene();  // the last scene stays
    d->stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), root);
}

TEST_F(DirectorTest, PopToRootAndSeveralChangesInOneFrame) {
    auto* root = LogScene::create("root", &log);
    d->runWithScene(root);
    d->pushScene(LogScene::create("a", &log));
    // Two pushes before one frame give one change of running scene: root exits and b enters, with
    // a lying between them on the stack.
    d->pushScene(LogScene::create("b", &log));
    d->stepFrames(1);
    // The stack is root, a, b. The log shows a going first, since it is not running and needs no
    // exit, then b exiting and dying, then root entering again.
    d->popToRootScene();
    d->stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), root);
    EXPECT_EQ(d->getSceneCount(), 1u);
    // "a" was covered before it ever ran.
    EXPECT_EQ(log, (std::vector<std::string>{"enter root", "exit root", "enter b", "dead a", "exit b",
                                             "dead b", "enter root"}));
}

TEST_F(DirectorTest, CoveredSceneIsPausedUntilUncovered) {
    auto* root = Scene::create();
    d->runWithScene(root);
    int ticks = 0;
    // An interval of 0 asks for a call on each frame, so ticks counts the frames in which root was
    // updated.
    root->schedule([&](float) { ++ticks; }, 0.f, "tick");
    d->stepFrames(3);
    d->pushScene(Scene::create());
    d->stepFrames(1);  // the push lands after this frame's updates
    // Three frames alone plus the one in which the push was pending make 4.
    EXPECT_EQ(ticks, 4);
    d->stepFrames(10);
    EXPECT_EQ(ticks, 4);
    d->popScene();
    // The first of these frames still belongs to the top scene and ends with the pop. Only the
    // second updates root, so 4 becomes 5 and not 6.
    d->stepFrames(2);
    EXPECT_EQ(ticks, 5) << "the uncovered scene resumes from the frame after the pop";
}

TEST_F(DirectorTest, SceneMayPopItselfFromItsOwnCallback) {
    auto* root = Scene::create();
    d->runWithScene(root);
    auto* top = LogScene::create("top", &log);
    d->pushScene(top);
    d->stepFrames(1);
    // At the default step of 1/60 second the delay lasts about three frames. The five frames
    // stepped below leave room for the callback to run and for the pop to land.
    top->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                        d->popScene();
                                        // If the pop destroyed the scene at once, this call would
                                        // touch a freed object, and so would the action that is
                                        // still running the callback. The release has to wait
                                        // until the frame's updates are over.
                                        top->setTag(3);  // still alive inside its own callback
                                    }),
                                    nullptr));
    d->stepFrames(5);
    EXPECT_EQ(d->getRunningScene(), root);
    // Root is a plain scene and writes nothing, so the death of top is the last entry even though
    // root enters afterwards.
    EXPECT_EQ(log.back(), "dead top");
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFramesAndRestartsWithZeroDelta) {
    d->runWithScene(Scene::create());
    d->stepFrames(2);
    uint64_t frames = d->getTotalFrames();
    d->stopAnimation();
    d->stepFrames(5);
    // Both ways of running a frame must respect the stop, so the counter is compared only after
    // stepFrames and mainLoop have been tried.
    d->mainLoop();
    EXPECT_EQ(d->getTotalFrames(), frames);
    d->startAnimation();
    d->mainLoop();
    EXPECT_EQ(d->getTotalFrames(), frames + 1);
    // The time spent stopped is not charged to the first frame after the restart; otherwise the
    // game would jump ahead by the length of the stop.
    EXPECT_EQ(d->getDeltaTime(), 0.f);
}

TEST_F(DirectorTest, MainThreadQueueRunsAtTheStartOfTheFrame) {
    auto* scene = Scene::create();
    d->runWithScene(scene);
    std::vector<std::string> order;
    scene->schedule([&](float) { order.push_back("update"); }, 0.f, 0, 0.f, "u");
    // Posted after the update was scheduled and still run before it: the queue is emptied ahead of
    // the scheduler, so an update already sees what a posted task changed in the same frame.
    MainThreadQueue::getInstance().post([&] { order.push_back("task"); });
    d->stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"task", "update"}));
}

TEST_F(DirectorTest, AutoreleasePoolIsDrainedAfterEveryFrame) {
    d->runWithScene(Scene::create());
    // Nobody keeps this scene, so it just sits in the current pool until the frame ends. The check
    // before the step proves that there was something to drain.
    Scene::create();
    EXPECT_GT(AutoreleasePool::current().size(), 0u);
    d->stepFrames(1);
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
}

// Notes application events in the order they arrive and answers background and foreground by
// stopping and starting the director's frames, which the tests then read through
// isAnimationStopped().
class RecordingDelegate : public ApplicationDelegate {
  public:
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidEnterBackground() override {
        calls.push_back("background");
        Director::getInstance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        calls.push_back("foreground");
        Director::getInstance().startAnimation();
    }
    std::vector<std::string> calls;
};

TEST_F(DirectorTest, BackgroundAndForegroundReachTheDelegateOnce) {
    RecordingDelegate delegate;
    Application::getInstance().setDelegate(&delegate);
    EXPECT_TRUE(Application::getInstance().launch());
    d->runWithScene(Scene::create());
    InputEvent bg{InputEvent::Type::EnterBackground, 0, {}};
    InputEvent fg{InputEvent::Type::EnterForeground, 0, {}};
    d->dispatchInputEvent(bg);
    // The repeat is deliberate: a second event of the same kind in a row must not reach the
    // delegate. With the doubled foreground below, calls holds three entries instead of five.
    d->dispatchInputEvent(bg);
    EXPECT_TRUE(d->isAnimationStopped());
    d->dispatchInputEvent(fg);
    d->dispatchInputEvent(fg);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
    EXPECT_FALSE(d->isAnimationStopped());
    d->dispatchInputEvent({InputEvent::Type::Quit, 0, {}});
    EXPECT_TRUE(d->isQuitRequested());
    // The delegate is a local of this test while the application lives on, so the pointer must be
    // taken back before the test returns.
    Application::getInstance().setDelegate(nullptr);
}

// A window whose input is scripted by the test: each frame's poll hands out what was queued.
class ScriptedWindow : public Window {
  public:
    // Events are appended, so whatever the caller already has in the vector stays. The queue is
    // then emptied so that an event is delivered once, and polls rises even when there was nothing
    // to hand out.
    void pollEvents(std::vector<InputEvent>& out) override {
        ++polls;
        out.insert(out.end(), queued.begin(), queued.end());
        queued.clear();
    }
    std::vector<InputEvent> queued;
    int polls = 0;
};

// Fills in the pixel and leaves the field before it at its default, so a position that a listener
// sees can only have been worked out from the pixel.
InputEvent touchAtPixel(InputEvent::Type type, int id, Vec2 pixel) {
    return {type, id, {}, pixel};
}

// Input comes from a scripted window; the application's delegate records what it hears.
class WindowedDirectorTest : public DirectorTest {
  protected:
    void SetUp() override {
        // The base set-up resets the director, so it has to come before the window and the
        // delegate are installed.
        DirectorTest::SetUp();
        d->setWindow(&window);
        Application::getInstance().setDelegate(&delegate);
    }
    void TearDown() override {
        // Window and delegate are members of the fixture and die with it, while the application
        // and the director stay. Both pointers are cleared before the final reset.
        Application::getInstance().setDelegate(nullptr);
        d->setWindow(nullptr);
        DirectorTest::TearDown();
    }
    ScriptedWindow window;
    RecordingDelegate delegate;
};

TEST_F(WindowedDirectorTest, PolledInputBecomesTouchesAndTheBackgroundCancelsThem) {
    auto* scene = Scene::create();
    d->runWithScene(scene);
    int updates = 0;
    scene->schedule([&](float) { ++updates; }, 0.f, "count");
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("began " + std::to_string(int(t->getLocation().x)));
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        log.push_back("moved " + std::to_string(int(t->getLocation().x)));
    };
    l->onTouchEnded = [&](Touch*, Event*) { log.push_back("ended"); };
    l->onTouchCancelled = [&](Touch*, Event*) { log.push_back("cancelled"); };
    TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, scene);

    // Without a renderer window pixels are design points.
    window.queued = {touchAtPixel(InputEvent::Type::TouchBegan, 0, {10, 20}),
                     touchAtPixel(InputEvent::Type::TouchMoved, 0, {30, 20})};
    d->stepFrames(1);
    // Finger 0 lifts and finger 1 lands in the same poll. Finger 1 is left down on purpose, so
    // that the background event below has a touch to cancel.
    window.queued = {touchAtPixel(InputEvent::Type::TouchEnded, 0, {30, 20}),
                     touchAtPixel(InputEvent::Type::TouchBegan, 1, {50, 5})};
    d->stepFrames(1);
    EXPECT_EQ(updates, 2);

    // Leaving with a finger down: the touch is cancelled, the game hears it, frames stop.
    window.queued = {{InputEvent::Type::EnterBackground, 0, {}, {}}};
    // Input is read before the updates and the stop takes effect in the same frame: updates stays
    // at 2 even though this frame was asked for.
    d->stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"began 10", "moved 30", "ended", "began 50", "cancelled"}));
    EXPECT_TRUE(d->isAnimationStopped());
    int polls = window.polls;
    d->stepFrames(10);
    EXPECT_EQ(updates, 2) << "no game time passes in the background";
    EXPECT_EQ(window.polls, polls + 10) << "input is still polled, so the return is seen";

    window.queued = {{InputEvent::Type::EnterForeground, 0, {}, {}}};
    d->stepFrames(1);
    EXPECT_FALSE(d->isAnimationStopped());
    d->stepFrames(1);
    // Two frames were stepped since the return was queued but only one of them updated the scene,
    // so 2 becomes 3.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"background", "foreground"}));

    window.queued = {{InputEvent::Type::Quit, 0, {}, {}}};
    // Five frames are asked for and one is run: the quit is polled at its start, its update takes
    // the count from 3 to 4, and the rest are dropped.
    d->stepFrames(5);
    EXPECT_TRUE(d->isQuitRequested());
    EXPECT_EQ(updates, 4) << "the frame that saw the quit finishes; none follows";
}

TEST_F(WindowedDirectorTest, WindowPixelsReachTouchesAsDesignPointsAndFocusChangesNothing) {
    // Half-size output, letterboxed left and right: design (x, y) is at pixel (60 + x/2, 568 - y/2).
    d->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    // The scale is the smaller of 440/640 = 0.6875 and 568/1136 = 0.5. The picture is then 320
    // pixels wide, which leaves bars of (440 - 320) / 2 = 60 pixels left and right.
    auto renderer = createNullRenderer(440, 568);
    d->setRenderer(renderer.get());
    auto* scene = Scene::create();
    d->runWithScene(scene);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("began " + std::to_string(int(t->getLocation().x)) + "," +
                      std::to_string(int(t->getLocation().y)));
        return true;
    };
    l->onTouchEnded = [&](Touch* t, Event*) {
        log.push_back("ended " + std::to_string(int(t->getLocation().x)) + "," +
                      std::to_string(int(t->getLocation().y)));
    };
    TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, scene);

    // Pixel (60, 568) gives design (0, 0), and (380, 0) gives ((380 - 60) * 2, 568 * 2) = (640,
    // 1136). The lost focus between them must not cancel the touch, or the log would lack its end.
    window.queued = {touchAtPixel(InputEvent::Type::TouchBegan, 0, {60, 568}),
                     {InputEvent::Type::FocusLost, 0, {}, {}},
                     touchAtPixel(InputEvent::Type::TouchEnded, 0, {380, 0})};
    d->stepFrames(1);
    // Long unfocused: whether that means going away is for the desktop side to say.
    window.queued = {{InputEvent::Type::FocusLost, 0, {}, {}}};
    d->stepFrames(3600);
    EXPECT_EQ(log, (std::vector<std::string>{"began 0,0", "ended 640,1136"}));
    EXPECT_FALSE(d->isAnimationStopped());
    EXPECT_EQ(delegate.calls, std::vector<std::string>{});
    // Waiting for TearDown would be too late: the renderer is a local and is destroyed as soon as
    // the test body returns.
    d->setRenderer(nullptr);
}

TEST_F(DirectorTest, PauseHoldsGameTimeAndFrameSettingsRefuseNonsense) {
    auto* scene = Scene::create();
    d->runWithScene(scene);
    int updates = 0;
    scene->schedule([&](float) { ++updates; }, 0.f, "count");
    d->pause();
    d->stepFrames(3);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(d->getTotalFrames(), 3u) << "a paused director still draws";
    d->resume();
    d->stepFrames(2, 0.25f);
    EXPECT_EQ(updates, 2);
    // The three paused frames count towards the total time although no update ran: 3/60 + 2 * 0.25
    // = 0.55 seconds.
    EXPECT_NEAR(d->getTotalTime(), 3.0 / 60.0 + 0.5, 1e-6);

    double interval = d->getAnimationInterval();
    d->setAnimationInterval(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 30.0);
    // Zero and negative intervals are ignored, so the last good value stays in force.
    d->setAnimationInterval(0.0);
    d->setAnimationInterval(-1.0);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 30.0);
    d->setAnimationInterval(interval);

    d->setContentScaleFactor(640.f / 1080.f);
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 640.f / 1080.f);
    // Unlike the interval, a scale of zero does not keep the earlier value but falls back to 1.
    d->setContentScaleFactor(0.f);
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 1.f);
}

TEST_F(DirectorTest, MainLoopMeasuresTimeOnTheMonotonicClock) {
    auto* scene = Scene::create();
    d->runWithScene(scene);
    std::vector<float> dts;
    scene->schedule([&](float dt) { dts.push_back(dt); }, 0.f, "dt");
    d->mainLoop();  // the first frame after a start counts no time
    d->mainLoop();
    d->mainLoop();
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_EQ(dts[0], 0.f);
    // Only a time that does not run backwards can be asked for here, since empty frames may follow
    // each other too closely for a fixed lower bound.
    EXPECT_GE(dts[1], 0.f);
    EXPECT_GE(dts[2], 0.f);
    EXPECT_NEAR(d->getTotalTime(), double(dts[1]) + double(dts[2]), 1e-6);
}

TEST_F(DirectorTest, AStalledFrameCountsAsAFewFramesOnlyButFixedStepsAreKept) {
    auto* scene = Scene::create();
    d->runWithScene(scene);
    std::vector<float> dts;
    scene->schedule([&](float dt) { dts.push_back(dt); }, 0.f, "dt");
    auto* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(MoveBy::create(10.f, Vec2(1000, 0)));  // 100 points a second
    // This frame counts no time and sets the starting point, so the sleep falls wholly between two
    // measured frames.
    d->mainLoop();
    // A stall far longer than the clamp (sleep_for waits at least this long).
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    d->mainLoop();
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_EQ(dts[1], Director::kMaxFrameDeltaSeconds);
    // Uncut, the sleep of at least 0.25 seconds would have moved the node 25 points or more.
    EXPECT_NEAR(mover->getPositionX(), 100.f * Director::kMaxFrameDeltaSeconds, 1e-3f)
        << "actions see the cut frame, not the stall";

    d->stepFrames(1, 0.5f);  // the runner's and tests' own step is what they ask for
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_EQ(dts[2], 0.5f);
}

TEST_F(DirectorTest, ShowAllLetterboxesAWideWindowAndKeepsTheDesignAreaVisible) {
    d->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    struct Case {
        int w, h;
    };
    // The scales are 1.6875, 1 and 0.5. The first window gets bars of 1.5 pixels above and below,
    // the second 248 pixels left and right, the third 284 pixels above and below.
    for (Case c : {Case{1080, 1920}, Case{1136, 1136}, Case{320, 1136}}) {
        auto renderer = createNullRenderer(c.w, c.h);
        d->setRenderer(renderer.get());
        EXPECT_EQ(d->getVisibleSize(), Size(640, 1136)) << c.w << "x" << c.h;
        EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 0));
        float scale = std::min(c.w / 640.f, c.h / 1136.f);
        EXPECT_FLOAT_EQ(renderer->getScaleX(), scale);
        EXPECT_FLOAT_EQ(renderer->getScaleY(), scale);
        // The design area's corners land inside the window, centred.
        Vec2 bottomLeft = renderer->designToPixel({0, 0});
        Vec2 topRight = renderer->designToPixel({640, 1136});
        EXPECT_NEAR(bottomLeft.x, (c.w - 640 * scale) / 2, 0.5f);
        // Pixel y grows downwards from the window's top while design y grows upwards, so the top
        // edge of the design area lies one bar height from zero.
        EXPECT_NEAR(topRight.y, (c.h - 1136 * scale) / 2, 0.5f);
        // Each turn of the loop owns its renderer, so it is taken from the director before the
        // turn ends.
        d->setRenderer(nullptr);
    }
}

TEST_F(DirectorTest, DesignResolutionWithAndWithoutRenderer) {
    d->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    EXPECT_EQ(d->getWinSize(), Size(640, 1136));
    EXPECT_EQ(d->getVisibleSize(), Size(640, 1136));
    EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 0));

    auto renderer = createNullRenderer(1080, 1920);
    d->setRenderer(renderer.get());
    EXPECT_EQ(d->getVisibleSize(), Size(640, 1136)) << "show-all keeps the whole design area visible";
    // The frame size is in window pixels and follows the renderer, while the window and visible
    // sizes stay in design points.
    EXPECT_EQ(d->getFrameSize(), Size(1080, 1920));
    d->runWithScene(Scene::create());
    d->stepFrames(3);  // logic frames through the null renderer
    EXPECT_EQ(d->getTotalFrames(), 3u);
    d->setRenderer(nullptr);
    // One bad side refuses the whole call: the usable height of 10 is not taken over either.
    d->setDesignResolutionSize(0, 10, ResolutionPolicy::ShowAll);  // refused
    EXPECT_EQ(d->getWinSize(), Size(640, 1136));
}

// Memory is short: what is let go leaves the process too, not only the allocator's free lists (a
// phone counts the resident pages). 32 MB freed below a block still in use stays resident until then.
TEST_F(DirectorTest, LowMemoryGivesFreedHeapBackToTheSystem) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "glibc's own allocator only";
#else
    // The second number in statm counts resident pages. Multiplied by the page size and divided
    // down, it gives whole megabytes, rounded down.
    auto residentMb = [] {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
    };
    d->runWithScene(Scene::create());
    // One frame runs before measuring, so that memory taken by the first frame is already part of
    // the baseline.
    d->stepFrames(1, 1.f / 60.f);
    const long before = residentMb();
    constexpr size_t kBlock = 64 * 1024;  // under the size glibc maps on its own
    std::vector<std::unique_ptr<char[]> > blocks;
    for (int i = 0; i < 512; ++i) {
        blocks.emplace_back(new char[kBlock]);
        // Fresh pages become resident only when written, so without this fill the blocks might
        // hardly show in the count.
        std::memset(blocks.back().get(), 1, kBlock);
    }
    auto pin = std::make_unique<char[]>(64);  // above them: the heap cannot shrink from its top
    blocks.clear();
    // Makes sure the case is worth testing: had the allocator already returned the memory by
    // itself, the final check would pass without the event. The margin of 8 MB is well below the
    // 32 MB freed and leaves room for other changes.
    ASSERT_GT(residentMb(), before + 8) << "freed, but still resident";
    InputEvent low;
    low.type = InputEvent::Type::LowMemory;
    d->dispatchInputEvent(low);
    d->stepFrames(1, 1.f / 60.f);
    EXPECT_LT(residentMb(), before + 8) << "the freed pages left the process";
#endif
}

}  // namespace
