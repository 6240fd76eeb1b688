#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ScrollView.h"
#include "tests/unit/engine/ui/WidgetTestSupport.h"

namespace {

using namespace engine;

class Recorder : public ScrollViewDelegate {
  public:
    void scrollViewDidScroll(ScrollView* view) override {
        offsets.push_back(view->getContentOffset());
        dragging.push_back(view->isDragging());
    }
    std::vector<Vec2> offsets;
    std::vector<bool> dragging;
};

// A 300 × 300 view at (0, 0) over content 300 × 900, scrolling vertically.
class ScrollViewTest : public enginetest::WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        view = ScrollView::create(Size(300, 300));
        view->setDirection(ScrollView::Direction::Vertical);
        view->setContentSize(Size(300, 900));
        view->setDelegate(&recorder);
        scene->addChild(view);
    }
    void TearDown() override {
        view->setDelegate(nullptr);
        WidgetTest::TearDown();
    }
    // Down at `from`, past the drag threshold, then `travel` points straight up (down when negative).
    void pull(Vec2 from, float travel, bool release = true) {
        float sign = travel < 0 ? -1.f : 1.f;
        down(from.x, from.y);
        move(from.x, from.y + sign * ScrollView::kDragThreshold);
        move(from.x, from.y + sign * ScrollView::kDragThreshold + travel);
        if (release) up(from.x, from.y + sign * ScrollView::kDragThreshold + travel);
    }
    ScrollView* view = nullptr;
    Recorder recorder;
};

TEST_F(ScrollViewTest, OffsetBoundsFollowTheContent) {
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -600));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    view->setContentSize(Size(100, 100));  // smaller than the view: nothing to scroll
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, 0));

    view->setContentSize(Size(300, 900));
    view->setContentOffset({0, -250});
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -250));
    EXPECT_EQ(view->getContainer()->getPosition(), Vec2(0, -250));
    ASSERT_FALSE(recorder.offsets.empty());
    EXPECT_EQ(recorder.offsets.back(), Vec2(0, -250));

    // Without bounce an offset from code is kept within the bounds.
    view->setBounceable(false);
    view->setContentOffset({0, -1000});
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -600));
    view->setContentOffset({0, 50});
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, DragMovesTheContentWithTheFingerAfterTheThreshold) {
    view->setContentOffset({0, -300});
    down(150, 150);
    move(150, 155);  // under the threshold: still a tap
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
    move(150, 170);  // the drag starts here, without a jump
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
    move(165, 230);  // 60 up; sideways is ignored in a vertical view
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -240));
    EXPECT_TRUE(view->isDragging());
    EXPECT_TRUE(recorder.dragging.back());
    up(165, 230);
    EXPECT_FALSE(view->isDragging());
    frames(120);
    EXPECT_FALSE(view->isScrolling());
    EXPECT_FALSE(recorder.dragging.back());
}

TEST_F(ScrollViewTest, HorizontalViewIgnoresVerticalTravel) {
    view->setDirection(ScrollView::Direction::Horizontal);
    view->setContentSize(Size(900, 300));
    view->setContentOffset({-300, 0});
    down(150, 150);
    move(130, 150);
    move(70, 200);
    EXPECT_EQ(view->getContentOffset(), Vec2(-360, 0));
    up(70, 200);
}

TEST_F(ScrollViewTest, BouncesBackFromPastTheEnds) {
    struct Case {
        float startOffset;
        float fingerTravel;  // + up
        float end;           // the bound it springs back to
    };
    for (const Case& c : {Case{0.f, 60.f, 0.f}, Case{-600.f, -60.f, -600.f}}) {
        view->setContentOffset({0, c.startOffset});
        recorder.offsets.clear();
        pull({150, 150}, c.fingerTravel, false);
        // Past an end the content follows the finger at half speed.
        EXPECT_NEAR(view->getContentOffset().y, c.startOffset + c.fingerTravel / 2, 0.01f);
        up(150, 150 + c.fingerTravel);
        EXPECT_TRUE(view->isScrolling());
        frames(120);
        EXPECT_EQ(view->getContentOffset(), Vec2(0, c.end));
        EXPECT_FALSE(view->isScrolling());
        // Every step of the way back was reported.
        EXPECT_GT(recorder.offsets.size(), 5u);
    }
}

TEST_F(ScrollViewTest, WithoutBounceTheContentStopsAtTheEnds) {
    view->setBounceable(false);
    view->setContentOffset({0, -580});
    pull({150, 200}, -100);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -600));
    frames(120);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -600));
}

TEST_F(ScrollViewTest, AFlingCarriesOnAndSettlesInsideTheBounds) {
    view->setContentOffset({0, -600});
    // 20 points a frame upwards, released while moving.
    drag({150, 20}, {150, 20 + ScrollView::kDragThreshold + 100}, 5);
    float atRelease = view->getContentOffset().y;
    frames(1);
    EXPECT_TRUE(view->isScrolling());
    EXPECT_GT(view->getContentOffset().y, atRelease);
    frames(600);
    EXPECT_FALSE(view->isScrolling());
    float settled = view->getContentOffset().y;
    EXPECT_GT(settled, atRelease + 50.f);
    EXPECT_LE(settled, 0.f);
    EXPECT_GE(settled, -600.f);
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesAndATouchStopsIt) {
    view->setContentOffsetInDuration({0, -400}, 0.5f);
    frames(15);
    float half = view->getContentOffset().y;
    EXPECT_LT(half, 0.f);
    EXPECT_GT(half, -400.f);
    frames(15);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
    EXPECT_FALSE(view->isScrolling());

    view->setContentOffset({0, -100}, true);
    frames(2);
    down(150, 150);  // the finger catches the content
    EXPECT_FALSE(view->isScrolling());
    Vec2 caught = view->getContentOffset();
    frames(30);
    EXPECT_EQ(view->getContentOffset(), caught);
    up(150, 150);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWhileHiddenAreNotTaken) {
    int* behind = addBackstop(scene);
    tap(150, 350);  // above the view, over content that is clipped away
    EXPECT_EQ(*behind, 1);
    tap(150, 150);
    EXPECT_EQ(*behind, 1);
    view->setVisible(false);
    tap(150, 150);
    EXPECT_EQ(*behind, 2);
    view->setVisible(true);
    view->setTouchEnabled(false);
    tap(150, 150);
    EXPECT_EQ(*behind, 3);
}

TEST_F(ScrollViewTest, ViewPlacedAwayFromTheOriginUsesItsOwnSpace) {
    view->setPosition(100, 400);
    view->setContentOffset({0, -300});
    int* behind = addBackstop(scene);
    tap(150, 150);  // where the view used to be
    EXPECT_EQ(*behind, 1);
    pull({250, 500}, 60);
    EXPECT_NEAR(view->getContentOffset().y, -240.f, 0.5f);
}

TEST_F(ScrollViewTest, ANewEmptyContainerKeepsTheContentSize) {
    // The world map sets the content size, then hands in an empty node as the content.
    view->setContentSize(Size(640, 10280));
    Node* strip = Node::create();
    view->setContainer(strip);
    EXPECT_EQ(view->getContainer(), strip);
    EXPECT_EQ(strip->getContentSize(), Size(640, 10280));
    EXPECT_EQ(view->minContainerOffset().y, 300.f - 10280.f);
    // A container with a size of its own brings it.
    Node* sized = Node::create();
    sized->setContentSize(Size(300, 500));
    view->setContainer(sized);
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -200));
    EXPECT_EQ(view->getContentSize(), Size(300, 500));
}

}  // namespace
