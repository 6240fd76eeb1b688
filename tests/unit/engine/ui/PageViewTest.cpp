#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "tests/unit/engine/ui/WidgetTestSupport.h"

namespace {

using namespace engine;

// A 584 × 184 banner strip at (0, 0) with three pages.
class PageViewTest : public enginetest::WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        pages = PageView::create();
        pages->setContentSize(Size(584, 184));
        for (int i = 0; i < 3; ++i) {
            Node* page = Node::create();
            page->setContentSize(Size(584, 184));
            page->setTag(i);
            pages->addPage(page);
        }
        pages->addEventListener(
            [this](Ref*, PageView::EventType) { turns.push_back(pages->getCurrentPageIndex()); });
        scene->addChild(pages);
    }
    // A slow drag (small steps, one frame apart) of `dx` points after the threshold; no flick.
    void slowDrag(float dx) {
        float sign = dx < 0 ? -1.f : 1.f;
        float x = 292;
        down(x, 90);
        x += sign * ScrollView::kDragThreshold;
        move(x, 90);
        for (float done = 0; std::fabs(done) < std::fabs(dx); done += sign * 4) {
            x += sign * 4;
            move(x, 90);
            frames(1);
        }
        up(x, 90);
    }
    float offsetX() const { return pages->getContentOffset().x; }
    PageView* pages = nullptr;
    std::vector<int> turns;
};

TEST_F(PageViewTest, PagesSitSideBySide) {
    EXPECT_EQ(pages->getPageCount(), 3u);
    EXPECT_EQ(pages->getPage(2)->getPosition(), Vec2(1168, 0));
    EXPECT_EQ(pages->getPage(3), nullptr);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(offsetX(), 0.f);
}

TEST_F(PageViewTest, DragPastAFifthTurnsAShorterOneSpringsBack) {
    slowDrag(-60);  // about a tenth of the page
    frames(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(offsetX(), 0.f);
    EXPECT_TRUE(turns.empty());

    slowDrag(-140);  // past 584 / 5
    EXPECT_EQ(turns, (std::vector<int>{1}));
    frames(30);
    EXPECT_EQ(offsetX(), -584.f);
    EXPECT_FALSE(pages->isScrolling());

    slowDrag(140);  // back again
    frames(30);
    EXPECT_EQ(turns, (std::vector<int>{1, 0}));
    EXPECT_EQ(offsetX(), 0.f);

    slowDrag(140);  // nothing before the first page
    frames(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(offsetX(), 0.f);
    EXPECT_EQ(turns.size(), 2u);
}

TEST_F(PageViewTest, AQuickFlickTurnsWhateverTheDistance) {
    down(292, 90);
    move(292 - ScrollView::kDragThreshold, 90);
    move(292 - ScrollView::kDragThreshold - 40, 90);  // 40 points in one frame
    up(292 - ScrollView::kDragThreshold - 40, 90);
    EXPECT_EQ(turns, (std::vector<int>{1}));
    frames(30);
    EXPECT_EQ(offsetX(), -584.f);
}

TEST_F(PageViewTest, ProgrammaticTurnsAnimateAndReportOnlyRealTurns) {
    pages->scrollToPage(2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_EQ(turns, (std::vector<int>{2}));
    frames(9);
    EXPECT_LT(offsetX(), 0.f);
    EXPECT_GT(offsetX(), -1168.f);
    frames(9);  // 0.3 s
    EXPECT_EQ(offsetX(), -1168.f);

    pages->scrollToPage(7);  // clamped to the last page, where it already is: no turn
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_EQ(turns.size(), 1u);

    // The recommended-apps strip's timer: next page, wrapping after the last.
    int c = pages->getCurrentPageIndex();
    pages->scrollToPage((c + 1) % static_cast<int>(pages->getPageCount()));
    frames(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(offsetX(), 0.f);

    pages->setCurrentPageIndex(1);  // a jump: no animation, no event
    EXPECT_EQ(offsetX(), -584.f);
    EXPECT_EQ(turns, (std::vector<int>{2, 0}));
}

TEST_F(PageViewTest, RemovingPagesKeepsTheCurrentOneInRange) {
    pages->setCurrentPageIndex(2);
    pages->removePageAtIndex(2);
    EXPECT_EQ(pages->getPageCount(), 2u);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(offsetX(), -584.f);
    pages->removeAllPages();
    EXPECT_EQ(pages->getPageCount(), 0u);
    pages->scrollToPage(1);  // an empty view turns nowhere
    slowDrag(-200);
    frames(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
}

TEST_F(PageViewTest, BannerButtonsClickOnATapButNotOnATurn) {
    addPicture("banner.png", 584, 184);
    int clicks = 0;
    for (Node* page : pages->getPages()) {
        Button* b = Button::create("banner.png");
        b->setPosition(292, 92);
        b->addClickEventListener([&](Ref*) { ++clicks; });
        page->addChild(b);
    }
    tap(292, 90);
    EXPECT_EQ(clicks, 1);
    slowDrag(-140);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(turns, (std::vector<int>{1}));
    frames(30);
    tap(100, 90);  // the second page's button, now in view
    EXPECT_EQ(clicks, 2);
}

// The recommended-apps screen: banner pages inside a vertically scrolling screen.
TEST_F(PageViewTest, InsideAScrollingScreenEachViewTakesItsOwnAxis) {
    pages->removeFromParent();
    ScrollView* screen = ScrollView::create(Size(640, 600));
    screen->setDirection(ScrollView::Direction::Vertical);
    screen->setContentSize(Size(640, 1800));
    screen->setBounceable(false);
    screen->setContentOffset({0, -1000});
    scene->addChild(screen);
    pages->setPosition(0, 1200);  // at y 200…384 of the screen
    screen->getContainer()->addChild(pages);
    addPicture("banner.png", 584, 184);
    int clicks = 0;
    Button* b = Button::create("banner.png");
    b->setPosition(292, 92);
    b->addClickEventListener([&](Ref*) { ++clicks; });
    pages->getPage(0)->addChild(b);

    // Up and down on the banner: the screen scrolls, the banner stays on its page, no click.
    down(292, 300);
    move(292, 300 + ScrollView::kDragThreshold);
    for (int y = 304; y <= 360; y += 4) {  // slowly: no fling
        move(292, float(y));
        frames(1);
    }
    up(292, 360);
    EXPECT_NEAR(screen->getContentOffset().y, -1000 + 60 - ScrollView::kDragThreshold, 0.01f);
    EXPECT_EQ(clicks, 0);
    frames(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_TRUE(turns.empty());

    // Sideways: the banner turns and the screen keeps its place.
    Vec2 before = screen->getContentOffset();
    Vec2 onBanner = pages->convertToWorldSpace(Vec2(292, 92));
    down(onBanner.x, onBanner.y);
    move(onBanner.x - ScrollView::kDragThreshold, onBanner.y);
    move(onBanner.x - 200, onBanner.y);
    up(onBanner.x - 200, onBanner.y);
    EXPECT_EQ(turns, (std::vector<int>{1}));
    frames(60);
    EXPECT_EQ(screen->getContentOffset(), before);
    EXPECT_EQ(clicks, 0);

    // A tap still clicks the banner on its page.
    pages->setCurrentPageIndex(0);
    tap(onBanner.x, onBanner.y);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PageViewTest, ACancelledDragSpringsBack) {
    down(292, 90);
    move(292 - ScrollView::kDragThreshold, 90);
    move(100, 90);
    touches()->cancelAllTouches();  // the app went to the background mid-swipe
    frames(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(offsetX(), 0.f);
    EXPECT_TRUE(turns.empty());
}

}  // namespace
