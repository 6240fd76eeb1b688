// A scroll view drawn offscreen: only the part of the content under the view rectangle shows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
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

TEST_F(ScrollViewDrawTest, AViewInsideAViewShowsOnlyWhereBothDo) {
    ScrollView* outer = ScrollView::create(Size(100, 100));
    outer->setPosition(50, 50);
    scene->addChild(outer);
    ScrollView* inner = ScrollView::create(Size(100, 40));  // reaches 50 points past the outer's right
    inner->setPosition(50, 30);
    inner->getContainer()->addChild(LayerColor::create(kGreen, 100, 40));
    outer->getContainer()->addChild(inner);
    rendertest::Frame f = draw();
    EXPECT_COLOR_NEAR(at(f, 120, 100), kGreen);  // inside both
    EXPECT_COLOR_NEAR(at(f, 170, 100), kBlack);  // inside the inner view only
    EXPECT_COLOR_NEAR(at(f, 120, 60), kBlack);   // below the inner view
}

TEST_F(ScrollViewDrawTest, APictureHalfOutOfTheViewKeepsItsTextureInPlace) {
    // 40 × 40 in quadrants (red top-left, green top-right, blue bottom-left, yellow bottom-right),
    // centred at world (145, 145), 5 points inside the view's top-right corner (150, 150).
    std::vector<uint8_t> rgba(40 * 40 * 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            Color4B c = rendertest::quadrant(x, y, 40, 40);
            uint8_t* px = &rgba[size_t(y * 40 + x) * 4];
            px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = c.a;
        }
    Texture2D* tex = Texture2D::createWithRGBA(rgba.data(), 40, 40);
    tex->setAntiAlias(false);
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->setPosition(50, 50);
    Sprite* pic = Sprite::createWithTexture(tex);
    pic->setPosition(95, 95);  // covers view x 75…115, y 75…115
    view->getContainer()->addChild(pic);
    scene->addChild(view);
    rendertest::Frame f = draw();
    const Color4B kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
    EXPECT_COLOR_NEAR(at(f, 130, 130), kBlue);    // bottom-left quadrant, which fills most of it
    EXPECT_COLOR_NEAR(at(f, 142, 142), kBlue);    // (a squeezed whole picture would be green here)
    EXPECT_COLOR_NEAR(at(f, 130, 147), kRed);     // top-left, in the 5-point strip left inside
    EXPECT_COLOR_NEAR(at(f, 147, 130), kYellow);  // bottom-right
    EXPECT_COLOR_NEAR(at(f, 147, 147), kGreen);   // top-right
    EXPECT_COLOR_NEAR(at(f, 153, 130), kBlack);   // past the view's right edge
    EXPECT_COLOR_NEAR(at(f, 130, 153), kBlack);   // past its top
}

}  // namespace
