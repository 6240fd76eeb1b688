// The node-to-parent transform is kept between changes: every setter that moves, turns, scales or
// re-anchors a node must make the next query see the change.
#include <gtest/gtest.h>

#include <functional>

#include "engine/nodes/Node.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace {

using namespace engine;

class NodeTransformCacheTest : public enginetest::DirectorTest {};

// The translation gets a looser tolerance because its values reach the hundreds, where
// neighbouring floats are already about 1.5e-5 apart. The name tells which case failed.
void expectSameTransform(const AffineTransform& got, const AffineTransform& want, const char* name) {
    EXPECT_NEAR(got.a, want.a, 1e-5) << name;
    EXPECT_NEAR(got.b, want.b, 1e-5) << name;
    EXPECT_NEAR(got.c, want.c, 1e-5) << name;
    EXPECT_NEAR(got.d, want.d, 1e-5) << name;
    EXPECT_NEAR(got.tx, want.tx, 1e-4) << name;
    EXPECT_NEAR(got.ty, want.ty, 1e-4) << name;
}

TEST_F(NodeTransformCacheTest, EverySetterReachesTheNextQuery) {
    struct Case {
        const char* name;
        std::function<void(Node*)> change;
    };
    // Each change must differ from the state prepare() sets up, or a setter that failed to refresh
    // the transform would go unnoticed.
    const Case cases[] = {
        {"position", [](Node* n) { n->setPosition(Vec2(30, -4)); }},
        {"position x", [](Node* n) { n->setPositionX(12); }},
        {"position y", [](Node* n) { n->setPositionY(-9); }},
        {"scale", [](Node* n) { n->setScale(2.5f); }},
        {"scale x and y", [](Node* n) { n->setScale(0.5f, 3.f); }},
        {"scale x", [](Node* n) { n->setScaleX(-1.f); }},
        {"scale y", [](Node* n) { n->setScaleY(4.f); }},
        {"rotation", [](Node* n) { n->setRotation(33.f); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(0.f, 1.f)); }},
        {"content size", [](Node* n) { n->setContentSize(Size(7, 70)); }},
        {"anchor ignored", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }},
    };
    // The non-zero anchor matters: it is what lets content size and the ignore switch affect the
    // transform. Here the anchor offset is (5, 10), and a size of 7 x 70 makes it (3.5, 35).
    auto prepare = [](Node* n) {
        n->setContentSize(Size(10, 20));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(Vec2(100, 200));
        n->setRotation(10.f);
    };
    for (const Case& c : cases) {
        RefPtr<Node> cached = Node::create();
        prepare(cached.get());
        (void)cached->getNodeToParentTransform();  // computed and kept
        c.change(cached.get());

        // The reference node gets the same calls but is first queried after the change, so it
        // cannot hold an outdated result.
        RefPtr<Node> fresh = Node::create();
        prepare(fresh.get());
        c.change(fresh.get());
        expectSameTransform(cached->getNodeToParentTransform(), fresh->getNodeToParentTransform(), c.name);
    }
}

TEST_F(NodeTransformCacheTest, AChildFollowsItsMovingParentInWorldSpace) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* child = Node::create();
    parent->addChild(child);
    child->setPosition(Vec2(5, 0));
    EXPECT_EQ(child->convertToWorldSpace(Vec2::ZERO), Vec2(5, 0));
    // Only the parent changes from here on. The child's own transform stays valid, yet its world
    // position must follow: 100 + 5 = 105.
    parent->setPosition(Vec2(100, 50));
    EXPECT_EQ(child->convertToWorldSpace(Vec2::ZERO), Vec2(105, 50));
    parent->setScale(2.f);
    // The child's offset is scaled but the parent's position is not: 100 + 2 * 5 = 110.
    EXPECT_EQ(child->convertToWorldSpace(Vec2::ZERO), Vec2(110, 50));
}

}  // namespace
