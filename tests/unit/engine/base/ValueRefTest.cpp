/*
 * Checks that manual references and the autorelease pool together decide when an object dies, that
 * Value converts between kinds, and that an inverted transform undoes the original.
 */
#include <gtest/gtest.h>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace {

struct Counted : engine::Ref {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int* deaths_;
};

TEST(Ref, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    int deaths = 0;
    auto* kept = new Counted(&deaths);
    auto* dropped = new Counted(&deaths);
    kept->autorelease();
    dropped->autorelease();
    // The count of kept goes to 2 here and back to 1 at the clear, so only dropped dies there.
    kept->retain();
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(Value, LenientConversions) {
    EXPECT_EQ(engine::Value("12").asInt(), 12);
    // The fraction is cut, not rounded to 4.
    EXPECT_EQ(engine::Value(3.7).asInt(), 3);
    EXPECT_TRUE(engine::Value(1).asBool());
    EXPECT_EQ(engine::Value(7).asString(), "7");
    EXPECT_TRUE(engine::Value().asValueMap().empty());
}

TEST(AffineTransform, InvertUndoesConcat) {
    auto t = engine::AffineTransform::translation(10, 20).concat(engine::AffineTransform::rotation(30));
    engine::Vec2 p{3, 4};
    // Floats lose a little in each direction, hence the tolerance.
    engine::Vec2 back = t.invert().apply(t.apply(p));
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, 4, 1e-4);
}

}  // namespace
