/*
 * Sends touches by finger id and position to the shared dispatcher and checks which listeners hear
 * them and in what order. Listeners tied to a node follow the draw order from front to back, and
 * those with a fixed priority run before or after the nodes. A listener whose began callback
 * returns true claims the touch and gets the rest of it; if it also swallows, listeners further
 * back hear nothing. The callbacks write to a log, which a case compares after a tap and often
 * clears before changing the scene and tapping again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/Node.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace {

using namespace engine;

class TouchTest : public enginetest::DirectorTest {
  protected:
    TouchDispatcher* touches() { return &TouchDispatcher::getInstance(); }

    // A node with a listener that logs every call under `name`, claims when `claim` and swallows
    // when `swallow`.
    Node* addTarget(Node* parent, const std::string& name, int z, bool claim = true, bool swallow = true) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        EventListenerTouchOneByOne* l = listen(n, name, claim, swallow);
        touches()->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
    // Makes a listener without registering it, so the caller chooses between a node and a fixed
    // priority. The callbacks copy the name and the answer because these parameters are gone when
    // the callbacks run.
    EventListenerTouchOneByOne* listen(Node*, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + " began");
            // This answer decides whether the listener gets the rest of the touch. One that
            // returns false logs its began and nothing more.
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        return l;
    }
    // A complete touch at one spot. The position does not matter to listeners made by listen(),
    // which answer without looking at it, so only order, claim and swallow decide who logs.
    void tap(int id = 0) {
        touches()->touchBegan(id, {10, 10});
        touches()->touchEnded(id, {10, 10});
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(TouchTest, FrontMostNodeFirstAndSwallowingStops) {
    addTarget(scene, "back", 0);
    Node* popup = addTarget(scene, "popup", 202);
    addTarget(popup, "button", 1, true, false);  // drawn above its parent
    tap();
    // The button claims without swallowing, so the popup behind it hears the touch as well. The
    // popup swallows, which keeps it from back. The end reaches both claimers in the same order.
    EXPECT_EQ(log, (Log{"button began", "popup began", "button ended", "popup ended"}));
}

TEST_F(TouchTest, UnclaimedOrNonSwallowingTouchesPassThrough) {
    addTarget(scene, "hud", 0, /*claim*/ true, /*swallow*/ false);
    // This listener is set to swallow but does not claim. Swallowing counts only together with a
    // claim, so the touch goes on to hud and layer, and coin gets no end.
    addTarget(scene, "coin", 1, /*claim*/ false);
    addTarget(scene, "layer", -5, true, true);
    tap();
    EXPECT_EQ(log, (Log{"coin began", "hud began", "layer began", "hud ended", "layer ended"}));
}

TEST_F(TouchTest, GlobalZAndArrivalOrderDecideAmongEquals) {
    addTarget(scene, "first", 3);
    Node* second = addTarget(scene, "second", 3);
    tap();
    EXPECT_EQ(log.front(), "second began") << "same z: the later child is drawn in front";
    log.clear();
    // The global order outranks the order among siblings: first is now in front although second
    // was added later with the same local z.
    scene->getChildByName("first")->setGlobalZOrder(1);
    tap();
    EXPECT_EQ(log.front(), "first began");
    log.clear();
    scene->getChildByName("first")->setGlobalZOrder(0);
    // With the global order back at 0 the local values decide again, 3 for first against 2 for
    // second. The change has to show on the very next touch.
    second->setLocalZOrder(2);
    tap();
    EXPECT_EQ(log.front(), "first began");
}

TEST_F(TouchTest, HiddenPausedAndDetachedNodesHearNothing) {
    Node* hiddenParent = Node::create();
    scene->addChild(hiddenParent, 10);
    // The node itself stays visible; only its parent is hidden. Visibility must therefore be
    // judged along the whole chain of parents.
    addTarget(hiddenParent, "underHidden", 0);
    hiddenParent->setVisible(false);
    Node* hidden = addTarget(scene, "hidden", 9);
    hidden->setVisible(false);
    Node* paused = addTarget(scene, "paused", 8);
    paused->pause();
    Node* detached = Node::create();
    touches()->addEventListenerWithSceneGraphPriority(listen(detached, "detached", true, true), detached);
    Node* otherTree = Node::create();  // running nowhere
    addTarget(otherTree, "orphan", 0);
    addTarget(scene, "visible", 0);
    // The silent listeners all claim and swallow, and those in the scene lie in front of visible.
    // If one of them heard the tap, visible would log nothing.
    tap();
    EXPECT_EQ(log, (Log{"visible began", "visible ended"}));

    log.clear();
    hidden->setVisible(true);
    paused->resume();
    tap();
    // Both nodes can hear again, but hidden has z 9 against 8 and swallows, so paused is still
    // missing from the log.
    EXPECT_EQ(log, (Log{"hidden began", "hidden ended"}));
}

TEST_F(TouchTest, ClaimedTouchFinishesEvenWhenSomethingSwallowsInFrontLater) {
    addTarget(scene, "layer", 0);
    touches()->touchBegan(0, {1, 1});
    addTarget(scene, "popup", 100);  // opens mid-touch
    // Moves and ends go to those who claimed the touch when it began. The popup lies in front and
    // would swallow a new touch, but it has no part in this one.
    touches()->touchMoved(0, {2, 2});
    touches()->touchEnded(0, {3, 3});
    EXPECT_EQ(log, (Log{"layer began", "layer moved", "layer ended"}));
}

TEST_F(TouchTest, ListenersChangedDuringDispatchAreSafe) {
    Node* front = addTarget(scene, "front", 2, /*claim*/ false);
    Node* back = addTarget(scene, "back", 1, false);
    (void)back;
    auto* remover = EventListenerTouchOneByOne::create();
    EventListenerTouchOneByOne* backListener = nullptr;
    // Find the back node's listener by firing once and then swap the front callback.
    remover->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("remover began");
        touches()->removeEventListenersForTarget(scene->getChildByName("back"));
        touches()->addEventListenerWithSceneGraphPriority(listen(front, "late", true, true), front);
        return false;
    };
    // A negative fixed priority runs ahead of the nodes, so both changes to the listener list are
    // made before front or back has its turn.
    touches()->addEventListenerWithFixedPriority(remover, -1);
    (void)backListener;
    tap();
    EXPECT_EQ(log, (Log{"remover began", "front began"})) << "removed: not called; added: next touch";
    log.clear();
    touches()->removeEventListener(remover);
    tap();
    // Two listeners now sit on the same node. The one registered first is asked first, and as it
    // does not claim, late hears the touch and takes it.
    EXPECT_EQ(log, (Log{"front began", "late began", "late ended"}));
}

TEST_F(TouchTest, ListenerRemovingItselfOrDestroyingItsNode) {
    Node* doomed = Node::create();
    scene->addChild(doomed, 5);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("doomed began");
        doomed->removeFromParent();  // the node dies here, and its listener with it
        // The answer still counts although node and listener are already gone from the dispatcher,
        // so it has to be used without relying on either of them.
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { log.push_back("doomed ended"); };
    touches()->addEventListenerWithSceneGraphPriority(l, doomed);
    addTarget(scene, "below", 0);
    // Without this frame the autorelease pool would still hold the node, and removeFromParent()
    // would not destroy it inside the callback.
    frames(1);  // the scene's reference is now the node's only one
    size_t before = touches()->listenerCount();
    tap();
    EXPECT_EQ(log, (Log{"doomed began"})) << "it took the touch before it went: nothing below hears it";
    EXPECT_EQ(touches()->listenerCount(), before - 1);
    log.clear();
    tap();
    EXPECT_EQ(log, (Log{"below began", "below ended"})) << "the next touch reaches what lies below";
}

// A listener that unregisters itself inside its own onTouchBegan (an overlay closing on the tap
// that ends it): whether the touch still reaches the node below depends only on what it answered.
TEST_F(TouchTest, ATouchClaimedByAListenerThatLeavesKeepsItsSwallow) {
    // One row per answer and swallow setting. A leaving listener logs no end in any row, because
    // it is unregistered by then, even when it claimed the touch.
    struct Case {
        const char* what;
        bool claim, swallow;
        Log expected;
    };
    const Case cases[] = {
        {"claimed and swallowing", true, true, {"leaving began"}},
        {"claimed, not swallowing", true, false, {"leaving began", "below began", "below ended"}},
        {"not claimed", false, true, {"leaving began", "below began", "below ended"}},
    };
    addTarget(scene, "below", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        Node* front = Node::create();
        scene->addChild(front, 5);
        auto* l = EventListenerTouchOneByOne::create();
        // Unregistering may drop the dispatcher's reference, and isRegistered() is read after the
        // tap, so the test needs a reference of its own.
        RefPtr<EventListenerTouchOneByOne> keep(l);  // asked after the dispatcher has let go
        l->setSwallowTouches(c.swallow);
        l->onTouchBegan = [this, l, claim = c.claim](Touch*, Event*) {
            log.push_back("leaving began");
            touches()->removeEventListener(l);
            return claim;
        };
        l->onTouchEnded = [this](Touch*, Event*) { log.push_back("leaving ended"); };
        touches()->addEventListenerWithSceneGraphPriority(l, front);
        tap();
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(l->isRegistered());
        // Removes this round's front node so that the next row again starts with below alone.
        front->removeFromParent();
    }
}

TEST_F(TouchTest, FixedPrioritiesBracketTheSceneGraph) {
    addTarget(scene, "node", 0, false);
    touches()->addEventListenerWithFixedPriority(listen(nullptr, "late", false, false), 5);
    touches()->addEventListenerWithFixedPriority(listen(nullptr, "early", false, false), -5);
    touches()->addEventListenerWithFixedPriority(listen(nullptr, "earlier", false, false), -9);
    touches()->touchBegan(0, {0, 0});
    // The lower number goes first, -9 before -5, then the nodes, then 5. Nobody claims, so all
    // four are asked and the touch can be left without an end.
    EXPECT_EQ(log, (Log{"earlier began", "early began", "node began", "late began"}));
}

TEST_F(TouchTest, TouchCarriesLocationsAndCancelReachesHolders) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t->getLocation());
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getDelta());
    };
    l->onTouchCancelled = [&](Touch* t, Event*) { seen.push_back(t->getStartLocation()); };
    touches()->addEventListenerWithSceneGraphPriority(l, n);
    touches()->touchBegan(3, {100, 200});
    touches()->touchMoved(3, {110, 190});
    touches()->touchMoved(7, {0, 0});  // unknown id: ignored
    touches()->cancelAllTouches();
    // The began location is (100, 200). The move reports that point as the previous location and
    // (110 - 100, 190 - 200) = (10, -10) as the delta. The cancel still knows the start, and
    // finger 7 adds nothing because it never began.
    EXPECT_EQ(seen, (std::vector<Vec2>{{100, 200}, {100, 200}, {10, -10}, {100, 200}}));
}

TEST_F(TouchTest, CancelWithoutAPositionKeepsTheLastOne) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchCancelled = [&](Touch* t, Event*) { seen.push_back(t->getLocation()); };
    l->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(t->getLocation()); };
    touches()->addEventListenerWithSceneGraphPriority(l, n);
    touches()->touchBegan(0, {100, 200});
    touches()->touchMoved(0, {120, 210});
    // The (0, 0) passed here is not taken as a location: the listener still reads (120, 210) from
    // the last move. The cancel also frees id 0 for the next touch.
    touches()->touchCancelled(0, {0, 0});  // what a window sends when it loses the mouse
    touches()->touchBegan(0, {5, 6});
    touches()->touchEnded(0, {7, 8});  // an end does carry the lift-off point
    EXPECT_EQ(seen, (std::vector<Vec2>{{120, 210}, {7, 8}}));
}

TEST_F(TouchTest, AHiddenBandCanStillBlockWhatLiesBeneath) {
    addTarget(scene, "layer", 0);
    Node* hud = Node::create();
    scene->addChild(hud, 100);
    Node* band = Node::create();
    hud->addChild(band, 0);
    auto* l = listen(band, "band", true, true);
    // Lifts only the visibility condition. The listener keeps its place in the draw order, and a
    // paused node still silences it.
    l->setHearsWhileHidden(true);
    touches()->addEventListenerWithSceneGraphPriority(l, band);
    addTarget(hud, "skill", 1, true, true);  // drawn above the band
    band->setVisible(false);
    touches()->touchBegan(0, {1, 1});
    touches()->touchEnded(0, {1, 1});
    // The skill is drawn above the band and swallows, so the band is not reached while the skill
    // is visible.
    EXPECT_EQ(log, (Log{"skill began", "skill ended"}));
    log.clear();
    hud->getChildByName("skill")->setVisible(false);  // an ordinary listener stops hearing when hidden
    tap();
    EXPECT_EQ(log, (Log{"band began", "band ended"})) << "the hidden band still swallows, in its draw place";
    log.clear();
    // Now a parent is hidden as well as the band itself, and the flag covers that case too.
    hud->setVisible(false);
    tap();
    EXPECT_EQ(log, (Log{"band began", "band ended"}));
    log.clear();
    band->pause();  // paused: nothing, whatever the flag
    tap();
    EXPECT_EQ(log, (Log{"layer began", "layer ended"}));
    // The flag is part of what clone() copies, so a copied listener behaves like its source.
    EXPECT_TRUE(l->clone()->hearsWhileHidden());
}

}  // namespace

namespace {

// A finished touch is taken again for the next finger only when nobody else holds it.
TEST_F(TouchTest, AKeptTouchIsNeverReusedForTheNextFinger) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<RefPtr<Touch>> kept;
    std::vector<Touch*> began;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event* e) {
        began.push_back(t);
        // The event passed along lists exactly the touch being reported.
        EXPECT_EQ(static_cast<EventTouch*>(e)->getTouches(), (std::vector<Touch*>{t}));
        return true;
    };
    l->onTouchEnded = [&](Touch* t, Event*) {
        // Only finger 1 is held beyond its end; finger 2 is let go, which gives the case one touch
        // of each kind.
        if (t->getId() == 1) kept.emplace_back(t);
    };
    touches()->addEventListenerWithSceneGraphPriority(l, n);
    touches()->touchBegan(1, {5, 6});
    touches()->touchEnded(1, {7, 8});
    ASSERT_EQ(kept.size(), 1u);
    frames(1);  // the autorelease pool lets go of the new touch
    touches()->touchBegan(2, {50, 60});
    touches()->touchEnded(2, {50, 60});
    ASSERT_EQ(began.size(), 2u);
    EXPECT_NE(began[1], kept[0].get());
    // A held touch must keep its id and both locations while finger 2 comes and goes. Reuse would
    // have overwritten them with 2 and (50, 60).
    EXPECT_EQ(kept[0]->getId(), 1);
    EXPECT_EQ(kept[0]->getLocation(), Vec2(7, 8));
    EXPECT_EQ(kept[0]->getStartLocation(), Vec2(5, 6));

    // Touch 2 was held by nobody: the next finger starts fresh on it.
    frames(1);
    touches()->touchBegan(3, {1, 2});
    ASSERT_EQ(began.size(), 3u);
    EXPECT_EQ(began[2]->getId(), 3);
    EXPECT_EQ(began[2]->getStartLocation(), Vec2(1, 2));
    // With no move yet, the previous location equals the start. A value of (50, 60) here would be
    // left over from finger 2.
    EXPECT_EQ(began[2]->getPreviousLocation(), Vec2(1, 2));
    touches()->touchEnded(3, {1, 2});
}

}  // namespace
