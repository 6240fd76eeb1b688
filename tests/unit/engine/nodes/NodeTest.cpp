/*
 * Exercises node trees through their public interface: child order, lookup, transforms, cascading
 * opacity and colour, lifecycle, cleanup and drawing. Nodes start out autoreleased, and running a
 * frame drains the pool, so a node used after a frame needs a parent or an explicit retain. Tests
 * attach nodes to the fixture's scene when they have to run or draw, then step the director with
 * frames(). The two helper nodes report back through pointers to counters or logs owned by the
 * test, which therefore have to outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace {

using engine::Node;
using engine::Vec2;

// Counts its own lifecycle calls and deaths.
class Probe : public Node {
  public:
    // The result is autoreleased, so the next pool drain destroys it unless a parent or a retain
    // holds it by then. When deaths is given, it must stay valid until the node dies, because the
    // destructor writes through it.
    static Probe* create(int* deaths = nullptr) {
        auto* p = new Probe();
        p->deaths_ = deaths;
        p->init();
        p->autorelease();
        return p;
    }
    // The count rises after the base call returns, so it records completed entries.
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
    }
    int enters = 0, exits = 0;

  protected:
    // Being protected, it rules out stack instances and outside deletes: a probe can only go
    // through its reference count, which is what the lifetime test measures. A null counter means
    // deaths are not recorded.
    ~Probe() override {
        if (deaths_) ++*deaths_;
    }
    int* deaths_ = nullptr;
};

class NodeTest : public enginetest::DirectorTest {};

// Reads the children in their stored order without sorting, so the ordering tests see exactly what
// the node keeps.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (Node* c : parent->getChildren())
        out.push_back(c->getName());
    return out;
}

TEST_F(NodeTest, ChildrenAreOrderedByLocalZThenArrival) {
    Node* root = Node::create();
    root->addChild(Node::create(), 1, "a");
    root->addChild(Node::create(), -1, "b");
    root->addChild(Node::create(), 0, "c");
    root->addChild(Node::create(), 1, "d");
    root->addChild(Node::create(), -1, "e");
    EXPECT_EQ(names(root), (std::vector<std::string>{"b", "e", "c", "a", "d"}));

    // A reordered child goes behind none of its new equals: it arrived last.
    root->getChildByName("a")->setLocalZOrder(1);
    // Setting "a" to the z it already had still counted as a new arrival, giving b, e, c, d, a.
    // Moving "c" from 0 to 1 now puts it last among the equals d and a.
    root->reorderChild(root->getChildByName("c"), 1);
    EXPECT_EQ(names(root), (std::vector<std::string>{"b", "e", "d", "a", "c"}));
}

TEST_F(NodeTest, LookupByTagAndName) {
    Node* root = Node::create();
    Node* tagged = Node::create();
    root->addChild(tagged, 0, 7);
    Probe* named = Probe::create();
    root->addChild(named, 0, "probe");
    EXPECT_EQ(root->getChildByTag(7), tagged);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    EXPECT_EQ(root->getChildByTag(Node::INVALID_TAG), nullptr);  // untagged children are not "tag -1"
    EXPECT_EQ(root->getChildByName("probe"), named);
    EXPECT_EQ(root->getChildByName<Probe*>("probe"), named);
    // The child tagged 7 is a plain Node, so the typed lookup finds it but yields null instead of
    // a wrongly typed pointer.
    EXPECT_EQ(root->getChildByTag<Probe*>(7), nullptr);
    EXPECT_EQ(root->getChildByName(""), nullptr);
    root->removeChildByTag(7);
    root->removeChildByName("probe");
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeTest, WorldTransformAndConversions) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.f);
    Node* child = Node::create();
    child->setContentSize({20, 10});
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);
    scene->addChild(parent);

    // The child's anchor sits at its position; its local x axis points down after the turn.
    Vec2 anchorWorld = child->convertToWorldSpace({10, 5});
    // (10, 5) is the middle of the 20 x 10 child, so it lands on the child's position (10, 10) in
    // the parent. Scaling by 2 and moving by (100, 50) gives (120, 70).
    EXPECT_NEAR(anchorWorld.x, 120, 1e-3);
    EXPECT_NEAR(anchorWorld.y, 70, 1e-3);
    // This point lies 10 to the right of the anchor. The clockwise quarter turn makes that 10
    // down, so it is (10, 0) in the parent and (120, 50) in the world.
    Vec2 right = child->convertToWorldSpace({20, 5});
    EXPECT_NEAR(right.x, 120, 1e-3);
    EXPECT_NEAR(right.y, 50, 1e-3);
    // The AR variant measures from the anchor, so its zero is the point (10, 5) used above.
    Vec2 ar = child->convertToWorldSpaceAR({0, 0});
    EXPECT_NEAR(ar.x, 120, 1e-3);
    EXPECT_NEAR(ar.y, 70, 1e-3);

    // An arbitrary world point sent there and back checks that the two conversions are inverses,
    // turn and scale included.
    Vec2 back = child->convertToNodeSpace({123, 77});
    Vec2 again = child->convertToWorldSpace(back);
    EXPECT_NEAR(again.x, 123, 1e-3);
    EXPECT_NEAR(again.y, 77, 1e-3);

    // Bounding box in the parent: 20 x 10 turned a quarter is 10 wide and 20 tall, centred at (10, 10).
    engine::Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 5, 1e-3);
    EXPECT_NEAR(box.origin.y, 0, 1e-3);
    EXPECT_NEAR(box.size.width, 10, 1e-3);
    EXPECT_NEAR(box.size.height, 20, 1e-3);
}

TEST_F(NodeTest, IgnoreAnchorPointPlacesBottomLeftCorner) {
    Node* n = Node::create();
    n->setContentSize({100, 100});
    n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    n->setPosition(50, 50);
    EXPECT_EQ(n->getBoundingBox(), engine::Rect(0, 0, 100, 100));
    // With the middle anchor the corner was 50 - 0.5 * 100 = 0. Once the anchor is ignored, the
    // position itself is the corner.
    n->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(n->getBoundingBox(), engine::Rect(50, 50, 100, 100));
}

TEST_F(NodeTest, OpacityAndColourCascadeUnlessDisabled) {
    Node* grand = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grand->addChild(parent);
    parent->addChild(child);
    grand->setOpacity(128);
    parent->setOpacity(128);
    child->setOpacity(255);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64, and the child's own 255
    // leaves that unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(parent->getDisplayedOpacity(), 64);

    // The switch governs what a node passes down, not what it receives: the parent is still dimmed
    // by its own parent.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // the chain stops at the parent
    EXPECT_EQ(parent->getDisplayedOpacity(), 64);

    parent->setColor({255, 0, 128});
    child->setColor({128, 255, 255});
    engine::Color3B shown = child->getDisplayedColor();
    // Colour still cascades although opacity no longer does. Per channel: 255 * 128 / 255 = 128, 0
    // * 255 / 255 = 0 and 128 * 255 / 255 = 128.
    EXPECT_EQ(shown, engine::Color3B(128, 0, 128));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(128, 255, 255));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    Probe* p = Probe::create();
    Probe* c = Probe::create();
    p->addChild(c);
    EXPECT_FALSE(p->isRunning());
    scene->addChild(p);
    EXPECT_TRUE(p->isRunning());
    EXPECT_TRUE(c->isRunning());
    EXPECT_EQ(c->enters, 1);
    // Skipping cleanup still exits the whole subtree. No frame has run since creation, so the pool
    // keeps both probes alive for the checks below.
    p->removeFromParentAndCleanup(false);
    EXPECT_EQ(c->exits, 1);
    EXPECT_FALSE(c->isRunning());
}

TEST_F(NodeTest, AutoreleaseLifetimes) {
    int deaths = 0;
    Probe::create(&deaths);  // never kept
    Probe* kept = Probe::create(&deaths);
    scene->addChild(kept);
    // Draining the pool destroys the first probe, while the scene's reference saves the second.
    frames(1);
    EXPECT_EQ(deaths, 1);

    kept->removeFromParent();  // the parent's reference was the last one
    EXPECT_EQ(deaths, 2);

    // A parent takes its children with it.
    Probe* parent = Probe::create(&deaths);
    parent->addChild(Probe::create(&deaths));
    parent->addChild(Probe::create(&deaths));
    // The pool held the last reference to the parent, and the parent's death releases both
    // children: 2 earlier deaths plus 3 make 5.
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(deaths, 5);
}

TEST_F(NodeTest, RemovalCleansUpActionsAndSchedulesUnlessAskedNotTo) {
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    // An interval of 0 fires once per frame, so ticks counts the frames in which the node was
    // running.
    n->schedule([&](float) { ++ticks; }, 0.f, "tick");
    n->runAction(engine::MoveBy::create(1.f, {100, 0}));
    frames(1);
    EXPECT_EQ(ticks, 1);

    // The pool was drained by the frame above, leaving the scene's reference as the only one.
    // Without this retain, either removal below would destroy the node before it is queried.
    n->retain();
    n->removeFromParentAndCleanup(false);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(n->isScheduled("tick"));
    frames(1);
    EXPECT_EQ(ticks, 1) << "a node outside the running scene is paused";
    scene->addChild(n);
    frames(1);
    EXPECT_EQ(ticks, 2);

    // Removal without an argument cleans up, unlike the call above that passed false.
    n->removeFromParent();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(n->isScheduled("tick"));
    n->release();
}

TEST_F(NodeTest, AddChildRejectsBadTrees) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    // Rejected additions leave the tree as it was. A cycle would make walks over the tree endless
    // and let the two nodes keep each other alive.
    b->addChild(a);  // cycle
    EXPECT_EQ(a->getParent(), nullptr);
    a->addChild(a);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    Node* other = Node::create();
    other->addChild(b);  // already has a parent
    EXPECT_EQ(b->getParent(), a);
    a->addChild(nullptr);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

// Writes its name into a shared log when it draws.
class DrawLog : public Node {
  public:
    // The log must be non-null and outlive the last draw, since draw() appends through it.
    static DrawLog* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = new DrawLog();
        n->init();
        n->setName(name);
        n->log_ = log;
        n->autorelease();
        return n;
    }
    // Never touches the renderer, so draw order can be observed even with one that produces no
    // pixels.
    void draw(engine::Renderer*, const engine::AffineTransform&) override { log_->push_back(getName()); }

  private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(NodeTest, VisitDrawsNegativeZFirstAndSkipsHiddenSubtreesAndTouchOrderFollowsIt) {
    auto renderer = engine::createNullRenderer(64, 64);
    director->setRenderer(renderer.get());
    std::vector<std::string> drawn;
    Node* root = DrawLog::create("root", &drawn);
    Node* back = DrawLog::create("back", &drawn);
    Node* front = DrawLog::create("front", &drawn);
    Node* hidden = DrawLog::create("hidden", &drawn);
    Node* underHidden = DrawLog::create("under hidden", &drawn);
    // The front node is added before the back one, so the expected order can only come from z, not
    // from arrival.
    root->addChild(front, 1);
    root->addChild(back, -1);
    root->addChild(hidden, 2);
    hidden->addChild(underHidden);
    hidden->setVisible(false);
    scene->addChild(root);
    frames(1);
    // Negative z draws before the parent itself, the rest after it. The node under the hidden one
    // is itself visible but is skipped with its parent.
    EXPECT_EQ(drawn, (std::vector<std::string>{"back", "root", "front"}));

    // The order touch dispatch ranks listeners by: the same, hidden nodes in the place they would draw.
    std::vector<std::string> order;
    Node::forEachInDrawOrder(root, [&](Node* n) { order.push_back(n->getName()); });
    EXPECT_EQ(order, (std::vector<std::string>{"back", "root", "front", "hidden", "under hidden"}));
    // The director was given a raw pointer, so it is detached before the local owner destroys the
    // renderer.
    director->setRenderer(nullptr);
}

TEST_F(NodeTest, LayerColorFillsItsRectangle) {
    auto renderer = engine::createOffscreenRenderer(64, 114);
    if (!renderer) GTEST_SKIP() << "no offscreen renderer";
    // ShowAll takes the smaller scale, 64 / 640 = 0.1 against 114 / 1136, so the 320-point layer
    // covers about 32 pixels: x = 10 is inside it and x = 54 outside.
    director->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::ShowAll);
    director->setRenderer(renderer.get());
    auto* layer = engine::LayerColor::create({255, 0, 0, 255}, 320, 1136);  // left half
    scene->addChild(layer);
    frames(1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    ASSERT_EQ(w, 64);
    // Points at the red byte of a pixel, four bytes each in row order: (10, 50) starts at (50 * 64
    // + 10) * 4 = 12840. The read and the width are asserted first because this indexes the buffer
    // unchecked.
    auto px = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(px(10, 50)[0], 255);
    EXPECT_EQ(px(10, 50)[1], 0);
    EXPECT_EQ(px(54, 50)[0], 0);  // right half stays the clear colour
    director->setRenderer(nullptr);
}

}  // namespace
