// The action manager's bookkeeping: which actions step in a frame when callbacks start, stop,
// pause or destroy things in the middle of it, and that its counts and lookups stay right as many
// nodes come and go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/nodes/Node.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace {

using namespace engine;

// Steps a scene frame by frame and checks positions, callback counts and the number of running
// actions. The helpers make steps countable: everyFrame calls back once a frame, and crawl moves a
// node one point a frame, so its x position is the number of steps it took. A node's turn within a
// frame follows from when it got its first action, so the order of the runAction calls in each
// test is part of its set-up. The scene, the director and the stepping come from the base fixture.
constexpr float kFrame = 1.f / 60.f;

class ActionManagerTest : public enginetest::DirectorTest {
  protected:
    // Runs `fn` on every frame from the next one on.
    static Action* everyFrame(std::function<void()> fn) {
        // The callback takes no time; the delay behind it makes the sequence one frame long, so
        // each repeat falls on a new frame.
        return RepeatForever::create(
            Sequence::create(CallFunc::create(std::move(fn)), DelayTime::create(kFrame), nullptr));
    }
    // One point to the right per frame, for a long time.
    static Action* crawl() { return MoveBy::create(100.f, Vec2(6000.f, 0.f)); }
    ActionManager* manager() { return director->getActionManager(); }
};

TEST_F(ActionManagerTest, NodesStepInTheOrderTheyGotTheirFirstAction) {
    // The long delay only gives a its place ahead of b. The action that records a's turns is added
    // after b's, yet must still run first.
    Node* a = addNode();
    Node* b = addNode();
    std::vector<std::string> order;
    a->runAction(DelayTime::create(10.f));
    b->runAction(everyFrame([&] { order.push_back("b"); }));
    // A later action of an earlier node still steps with that node, before b.
    a->runAction(everyFrame([&] { order.push_back("a"); }));
    frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a", "b"}));
}

TEST_F(ActionManagerTest, ActionsStartedByACallbackStepWhenTheirNodesTurnIsStillToCome) {
    Node* earlier = addNode();
    Node* caller = addNode();
    Node* later = addNode();
    RefPtr<Node> fresh = Node::create();
    scene->addChild(fresh.get());
    // As this delay is added before the caller's action, the earlier node's turn is over when the
    // callback runs.
    earlier->runAction(DelayTime::create(10.f));
    caller->runAction(CallFunc::create([&] {
        earlier->runAction(crawl());
        caller->runAction(crawl());
        later->runAction(crawl());
        fresh->runAction(crawl());
    }));
    // Added after the caller's action, so this node's turn comes behind it and a crawl started by
    // the callback still steps in the same frame.
    later->runAction(DelayTime::create(10.f));
    frames(1);
    struct Case {
        const char* name;
        Node* node;
        float afterFirstFrame;
    };
    // Only the later node moves in the frame of the callback. The caller is in the middle of its
    // own turn, and a node that had no actions joins from the next frame.
    const Case cases[] = {
        {"earlier node (its turn has passed)", earlier, 0.f},
        {"the calling node itself", caller, 0.f},
        {"later node (its turn is to come)", later, 1.f},
        {"node with no actions before", fresh.get(), 0.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.node->getPositionX(), c.afterFirstFrame, 1e-3) << c.name;
    // From here on all four move together: the later node reaches 2, the others 1.
    frames(1);
    for (const Case& c : cases)
        EXPECT_NEAR(c.node->getPositionX(), c.afterFirstFrame + 1.f, 1e-3) << c.name << ", next frame";
}

TEST_F(ActionManagerTest, ACallbackThatStopsOrPausesALaterNodeKeepsItStillInThatFrame) {
    Node* caller = addNode();
    Node* stopped = addNode();
    Node* paused = addNode();
    // The caller got its action first, so its callback on frame 3 runs before the other two take
    // their turns. They have stepped on frames 1 and 2 only and stay at x 2.
    caller->runAction(Sequence::create(DelayTime::create(kFrame * 3), CallFunc::create([&] {
                                           stopped->stopAllActions();
                                           paused->pause();
                                       }),
                                       nullptr));
    stopped->runAction(crawl());
    paused->runAction(crawl());
    frames(5);
    EXPECT_NEAR(stopped->getPositionX(), 2.f, 1e-3);
    EXPECT_EQ(stopped->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(paused->getPositionX(), 2.f, 1e-3);
    // Pausing keeps the action, while stopping removed it above.
    EXPECT_EQ(paused->getNumberOfRunningActions(), 1u);
    paused->resume();
    frames(1);
    // The crawl goes on from 2 to 3; the frames spent paused are not made up for.
    EXPECT_NEAR(paused->getPositionX(), 3.f, 1e-3);
}

TEST_F(ActionManagerTest, ANodeDestroyedByAnotherNodesCallbackIsNotSteppedAgain) {
    int deaths = 0, victimSteps = 0;
    Node* killer = addNode();
    Node* victim = enginetest::DyingNode::create(&deaths);
    scene->addChild(victim);
    // The callback fires on frame 2, before the victim's turn, since the killer got its action
    // first. The scene's hold on the victim is given up there, so the manager must cope with a
    // node dying while it is stepping.
    killer->runAction(Sequence::create(DelayTime::create(kFrame * 2),
                                       CallFunc::create([&] { victim->removeFromParent(); }), nullptr));
    victim->runAction(everyFrame([&] { ++victimSteps; }));
    victim->runAction(crawl());
    frames(4);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(victimSteps, 1) << "it steps on frame 1; on frame 2 it is gone before its turn";
    // The killer's finished sequence and both of the victim's actions must have left the total.
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, CountsAndLookupsStayRightAsManyNodesComeAndGo) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 60; ++i) {
        Node* n = addNode();
        n->runAction(crawl())->setTag(1);
        // The lengths cycle through 1 to 5 frames. Tag 1 marks the crawl and tag 2 this move, so
        // each can be found or stopped by itself.
        n->runAction(MoveBy::create(kFrame * float(1 + i % 5), Vec2(0.f, 10.f)))->setTag(2);
        nodes.push_back(n);
    }
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 120u);
    // Every third node loses its crawl, every fifth is removed; the short moves end on frames 1 to 5.
    for (int i = 0; i < 60; i += 3)
        nodes[size_t(i)]->stopActionByTag(1);
    // Nodes whose index divides by 15 go through both: they lose the crawl first and are then
    // removed with the short move still running.
    for (int i = 0; i < 60; i += 5)
        nodes[size_t(i)]->removeFromParent();
    frames(3);
    size_t expected = 0;
    for (int i = 0; i < 60; ++i) {
        // The removed nodes may have been destroyed, so their pointers must not be used any more.
        if (i % 5 == 0) continue;
        Node* n = nodes[size_t(i)];
        // After three frames a short move is left only if it lasts 4 or 5. Node 4 has both
        // actions, node 6 has none: it lost its crawl, and its move ended on frame 2.
        const bool crawls = i % 3 != 0, shortMoveLeft = 1 + i % 5 > 3;
        expected += size_t(crawls) + size_t(shortMoveLeft);
        EXPECT_EQ(n->getNumberOfRunningActions(), size_t(crawls) + size_t(shortMoveLeft)) << "node " << i;
        EXPECT_EQ(n->getActionByTag(1) != nullptr, crawls) << "node " << i;
        EXPECT_NEAR(n->getPositionX(), crawls ? 3.f : 0.f, 1e-3) << "node " << i;
        if (!shortMoveLeft) {
            // Compared exactly: a finished move must land on its target without rounding drift.
            EXPECT_EQ(n->getPositionY(), 10.f) << "node " << i;
        }
    }
    // 48 nodes remain, with 32 crawls and 24 short moves among them, 56 actions in all.
    EXPECT_EQ(manager()->getNumberOfRunningActions(), expected);
    // Actions added to old nodes after others have gone land with their node.
    nodes[1]->runAction(MoveBy::create(kFrame, Vec2(0.f, 5.f)))->setTag(3);
    frames(1);
    // Node 1 gained 10 from its first short move and 5 from this one.
    EXPECT_EQ(nodes[1]->getPositionY(), 15.f);
    EXPECT_NEAR(nodes[1]->getPositionX(), 4.f, 1e-3);
}

TEST_F(ActionManagerTest, StopAllByTagLeavesTheOtherTagsRunning) {
    Node* n = addNode();
    for (int i = 0; i < 6; ++i)
        n->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)))->setTag(i % 2 ? 7 : 8);
    // Odd turns of the loop got tag 7 and even ones tag 8, so three of each were running.
    n->stopAllActionsByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    frames(1);
    // Each move gives 1 point a frame, and moves on the same node add up, so the three left give
    // 3.
    EXPECT_NEAR(n->getPositionX(), 3.f, 1e-3);
}

TEST_F(ActionManagerTest, StopCallbacksMayStartNewActionsOnTheSameNode) {
    Node* n = addNode();
    // A sequence stopped half way stops its running step; that step's stop starts a new action.
    struct Restarter : MoveBy {
        static Restarter* make(Node** node) {
            auto* r = new Restarter();
            r->initWithDuration(1.f);
            r->delta_ = Vec2(60.f, 0.f);
            // Keeps the address of the test's own variable, which has to outlive the action.
            r->node_ = node;
            r->autorelease();
            return r;
        }
        void stop() override {
            // The base class finishes its stop first; only then is the new action added, while the
            // manager is still busy stopping this node's actions.
            MoveBy::stop();
            (*node_)->runAction(MoveBy::create(kFrame, Vec2(0.f, 4.f)));
        }
        Node** node_ = nullptr;
    };
    n->runAction(Restarter::make(&n));
    n->runAction(crawl());
    frames(1);
    // Both running actions are removed, but the one started from within stop must survive this
    // same call.
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "the action started while stopping stays";
    frames(1);
    // The replacement lasts a single frame, so it covers its 4 points at once and leaves nothing
    // running.
    EXPECT_EQ(n->getPositionY(), 4.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

}  // namespace
