/*
 * Drives the scheduler with chosen time steps and checks which callbacks ran, how often and in
 * what order. The plain tests own a local Scheduler and pass addresses of local variables as
 * targets, so a target is just an identity. The fixture tests go through whole director frames and
 * a Ticker node, whose counters record the calls. Within one update, per-frame callbacks run by
 * priority and timers follow. Stopping or pausing something from inside a callback counts for the
 * rest of that pass, while a newly added timer waits for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/nodes/Node.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Scheduler.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace {

using engine::Node;
using engine::Scheduler;

// The base fixture supplies the scene, the director and frames() that the node tests rely on.
class SchedulerTest : public enginetest::DirectorTest {};

// A node with member selectors, as game layers use them.
class Ticker : public Node {
  public:
    // The node is handed to the autorelease pool, so a test has to add it to the scene to keep it
    // alive across frames.
    static Ticker* create() {
        auto* t = new Ticker();
        t->init();
        t->autorelease();
        return t;
    }
    void everySecond(float) { ++seconds; }
    void once(float) { ++onces; }
    // Removes its own timer while that timer is being called. Scheduled with interval 0 it would
    // otherwise count up every frame, so a final count of 1 shows that the removal held.
    void selfStopping(float) {
        ++stops;
        unschedule(&Ticker::selfStopping);
    }
    void update(float dt) override {
        ++updates;
        total += dt;
    }
    int seconds = 0, onces = 0, stops = 0, updates = 0;
    double total = 0;
};

TEST(Scheduler, UpdatesRunByPriorityThenArrival) {
    Scheduler s;
    std::vector<std::string> order;
    int a, b, c, d;
    // Registered out of priority order on purpose: lower numbers go first, and the two callbacks
    // at 5 keep the order in which they were added.
    s.scheduleUpdate(&a, 5, false, [&](float) { order.push_back("a5"); });
    s.scheduleUpdate(&b, -1, false, [&](float) { order.push_back("b-1"); });
    s.scheduleUpdate(&c, 5, false, [&](float) { order.push_back("c5"); });
    s.scheduleUpdate(&d, 0, false, [&](float) { order.push_back("d0"); });
    s.update(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"b-1", "d0", "a5", "c5"}));
}

TEST(Scheduler, IntervalsRepeatsAndDelaysCountFixedFrames) {
    Scheduler s;
    int target;
    std::vector<int> half, limited, delayed, once;
    int frame = 0;
    // At 60 updates per second, 0.5 s is 30 frames, hence calls at 30, 60 and 90.
    s.schedule([&](float) { half.push_back(frame); }, &target, 0.5f, false, "half");
    // Fires at 0.2 s, then three more times every 0.1 s.
    s.schedule([&](float) { limited.push_back(frame); }, &target, 0.1f, 3, 0.2f, false, "limited");
    // The delay replaces the first interval instead of adding to it: 0.25 s is frame 15, then 1 s
    // more is frame 75. The next call would be frame 135, past the end of the loop.
    s.schedule([&](float) { delayed.push_back(frame); }, &target, 1.f, Scheduler::REPEAT_FOREVER, 0.25f,
               false, "delayed");
    // A repeat count of 0 means a single call, here after 0.1 s or 6 frames.
    s.schedule([&](float) { once.push_back(frame); }, &target, 0.f, 0, 0.1f, false, "once");
    // Counting from 1 makes the recorded number equal to the updates made so far, including the
    // current one.
    for (frame = 1; frame <= 90; ++frame)
        s.update(1.f / 60.f);
    EXPECT_EQ(half, (std::vector<int>{30, 60, 90}));
    EXPECT_EQ(limited, (std::vector<int>{12, 18, 24, 30}));
    EXPECT_EQ(delayed, (std::vector<int>{15, 75}));
    EXPECT_EQ(once, (std::vector<int>{6}));
    // Timers that used up their repeats are gone from the scheduler without an explicit
    // unschedule.
    EXPECT_FALSE(s.isScheduled("limited", &target));
    EXPECT_FALSE(s.isScheduled("once", &target));
    EXPECT_TRUE(s.isScheduled("half", &target));
}

TEST(Scheduler, TimerCallbackSeesTheTimeSinceItsLastCall) {
    Scheduler s;
    int target;
    std::vector<float> dts;
    s.schedule([&](float dt) { dts.push_back(dt); }, &target, 0.5f, false, "k");
    for (int i = 0; i < 60; ++i)
        s.update(1.f / 60.f);
    // Must stop the test on failure, since the next check indexes the vector.
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_NEAR(dts[0], 0.5f, 1e-4);
    // A long stall fires once, not once per missed interval.
    s.update(3.f);
    // Three seconds hold six intervals of 0.5 s, yet only one call is added to the earlier two.
    EXPECT_EQ(dts.size(), 3u);
}

TEST(Scheduler, UnscheduleAndScheduleFromInsideCallbacks) {
    Scheduler s;
    int target, other;
    int selfCount = 0, victimCount = 0, lateCount = 0;
    // The order of these three registrations matters: "killer" has to run before "victim" in the
    // same update. Interval 0 makes a timer due on every update.
    s.schedule(
        [&](float) {
            ++selfCount;
            s.unschedule("self", &target);
        },
        &target, 0.f, false, "self");
    // Limited to one call, so "late" is scheduled once and its count in the second update is
    // unambiguous.
    s.schedule(
        [&](float) {
            s.unschedule("victim", &other);  // before the victim's turn this frame
            s.schedule([&](float) { ++lateCount; }, &target, 0.f, false, "late");
        },
        &target, 0.f, 0, 0.f, false, "killer");
    s.schedule([&](float) { ++victimCount; }, &other, 0.f, false, "victim");
    s.update(0.1f);
    EXPECT_EQ(selfCount, 1);
    EXPECT_EQ(victimCount, 0);
    EXPECT_EQ(lateCount, 0) << "a timer added during the update starts next frame";
    s.update(0.1f);
    EXPECT_EQ(selfCount, 1);
    EXPECT_EQ(lateCount, 1);
}

TEST(Scheduler, AFinishedTimerMayScheduleItselfAgain) {
    Scheduler s;
    int target;
    int calls = 0;
    // The lambda captures the std::function that holds it, so each call can schedule the same
    // callback under the same key. The timer is on its last call at that moment, and the new one
    // must survive the removal of the finished one. The third call schedules nothing.
    std::function<void(float)> again = [&](float) {
        if (++calls < 3) s.schedule(again, &target, 0.f, 0, 0.f, false, "again");
    };
    s.schedule(again, &target, 0.f, 0, 0.f, false, "again");
    // Two updates more than needed, to show that the chain ends at three calls.
    for (int i = 0; i < 5; ++i)
        s.update(0.1f);
    EXPECT_EQ(calls, 3);
}

TEST(Scheduler, PausedTargetsStandStill) {
    Scheduler s;
    int target;
    int updates = 0, ticks = 0;
    s.scheduleUpdate(&target, 0, false, [&](float) { ++updates; });
    s.schedule([&](float) { ++ticks; }, &target, 0.1f, false, "t");
    s.pauseTarget(&target);
    // Half a second passes, enough for five ticks of 0.1 s if paused time were counted.
    for (int i = 0; i < 30; ++i)
        s.update(1.f / 60.f);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(ticks, 0);
    s.resumeTarget(&target);
    // Six frames make 0.1 s, exactly one interval when counting starts at the resume.
    for (int i = 0; i < 6; ++i)
        s.update(1.f / 60.f);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(ticks, 1) << "paused time does not count towards the interval";
    // Clears both kinds of entry for the target, the per-frame update and the keyed timer.
    s.unscheduleAllForTarget(&target);
    EXPECT_FALSE(s.isUpdateScheduled(&target));
    EXPECT_EQ(s.timerCount(), 0u);
}

TEST_F(SchedulerTest, NodeSelectorsUpdatesAndOnce) {
    Ticker* t = Ticker::create();
    scene->addChild(t);
    t->schedule(&Ticker::everySecond, 1.0f);
    t->scheduleOnce(&Ticker::once, 0.5f);
    t->schedule(&Ticker::selfStopping, 0.f);
    t->scheduleUpdate();
    // Two seconds of frames: two calls at 1 s intervals, one at 0.5 s, and 120 updates whose steps
    // add up to 2.0.
    frames(120);
    EXPECT_EQ(t->seconds, 2);
    EXPECT_EQ(t->onces, 1);
    EXPECT_EQ(t->stops, 1);
    EXPECT_EQ(t->updates, 120);
    EXPECT_NEAR(t->total, 2.0, 1e-4);
    EXPECT_TRUE(t->isScheduled(&Ticker::everySecond));
    EXPECT_FALSE(t->isScheduled(&Ticker::once));

    // Rescheduling the same selector changes its interval instead of adding a second timer.
    t->schedule(&Ticker::everySecond, 0.5f);
    // One more second at 0.5 s gives two further calls, 4 in total. Had the old 1 s timer stayed
    // beside the new one, the count would be 5.
    frames(60);
    EXPECT_EQ(t->seconds, 4);

    t->pause();
    frames(60);
    EXPECT_EQ(t->updates, 180);
    t->resume();
    // Called after the resume, so the unchanged counters below are due to the unscheduling and not
    // to the pause.
    t->unscheduleAllCallbacks();
    frames(60);
    EXPECT_EQ(t->updates, 180);
    EXPECT_EQ(t->seconds, 4);
}

TEST_F(SchedulerTest, DestroyedNodeLeavesNoTimersBehind) {
    Ticker* t = Ticker::create();
    scene->addChild(t);
    t->schedule(&Ticker::everySecond, 0.1f);
    t->scheduleUpdate();
    // Compared as a difference because the shared scheduler may hold other timers. The count drops
    // by one although the node also had an update, since per-frame updates are not part of it.
    size_t before = director->getScheduler()->timerCount();
    t->removeFromParent();  // last reference: destroyed here
    EXPECT_EQ(director->getScheduler()->timerCount(), before - 1);
    frames(30);  // would crash if a timer still pointed at the node
}

TEST_F(SchedulerTest, AFrameRunsActionsThenUpdatesThenTimers) {
    Ticker* t = Ticker::create();
    scene->addChild(t);
    std::vector<std::string> order;
    // The four kinds of work are set up in roughly the reverse of their expected order, so
    // registration order cannot produce the right result by accident.
    t->schedule([&](float) { order.push_back("timer"); }, 0.f, "timer");
    t->scheduleUpdateWithPriority(-1);  // updates of any priority come before timers
    director->getScheduler()->scheduleUpdate(&order, 3, false,
                                             [&](float) { order.push_back("late update"); });
    t->runAction(engine::CallFunc::create([&] { order.push_back("action"); }));
    engine::MainThreadQueue::getInstance().post([&] { order.push_back("main-thread work"); });
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"main-thread work", "action", "late update", "timer"}));
    EXPECT_EQ(t->updates, 1);
    // The callback writes to a local vector that is also its key, so it is removed before the
    // vector goes out of scope.
    director->getScheduler()->unscheduleUpdate(&order);
}

// Small enough to live inside the std::function itself (no heap copy): replacing it while it runs
// must not change what the running call sees.
struct Replacing {
    struct Context {
        // Shared by every generation of the callback through a pointer, which also keeps the
        // callable small.
        Scheduler scheduler;
        int target = 0;
        std::vector<int> seen;
    };
    Context* context;
    int id;
    bool timer;
    void operator()(float) const {
        Replacing next{context, id + 1, timer};
        if (timer) {
            context->scheduler.schedule(next, &context->target, 0.f, false, "again");
        } else {
            context->scheduler.scheduleUpdate(&context->target, 0, false, next);
        }
        // Reads id after the replacement was stored. If the new callable had overwritten the
        // running one, the first call would record 2 instead of 1.
        context->seen.push_back(id);
    }
};

TEST(Scheduler, ACallbackReplacingItselfFinishesWithItsOwnState) {
    for (bool timer : {false, true}) {
        Replacing::Context context;
        if (timer) {
            context.scheduler.schedule(Replacing{&context, 1, true}, &context.target, 0.f, false, "again");
        } else {
            context.scheduler.scheduleUpdate(&context.target, 0, false, Replacing{&context, 1, false});
        }
        // Each update runs one generation, which installs the next with id + 1.
        for (int i = 0; i < 3; ++i)
            context.scheduler.update(1.f / 60.f);
        EXPECT_EQ(context.seen, (std::vector<int>{1, 2, 3})) << (timer ? "timer" : "update");
    }
}

TEST(Scheduler, PauseTakesEffectAtOnceAndCoversLaterSchedules) {
    Scheduler s;
    int first, second, early;
    std::vector<std::string> calls;
    // Priority 0 against 1 guarantees that this runs before the callback it pauses.
    s.scheduleUpdate(&first, 0, false, [&](float) {
        calls.push_back("first");
        s.pauseTarget(&second);
    });
    s.scheduleUpdate(&second, 1, false, [&](float) { calls.push_back("second"); });
    // Paused before it has anything scheduled: what it schedules later waits too.
    s.pauseTarget(&early);
    s.schedule([&](float) { calls.push_back("early"); }, &early, 0.f, false, "tick");
    s.update(1.f / 60.f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << "paused from an earlier callback of the frame";
    s.resumeTarget(&second);
    s.resumeTarget(&early);
    calls.clear();
    // Without this, the first callback would pause the second again in the next update.
    s.unscheduleUpdate(&first);
    s.update(1.f / 60.f);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "early"}));
    s.pauseTarget(&second);
    // Drops the paused state along with the target. Otherwise the update scheduled next would
    // wait, as "early" did above.
    s.forgetTarget(&second);
    s.scheduleUpdate(&second, 1, false, [&](float) { calls.push_back("second again"); });
    calls.clear();
    s.update(1.f / 60.f);
    EXPECT_EQ(calls, (std::vector<std::string>{"second again", "early"}))
        << "a forgotten target starts afresh";
}

}  // namespace
