// A scroll view drawn offscreen: only the part of the content under the view rectangle shows.
#include <gtest/gtest.h>

#include <memory>

#include "engine/nodes/LayerColor.h"
#include "engine/ui/ScrollView.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"
#include "tests/unit/engine/render/RenderTestSupport.h"

namespace {

using namespace engine;

const Color4B kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

class ScrollViewDrawTest : public enginetest::DirectorTest {
  protected:
    void SetUp() override {
        DirectorTest::SetUp();
        renderer = createOffscreenRenderer(200, 200);
        ASSERT_NE(renderer, nullptr);
        director->setDesignResolutionSize(200, 200, ResolutionPolicy::ShowAll);
        director->setRenderer(renderer.get());
        director->setClearColor(kBlack);
    }
    void TearDown() override {
        director->setRenderer(nullptr);
        director->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);  // for later tests
        DirectorTest::TearDown();
    }
    rendertest::Frame draw() {
        frames(1);
        rendertest::Frame f;
        EXPECT_TRUE(f.read(*renderer));
        return f;
    }
    Color4B at(const rendertest::Frame& f, float x, float y) const {
        return f.atDesign(*renderer, x + 0.5f, y + 0.5f);
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(ScrollViewDrawTest, ContentOutsideTheViewIsClippedAndTheOffsetMovesIt) {
    // A 100 × 100 view at (50, 50) over red content 100 × 300 with a green band at content y 150…200.
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->setDirection(ScrollView::Direction::Vertical);
    view->setPosition(50, 50);
    view->setContentSize(Size(100, 300));
    view->getContainer()->addChild(LayerColor::create(kRed, 100, 300));
    LayerColor* band = LayerColor::create(kGreen, 100, 50);
    band->setPosition(0, 150);
    view->getContainer()->addChild(band);
    scene->addChild(view);

    view->setContentOffset({0, -120});  // content y 120…220 shows: the band at view y 30…80
    rendertest::Frame f = draw();
    EXPECT_COLOR_NEAR(at(f, 100, 60), kRed);     // content y 130
    EXPECT_COLOR_NEAR(at(f, 100, 100), kGreen);  // content y 170
    EXPECT_COLOR_NEAR(at(f, 100, 145), kRed);    // content y 215
    // Content exists above, below and beside the view, but nothing of it is drawn there.
    EXPECT_COLOR_NEAR(at(f, 100, 160), kBlack);
    EXPECT_COLOR_NEAR(at(f, 100, 40), kBlack);
    EXPECT_COLOR_NEAR(at(f, 160, 100), kBlack);

    view->setContentOffset({0, -200});  // the band moved down out of the view
    f = draw();
    EXPECT_COLOR_NEAR(at(f, 100, 100), kRed);
    EXPECT_COLOR_NEAR(at(f, 100, 55), kRed);

    // Without clipping the content spills out: the band shows below the view.
    EXPECT_COLOR_NEAR(at(f, 100, 30), kBlack);
    view->setClippingToBounds(false);
    f = draw();
    EXPECT_COLOR_NEAR(at(f, 100, 30), kGreen);  // content y 180
}

TEST_F(ScrollViewDrawTest, ClippedContentKeepsTheOutputResolution) {
    // Twice as many pixels as points: a one-point stripe inside the view must stay two crisp pixels.
    renderer = createOffscreenRenderer(400, 400);
    ASSERT_NE(renderer, nullptr);
    director->setRenderer(renderer.get());
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->setPosition(50, 50);
    view->getContainer()->addChild(LayerColor::create(kRed, 100, 100));
    LayerColor* stripe = LayerColor::create(kGreen, 1, 100);
    stripe->setPosition(40, 0);
    view->getContainer()->addChild(stripe);
    scene->addChild(view);
    rendertest::Frame f = draw();
    ASSERT_EQ(f.w, 400);
    // The stripe covers design x 90…91: output pixels 180 and 181; y 100 is output row 200.
    EXPECT_COLOR_NEAR(f.at(179, 200), kRed);
    EXPECT_COLOR_NEAR(f.at(180, 200), kGreen);
    EXPECT_COLOR_NEAR(f.at(181, 200), kGreen);
    EXPECT_COLOR_NEAR(f.at(182, 200), kRed);
    EXPECT_COLOR_NEAR(f.at(99, 200), kBlack);  // left of the view
    EXPECT_COLOR_NEAR(f.at(100, 200), kRed);
}

TEST_F(ScrollViewDrawTest, AViewInAPanelDrawsWithThePanelsGlobalZ) {
    // A popup panel with a global z, holding a table-like view; the scene's later sibling (z 0)
    // must stay below both.
    Node* panel = Node::create();
    panel->setGlobalZOrder(5.f);
    panel->addChild(LayerColor::create(kRed, 200, 200));
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->setPosition(50, 50);
    view->getContainer()->addChild(LayerColor::create(kGreen, 100, 100));
    panel->addChild(view);
    scene->addChild(panel);
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 200, 200));  // drawn later, z 0
    rendertest::Frame f = draw();
    EXPECT_COLOR_NEAR(at(f, 100, 100), kGreen);
    EXPECT_COLOR_NEAR(at(f, 20, 20), kRed);
}

TEST_F(ScrollViewDrawTest, SoftEdgesInsideTheViewBlendLikeOutsideIt) {
    // Half-transparent white over white stays white, clipped or not: no dark fringe.
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 200, 200), -1);
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->setPosition(50, 50);
    view->getContainer()->addChild(LayerColor::create(Color4B(255, 255, 255, 128), 100, 100));
    view->getContainer()->addChild(LayerColor::create(Color4B(255, 0, 0, 128), 20, 20));
    scene->addChild(view);
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 128), 20, 20));  // the same outside the view
    rendertest::Frame f = draw();
    EXPECT_COLOR_NEAR(at(f, 100, 100), Color4B(255, 255, 255, 255));
    EXPECT_COLOR_NEAR(at(f, 60, 60), at(f, 10, 10));
}

TEST_F(ScrollViewDrawTest, TurnedContentIsCutAtTheViewsEdges) {
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->setPosition(50, 50);
    LayerColor* bar = LayerColor::create(kGreen, 300, 30);  // far longer than the view, turned
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    bar->setPosition(50, 50);
    bar->setRotation(30.f);
    view->getContainer()->addChild(bar);
    scene->addChild(view);
    rendertest::Frame f = draw();
    EXPECT_COLOR_NEAR(at(f, 100, 100), kGreen);  // the bar's middle, in the view
    // Along the bar (30° down to the right in screen terms), inside then outside the view.
    EXPECT_COLOR_NEAR(at(f, 100 + 40 * 0.866f, 100 - 40 * 0.5f), kGreen);
    EXPECT_COLOR_NEAR(at(f, 100 + 80 * 0.866f, 100 - 80 * 0.5f), kBlack);
    EXPECT_COLOR_NEAR(at(f, 100 - 80 * 0.866f, 100 + 80 * 0.5f), kBlack);
}

}  // namespace
