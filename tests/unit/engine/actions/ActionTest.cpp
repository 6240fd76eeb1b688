/*
 * Drives actions on nodes frame by frame and checks where the nodes end up, on which frame an
 * action finishes, and what stopping, pausing, cloning or reversing it does. A test makes a node,
 * hands it an action through runAction and advances time with frames(), at 1/60 s per frame, so a
 * duration in seconds times 60 gives the frame on which the action must end. The node's state and
 * its count of running actions are read afterwards. Time passes only while frames are stepped, so
 * the order of runAction, stop calls and frames() decides the outcome.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/nodes/Node.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace {

using namespace engine;

class ActionTest : public enginetest::DirectorTest {};

TEST_F(ActionTest, IntervalEndsOnItsLastFrameWithTheExactEndState) {
    Node* n = addNode();
    // These values have no exact binary form, so adding a rounded difference to the start could
    // miss the target in the last bit. The final check gives no tolerance.
    n->setPosition(0.1f, 0.7f);
    n->runAction(MoveTo::create(0.3f, {123.456f, -0.3f}));
    // 17 frames are about 0.283 s, one frame short of the end, so the action must still be listed
    // and the node still on its way.
    frames(17);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_NE(n->getPosition(), Vec2(123.456f, -0.3f));
    frames(1);  // 18 frames of 1/60 s = 0.3 s
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getPosition(), Vec2(123.456f, -0.3f));
}

// One row of the table: how to build an action, how long it may take and what the node must look
// like afterwards.
struct EndStateCase {
    const char* name;
    // A factory, not a finished action: an action built along with the table would have to outlive
    // the frames of all the rows before it.
    std::function<FiniteTimeAction*()> make;
    // Total duration times 60, for example 0.25 s gives 15. The test needs the exact number, since
    // it checks one frame earlier as well.
    int frames;
    std::function<void(Node*)> check;
};

TEST_F(ActionTest, EveryKindReachesItsExactEndState) {
    const std::vector<EndStateCase> cases = {
        {"MoveBy",
         [] {
             // Relative kinds build on the start set in the loop below: (100, 100) + (10, -20) =
             // (110, 80).
             return MoveBy::create(0.5f, {10, -20});
         },
         30, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(110, 80)); }},
        {"ScaleTo", [] { return ScaleTo::create(0.25f, 1.7f, 0.3f); }, 15,
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.7f);
             EXPECT_EQ(n->getScaleY(), 0.3f);
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.1f, 3.f); }, 6,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 3.f); }},
        {"RotateTo", [] { return RotateTo::create(0.2f, 33.3f); }, 12,
         [](Node* n) { EXPECT_EQ(n->getRotation(), 33.3f); }},
        {"RotateBy", [] { return RotateBy::create(1.f, 720.f); }, 60,
         [](Node* n) { EXPECT_EQ(n->getRotation(), 720.f); }},
        {"FadeTo", [] { return FadeTo::create(0.3f, 77); }, 18,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 77); }},
        {"FadeOut", [] { return FadeOut::create(0.1f); }, 6, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [] { return TintTo::create(0.3f, 34, 172, 134); }, 18,
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(34, 172, 134)); }},
        {"TintBy", [] { return TintBy::create(0.3f, -55, 0, -255); }, 18,
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(200, 255, 0)); }},
        {"JumpBy",
         [] {
             // The jump height of 100 shapes only the way there. The end is the start plus the
             // offset: (100 - 30, 100 + 25) = (70, 125).
             return JumpBy::create(0.4f, {-30, 25}, 100, 1);
         },
         24, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(70, 125)); }},
        {"JumpTo",
         [] {
             return JumpTo::create(0.4f, {7, 8}, 50, 3);
         },
         24, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
        {"BezierTo",
         [] {
             // Two control points come first, then the end point, which is the one the check
             // expects.
             return BezierTo::create(1.f, {{100, 100}, {512, 900}, {220, 978}});
         },
         60, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(220, 978)); }},
        {"EaseIn(MoveTo)",
         [] {
             return EaseIn::create(MoveTo::create(1.f, {512, 914}), 2.f);
         },
         60, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(512, 914)); }},
        {"EaseBackOut(ScaleTo)", [] { return EaseBackOut::create(ScaleTo::create(0.3f, 1.2f)); }, 18,
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.2f); }},
        {"EaseElasticOut(MoveBy)",
         [] {
             // The elastic curve overshoots on the way, but the last frame must still land on the
             // plain move's end, 100 + 50 = 150.
             return EaseElasticOut::create(MoveBy::create(0.5f, {0, 50}));
         },
         30, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 150)); }},
        {"EaseBounceOut(FadeTo)", [] { return EaseBounceOut::create(FadeTo::create(0.2f, 10)); }, 12,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 10); }},
        {"Sequence",
         [] {
             // The durations add up, 0.1 s + 0.2 s = 18 frames, and so do the two moves.
             return Sequence::create(MoveBy::create(0.1f, {1, 0}), MoveBy::create(0.2f, {0, 1}), nullptr);
         },
         18, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(101, 101)); }},
        {"Spawn",
         [] {
             // The longer part sets the duration, 0.5 s = 30 frames. The fade is done after 12 and
             // its opacity must hold until the end.
             return Spawn::create(MoveBy::create(0.5f, {50, 0}), FadeTo::create(0.2f, 0), nullptr);
         },
         30,
         [](Node* n) {
             EXPECT_EQ(n->getPosition(), Vec2(150, 100));
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {"Repeat",
         [] {
             // Four rounds of 6 frames make 24, and 4 × 5 takes x from 100 to 120.
             return Repeat::create(MoveBy::create(0.1f, {5, 0}), 4);
         },
         24, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(120, 100)); }},
        {"Blink", [] { return Blink::create(1.f, 5); }, 60, [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh node per row, so that no scale, rotation or opacity left by one row can reach
        // the next.
        Node* n = addNode();
        n->setPosition(100, 100);
        n->setColor({255, 255, 255});
        n->runAction(c.make());
        // Checking on the last but one frame and again on the last pins the duration from both
        // sides.
        frames(c.frames - 1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "ended early";
        frames(1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "did not end on time";
        c.check(n);
    }
}

TEST_F(ActionTest, SequenceRunsStepsInOrderAtTheirFrames) {
    Node* n = addNode();
    std::vector<std::string> log;
    int frame = 0;
    // An interval of 0 makes the callback run on every frame, which turns it into a frame counter.
    n->schedule([&](float) { ++frame; }, 0.f, "count");
    auto mark = [&](std::string what) {
        // The text is captured by copy because the parameter is gone once mark returns, long
        // before the callback runs. The log and the counter are locals of the test and outlive it.
        return CallFunc::create([&, what] { log.push_back(what + "@" + std::to_string(frame)); });
    };
    n->runAction(Sequence::create(mark("start"), DelayTime::create(0.1f), mark("a"),
                                  MoveBy::create(0.2f, {10, 0}), mark("b"), Hide::create(), nullptr));
    frames(20);
    // Actions step before the frame counter (they run first in a frame): frame k shows k - 1.
    EXPECT_EQ(log, (std::vector<std::string>{"start@0", "a@5", "b@17"}));
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(10, 0));
}

TEST_F(ActionTest, RepeatForeverCarriesLeftoverTime) {
    Node* n = addNode();
    int rounds = 0;
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++rounds; }), nullptr)));
    frames(60);
    EXPECT_EQ(rounds, 4);
    // One long frame of 0.6 s: 0.25 s rounds fire... the leftover carries, so the count stays right.
    director->stepFrames(1, 0.6f);
    // 1.7 s / 0.25 s = 6.8, so six rounds are complete. Firing once in the long frame and dropping
    // the surplus would leave five.
    frames(6);  // +0.1 s: total 1.7 s
    EXPECT_EQ(rounds, 6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, MovesOnOneNodeAddUp) {
    Node* n = addNode();
    // Both moves run at the same time, so each has to add its own step to the current position. If
    // each wrote start plus progress, the later one would wipe out the other.
    n->runAction(MoveBy::create(0.5f, {200, 0}));
    n->runAction(MoveBy::create(0.5f, {0, 20}));
    frames(30);
    EXPECT_NEAR(n->getPosition().x, 200, 1e-3);
    EXPECT_NEAR(n->getPosition().y, 20, 1e-3);
}

TEST_F(ActionTest, StopByTagStopAllAndQueries) {
    Node* n = addNode();
    Action* a = n->runAction(MoveBy::create(1.f, {10, 0}));
    // The tag is set after the action has started, so the lookup has to read it at the time of the
    // call.
    a->setTag(500);
    n->runAction(FadeOut::create(1.f))->setTag(501);
    EXPECT_EQ(n->getActionByTag(500), a);
    n->stopActionByTag(500);
    EXPECT_EQ(n->getActionByTag(500), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // Neither action had a frame before it was stopped, so these frames would reveal one that is
    // still being stepped.
    frames(5);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(ActionTest, PausedNodeHoldsItsActions) {
    Node* n = addNode();
    n->runAction(MoveBy::create(0.5f, {30, 0}));
    frames(10);
    n->pause();
    frames(30);
    // 10 of 30 frames have run: 30 × 10 / 30 = 10. The 30 paused frames would have been enough to
    // finish the move.
    EXPECT_NEAR(n->getPosition().x, 10, 1e-3);
    n->resume();
    // Exactly the 20 frames that were left, so paused time must neither count nor be caught up.
    frames(20);
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
}

TEST_F(ActionTest, ActionsOnADetachedNodeWaitUntilItEnters) {
    RefPtr<Node> n = Node::create();  // held across frames, as a member would
    n->runAction(MoveBy::create(0.1f, {6, 0}));
    frames(10);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    scene->addChild(n.get());
    // The move needs its full 6 frames from here on; the 10 frames before the node entered the
    // scene used up none of them.
    frames(6);
    EXPECT_EQ(n->getPosition(), Vec2(6, 0));
}

TEST_F(ActionTest, RemoveSelfInASequenceReleasesTheNodeSafely) {
    int deaths = 0, after = 0;
    // No RefPtr is kept, so that removal from the scene can end the node's life. After the frames
    // below, n must not be touched.
    Node* n = enginetest::DyingNode::create(&deaths);
    scene->addChild(n);
    n->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create(),
                                  CallFunc::create([&] { ++after; }), nullptr));
    frames(10);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(after, 0) << "the cleanup of the removed node stops the rest of the sequence";
    // Asked of the manager because the node is gone by now.
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallbackMayStopOrStartActionsOnItsOwnNode) {
    Node* n = addNode();
    int later = 0;
    n->runAction(Sequence::create(CallFunc::create([&] {
                                      // This stops the very sequence whose callback is running,
                                      // along with the sideways move started after it. Only the
                                      // action started next may survive, hence x stays 0 and y
                                      // reaches 9.
                                      n->stopAllActions();
                                      n->runAction(MoveBy::create(0.1f, {0, 9}));
                                  }),
                                  CallFunc::create([&] { ++later; }), nullptr));
    n->runAction(MoveBy::create(0.5f, {50, 0}));
    frames(30);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(n->getPosition(), Vec2(0, 9));
}

TEST_F(ActionTest, ClonesRunIndependently) {
    Node* a = addNode();
    Node* b = addNode();
    auto* move = Sequence::create(MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {0, 10}), nullptr);
    a->runAction(move);
    // An action carries the progress of its own run, so each node needs its own instance. The
    // clone is taken from an action already started and must still begin from the start.
    b->runAction(move->clone());
    frames(12);
    EXPECT_EQ(a->getPosition(), Vec2(10, 10));
    EXPECT_EQ(b->getPosition(), Vec2(10, 10));
}

TEST_F(ActionTest, ReverseUndoesRelativeActions) {
    Node* n = addNode();
    auto* there = Sequence::create(MoveBy::create(0.1f, {10, 5}), RotateBy::create(0.1f, 45), nullptr);
    // The way back runs the steps inverted and in reverse order. There and back take 2 × 12 = 24
    // frames.
    n->runAction(Sequence::create(there, there->reverse(), nullptr));
    frames(24);
    EXPECT_NEAR(n->getPosition().x, 0, 1e-4);
    EXPECT_NEAR(n->getPosition().y, 0, 1e-4);
    EXPECT_NEAR(n->getRotation(), 0, 1e-4);
    // An absolute move doesn't know where it will start, so it has no inverse to offer.
    EXPECT_EQ(MoveTo::create(1, {0, 0})->reverse(), nullptr);
}

TEST_F(ActionTest, EasingCurvesStartAtZeroAndEndAtOne) {
    // ease() is called directly and the actions never run, so the inner delay is only there
    // because a wrapper needs something to wrap.
    std::vector<RefPtr<ActionEase>> eases = {
        EaseIn::create(DelayTime::create(1), 2),
        EaseOut::create(DelayTime::create(1), 2),
        EaseInOut::create(DelayTime::create(1), 2),
        EaseSineIn::create(DelayTime::create(1)),
        EaseSineOut::create(DelayTime::create(1)),
        EaseSineInOut::create(DelayTime::create(1)),
        EaseExponentialIn::create(DelayTime::create(1)),
        EaseExponentialOut::create(DelayTime::create(1)),
        EaseExponentialInOut::create(DelayTime::create(1)),
        EaseBackIn::create(DelayTime::create(1)),
        EaseBackOut::create(DelayTime::create(1)),
        EaseBackInOut::create(DelayTime::create(1)),
        EaseBounceIn::create(DelayTime::create(1)),
        EaseBounceOut::create(DelayTime::create(1)),
        EaseBounceInOut::create(DelayTime::create(1)),
        EaseElasticIn::create(DelayTime::create(1)),
        EaseElasticOut::create(DelayTime::create(1)),
        EaseElasticInOut::create(DelayTime::create(1)),
    };
    for (auto& e : eases) {
        // Sampled just inside the ends, where a special case for exactly 0 or 1 can't hide a jump.
        // The tolerance leaves room for exponential curves, which start near 2^-10, about 0.001.
        EXPECT_NEAR(e->ease(0.0001f), 0.f, 0.01f);
        EXPECT_NEAR(e->ease(0.9999f), 1.f, 0.01f);
    }
    // In-out curves pass through the middle.
    EXPECT_NEAR(EaseInOut::create(DelayTime::create(1), 2)->ease(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(EaseSineInOut::create(DelayTime::create(1))->ease(0.5f), 0.5f, 1e-6);
    // With rate 2, easing in gives 0.5² = 0.25, and easing out mirrors it: 1 - 0.5² = 0.75.
    EXPECT_NEAR(EaseIn::create(DelayTime::create(1), 2)->ease(0.5f), 0.25f, 1e-6);
    EXPECT_NEAR(EaseOut::create(DelayTime::create(1), 2)->ease(0.5f), 0.75f, 1e-6);
    EXPECT_LT(EaseBackIn::create(DelayTime::create(1))->ease(0.2f), 0.f);   // pulls back first
    EXPECT_GT(EaseBackOut::create(DelayTime::create(1))->ease(0.8f), 1.f);  // overshoots
}

TEST_F(ActionTest, NullArgumentsAreRefused) {
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    Node* n = addNode();
    EXPECT_EQ(n->runAction(nullptr), nullptr);
    // The null ends the argument list, so this is a sequence without steps. Whatever create
    // returns for it, nothing may be left running after one frame.
    auto* empty = Sequence::create(nullptr);
    n->runAction(empty);
    frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

}  // namespace
