// Small known scenes drawn offscreen through the director, checked pixel by pixel. The design area
// is 100 × 100 points on 100 × 100 pixels, so a design point is one pixel (y flipped).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <thread>

#include "engine/assets/BackgroundWorker.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Window.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"
#include "tests/unit/engine/render/OffscreenTest.h"
#include "tests/unit/engine/render/RenderTestSupport.h"

namespace {

using namespace engine;
using rendertest::Frame;

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
const Color4B kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

class RenderTest : public rendertest::OffscreenTest {
  protected:
    // Pixel-exact sampling, so colour borders stay sharp.
    Texture2D* texture(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& color) {
        Texture2D* t = Texture2D::createWithFile(rendertest::writePng(name, w, h, color));
        if (t) t->setAntiAlias(false);
        return t;
    }
    Texture2D* quadrants(int size = 20) {
        return texture("quadrants.png", size, size,
                       [size](int x, int y) { return rendertest::quadrant(x, y, size, size); });
    }
};

TEST_F(RenderTest, TexturedSpriteKeepsItsPictureUprightAndFlips) {
    Sprite* s = Sprite::createWithTexture(quadrants());
    ASSERT_NE(s, nullptr);
    s->setPosition(50, 50);
    scene->addChild(s);
    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 45, 55), kRed);  // top-left of the picture is top-left on screen
    EXPECT_COLOR_NEAR(at(f, 55, 55), kGreen);
    EXPECT_COLOR_NEAR(at(f, 45, 45), kBlue);
    EXPECT_COLOR_NEAR(at(f, 55, 45), kYellow);
    EXPECT_COLOR_NEAR(at(f, 65, 50), kBlack);  // nothing outside the 20 × 20 quad

    s->setFlippedX(true);
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 45, 55), kGreen);
    EXPECT_COLOR_NEAR(at(f, 55, 45), kBlue);
    s->setFlippedX(false);
    s->setFlippedY(true);
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 45, 55), kBlue);
    EXPECT_COLOR_NEAR(at(f, 55, 45), kGreen);
}

TEST_F(RenderTest, DeviceCopiesFollowTheirTextureAcrossRenderersAndDieWithIt) {
    auto solid = [](Color4B c) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 20 * 20; ++i)
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        return rgba;
    };
    const std::vector<uint8_t> red = solid(kRed), green = solid(kGreen);

    // One texture drawn by two renderers in turn: each keeps its own copy, neither goes stale.
    RefPtr<Texture2D> shared = Texture2D::createWithRGBA(red.data(), 20, 20);
    Sprite* s = Sprite::createWithTexture(shared.get());
    s->setPosition(50, 50);
    scene->addChild(s);
    auto other = createOffscreenRenderer(100, 100);
    ASSERT_NE(other, nullptr);
    for (Renderer* r : {renderer.get(), other.get(), renderer.get()}) {
        director->setRenderer(r);
        frames(1);
        Frame f;
        ASSERT_TRUE(f.read(*r));
        EXPECT_COLOR_NEAR(f.atDesign(*r, 50.5f, 50.5f), kRed);
    }
    director->setRenderer(renderer.get());

    // A texture that goes away takes its copy with it: a new one, even at the same address and
    // content version, is uploaded afresh.
    s->removeFromParent();
    shared.reset();
    AutoreleasePool::current().clear();
    for (int i = 0; i < 3; ++i) {
        RefPtr<Texture2D> fresh = Texture2D::createWithRGBA(green.data(), 20, 20);
        Sprite* g = Sprite::createWithTexture(fresh.get());
        g->setPosition(50, 50);
        scene->addChild(g);
        Frame f = drawFrame();
        EXPECT_COLOR_NEAR(at(f, 50, 50), kGreen) << "round " << i;
        g->removeFromParent();
    }
}

// A picture read from a file is decoded when first drawn, keeps only its device copy once drawn,
// and is read from its file again when the device loses its copies.
TEST_F(RenderTest, PicturesDecodeWhenFirstDrawnAndKeepOnlyTheDeviceCopy) {
    const std::string shown = rendertest::writePng(
        "shown.png", 20, 20, [](int x, int y) { return rendertest::quadrant(x, y, 20, 20); });
    const std::string replaced =
        rendertest::writePng("replaced.png", 40, 40, [](int, int) { return Color4B(9, 9, 9, 255); });
    const size_t decodedBefore = Texture2D::getImageBytesInMemory();
    const size_t deviceBefore = renderer->getDevicePictureBytes();

    // Made with one picture and given another before any frame: the first is never decoded.
    Sprite* s = Sprite::create(replaced);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 40)) << "the size is known without decoding";
    s->setTexture(shown);
    s->setPosition(50, 50);
    scene->addChild(s);
    EXPECT_EQ(Texture2D::getImageBytesInMemory(), decodedBefore);

    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 45, 55), kRed);
    EXPECT_COLOR_NEAR(at(f, 55, 45), kYellow);
    EXPECT_EQ(Texture2D::getImageBytesInMemory(), decodedBefore) << "the device copy is what is kept";
    EXPECT_EQ(renderer->getDevicePictureBytes(), deviceBefore + 20u * 20u * 4u);
    EXPECT_FALSE(s->getTexture()->hasImageInMemory());

    renderer->deviceLost();
    EXPECT_EQ(renderer->getDeviceBytes(), 0u);
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 45, 55), kRed) << "read from the file again";
    EXPECT_COLOR_NEAR(at(f, 55, 55), kGreen);

    // Pixels made in memory have no file to come back from: they stay.
    std::vector<uint8_t> blue(20 * 20 * 4, 255);
    RefPtr<Texture2D> made = Texture2D::createWithRGBA(blue.data(), 20, 20);
    Sprite* m = Sprite::createWithTexture(made.get());
    m->setPosition(10, 10);
    scene->addChild(m);
    drawFrame();
    EXPECT_TRUE(made->hasImageInMemory());
}

// Once the device lost its copies, a picture whose pixels were let go to it holds them nowhere:
// decoding it ahead (as a screen does before it shows it) reads its file again, and it draws.
TEST_F(RenderTest, APictureLetGoToTheDeviceIsReadAgainAfterTheDeviceIsLost) {
    RefPtr<Texture2D> t = Texture2D::createWithFile(
        rendertest::writePng("lost.png", 10, 10, [](int, int) { return Color4B(200, 30, 60, 255); }));
    ASSERT_NE(t, nullptr);
    Sprite* s = Sprite::createWithTexture(t.get());
    s->setPosition(50, 50);
    scene->addChild(s);
    drawFrame();
    ASSERT_FALSE(t->hasImageInMemory()) << "the device copy is what is kept";
    EXPECT_TRUE(t->isResident());

    renderer->deviceLost();
    EXPECT_FALSE(t->isResident());
    s->setVisible(false);  // so that only the decoding ahead reads it
    int ready = 0;
    TextureCache::getInstance().prefetch(t.get(), [&] { ++ready; });
    BackgroundWorker::getInstance().waitIdle();
    frames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(t->hasImageInMemory()) << "decoded ahead from its file";
    s->setVisible(true);
    const Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 50, 50), Color4B(200, 30, 60, 255));
    EXPECT_TRUE(t->isResident());
}

// Pictures nothing draws any more are let go: those of a popped scene entirely, and on low memory
// the device copies and pixels of the ones still held but not on screen (read again when shown).
TEST_F(RenderTest, PicturesNothingDrawsAreLetGoAfterAPopAndOnLowMemory) {
    auto solid = [](const char* name, Color4B c) {
        return rendertest::writePng(name, 10, 10, [c](int, int) { return c; });
    };
    Sprite* kept = Sprite::create(solid("kept.png", kRed));
    Sprite* hidden = Sprite::create(solid("hidden.png", kGreen));
    ASSERT_TRUE(kept && hidden);
    kept->setPosition(20, 20);
    hidden->setPosition(60, 60);
    scene->addChild(kept);
    scene->addChild(hidden);
    drawFrame();
    const size_t oneCopy = 10u * 10u * 4u;
    const size_t base = renderer->getDevicePictureBytes();  // the two above

    Scene* over = Scene::create();
    Sprite* onTop = Sprite::create(solid("on_top.png", kBlue));
    onTop->setPosition(50, 50);
    over->addChild(onTop);
    director->pushScene(over);
    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 50, 50), kBlue);
    EXPECT_EQ(renderer->getDevicePictureBytes(), base + oneCopy);
    director->popScene();
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 20, 20), kRed);
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey(engine::dataDirectory() + "/on_top.png"), nullptr);
    EXPECT_EQ(renderer->getDevicePictureBytes(), base) << "the popped scene's picture is gone";

    hidden->setVisible(false);
    InputEvent low;
    low.type = InputEvent::Type::LowMemory;
    director->dispatchInputEvent(low);
    f = drawFrame();
    EXPECT_EQ(renderer->getDevicePictureBytes(), base - oneCopy) << "only what the frame drew stays";
    EXPECT_FALSE(hidden->getTexture()->hasImageInMemory());
    EXPECT_COLOR_NEAR(at(f, 20, 20), kRed);

    hidden->setVisible(true);
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 60, 60), kGreen) << "shown again from its file";
    EXPECT_EQ(renderer->getDevicePictureBytes(), base);
}

// What lies wholly outside the output is not queued (no backend call), and is not counted as
// drawn; what overlaps the edge is drawn.
TEST_F(RenderTest, QuadsWhollyOutsideTheOutputAreNotQueued) {
    struct Case {
        float x, y;
        size_t quads;
    };
    const Case cases[] = {{-30, 50, 0}, {150, 50, 0}, {50, -30, 0}, {50, 140, 0}, {-5, 50, 1}, {50, 105, 1}};
    Sprite* s = Sprite::createWithTexture(quadrants());
    scene->addChild(s);
    for (const Case& c : cases) {
        s->setPosition(c.x, c.y);
        drawFrame();
        EXPECT_EQ(renderer->getLastQuadCount(), c.quads) << "at " << c.x << "," << c.y;
        EXPECT_EQ(renderer->getLastDrawCalls(), c.quads) << "at " << c.x << "," << c.y;
    }
}

// Sums the area of the triangles a flush hands to the backend, in output pixels.
class PaintedArea final : public Renderer {
  public:
    PaintedArea() {
        setPixelSize(Size(100.f, 100.f));
        setDesignResolution(Size(100.f, 100.f), ResolutionPolicy::ShowAll);
    }
    Kind kind() const override { return Kind::Offscreen; }
    double painted = 0;

  protected:
    void submit(const Command* cmds, size_t count, const Vertex* v) override {
        painted = 0;
        for (size_t i = 0; i < count; ++i)
            for (uint32_t k = 0; k + 2 < cmds[i].vertexCount; k += 3) {
                const Vertex &a = v[cmds[i].firstVertex + k], &b = v[cmds[i].firstVertex + k + 1],
                             &c = v[cmds[i].firstVertex + k + 2];
                painted += std::fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) / 2.0;
            }
    }
    void bindTarget(Texture2D*, const Color4B*) override {}
    void clearFrame(const Color4B&) override {}
};

TEST_F(RenderTest, WhatAnOpaqueBandOfALaterPicturePaintsOverIsNotPaintedFirst) {
    // A red picture under a second one whose rows from 40 down are opaque green and clear above,
    // so the red shows in the top 40 rows (design y 60..100) only.
    struct Case {
        const char* name;
        uint8_t coverAlpha;  // of the lower rows
        uint8_t opacity;     // of the covering sprite
        int copies;          // side by side across the width, as a scrolling layer's copies
        double hiddenRows;   // of the red picture that are not painted (about)
    };
    const Case cases[] = {
        {"one opaque cover", 255, 255, 1, 58},
        {"two copies side by side", 255, 255, 2, 58},
        {"cover drawn faded", 255, 254, 1, 0},
        {"cover nearly opaque", 254, 255, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Sprite* under = Sprite::createWithTexture(texture("under.png", 100, 100, [](int, int) {
            return Color4B{255, 0, 0, 255};
        }));
        under->setAnchorPoint(Vec2(0.f, 0.f));
        scene->addChild(under);
        const int w = 100 / c.copies;
        Texture2D* band = texture("band" + std::to_string(&c - cases) + ".png", w, 100, [&c](int, int y) {
            return y < 40 ? Color4B{0, 0, 0, 0} : Color4B{0, 255, 0, c.coverAlpha};
        });
        for (int k = 0; k < c.copies; ++k) {
            Sprite* cover = Sprite::createWithTexture(band);
            cover->setAnchorPoint(Vec2(0.f, 0.f));
            cover->setPosition(float(k * w), 0.f);
            cover->setOpacity(c.opacity);
            scene->addChild(cover);
        }
        // Every pixel is what the two pictures make, whatever was left out.
        const bool opaque = c.coverAlpha == 255 && c.opacity == 255;
        const Frame f = drawFrame();
        for (int y = 0; y < 100; ++y)
            for (int x : {0, 49, 50, 99}) {
                const Color4B got = f.at(x, y);
                if (y < 40)
                    EXPECT_EQ(got, kRed) << x << "," << y;
                else if (opaque)
                    EXPECT_EQ(got, kGreen) << x << "," << y;
                else
                    EXPECT_GE(got.g, 250) << x << "," << y << " " << got;
            }
        // Cut to its ink as well, the cover leaves out its 40 clear rows (but a pixel of margin).
        for (bool cut : {false, true}) {
            PaintedArea area;
            area.setCutToInk(cut);
            area.beginFrame(kBlack);
            scene->visit(&area, AffineTransform::IDENTITY);
            area.endFrame();
            const double hidden = (2 * 100 * 100 - area.painted) / 100.0;
            EXPECT_NEAR(hidden, c.hiddenRows + (cut ? 39 : 0), 1.5)
                << "painted " << area.painted << " cut " << cut;
        }
    }
}

// A picture drawn one texel to one pixel shows each of its rows and columns once, whatever its
// size (41 × 47: sizes whose reciprocal a float does not hold) and wherever it stands.
TEST_F(RenderTest, APictureDrawnOneToOneShowsEveryRowAndColumnOnce) {
    RefPtr<Texture2D> t = texture(
        "rows.png", 41, 47, [](int x, int y) { return Color4B(uint8_t(y * 5), uint8_t(x * 6), 77, 255); });
    const Vec2 places[] = {{30, 20}, {30.5f, 20.3f}, {10.333f, 33.667f}, {7.9f, 41.3f}, {52.25f, 12.75f}};
    for (const Vec2& at : places) {
        SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
        scene->removeAllChildren();
        Sprite* s = Sprite::createWithTexture(t.get());
        s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        s->setPosition(at);
        scene->addChild(s);
        const Frame f = drawFrame();
        // Down the column through the picture's middle, and along the row through it.
        std::vector<int> rows, cols;
        const int midX = int(at.x) + 20, midY = 100 - int(at.y) - 23;
        for (int y = 0; y < 100; ++y)
            if (f.at(midX, y).b == 77) rows.push_back(f.at(midX, y).r / 5);
        for (int x = 0; x < 100; ++x)
            if (f.at(x, midY).b == 77) cols.push_back(f.at(x, midY).g / 6);
        std::vector<int> allRows(47), allCols(41);
        std::iota(allRows.begin(), allRows.end(), 0);
        std::iota(allCols.begin(), allCols.end(), 0);
        EXPECT_EQ(rows, allRows);
        EXPECT_EQ(cols, allCols);
    }
}

// A quad drawn one texel to one pixel paints only the bands of its picture that hold ink. Each
// case is drawn over a patterned background with the cut and without it: every pixel must be the
// same, and the cut must paint less where it applies and exactly as much where it does not.
TEST_F(RenderTest, QuadsPaintOnlyWhereTheirPictureHasInk) {
    // 40 × 30: a soft-edged oval right of the middle and one faint dot far from it (its own band,
    // below a gap); the rest fully transparent.
    auto blob = [](int x, int y) -> Color4B {
        if (x == 8 && y == 26) return {250, 250, 250, 40};
        const float dx = (x - 25.f) / 10.f, dy = (y - 12.f) / 8.f, d = dx * dx + dy * dy;
        if (d > 1.f) return {0, 0, 0, 0};
        return {uint8_t(60 + 5 * x), uint8_t(200 - 5 * y), 90, uint8_t(d > 0.6f ? 70 : 255)};
    };
    RefPtr<Texture2D> picture = texture("blob.png", 40, 30, blob);
    // The same picture beside fully inked noise in one sheet, and stored turned clockwise in another.
    RefPtr<Texture2D> sheet = texture("blob-sheet.png", 80, 30, [&](int x, int y) {
        return x < 40 ? Color4B(uint8_t(x * 37), uint8_t(y * 91), 255, 255) : blob(x - 40, y);
    });
    RefPtr<Texture2D> turned =
        texture("blob-turned.png", 30, 40, [&](int x, int y) { return blob(y, 29 - x); });
    RefPtr<Texture2D> background = texture("pattern.png", 100, 100, [](int x, int y) {
        return Color4B(uint8_t(x * 7 + y * 3), uint8_t(y * 11), uint8_t(x * 5 + 90), 255);
    });
    RefPtr<SpriteFrame> sheetFrame = SpriteFrame::createWithTexture(sheet.get(), Rect(40, 0, 40, 30));
    RefPtr<SpriteFrame> turnedFrame =
        SpriteFrame::createWithTexture(turned.get(), Rect(0, 0, 40, 30), true, Vec2::ZERO, Size(40, 30));

    struct Case {
        const char* name;
        std::function<Node*()> make;
        Vec2 at;
        bool cut;  // paints less than the whole quad
    };
    auto sprite = [&](std::function<void(Sprite*)> set = nullptr) {
        return [&picture, set]() -> Node* {
            Sprite* s = Sprite::createWithTexture(picture.get());
            if (set) set(s);
            return s;
        };
    };
    const Case cases[] = {
        {"on whole pixels", sprite(), {30, 40}, true},
        {"between pixels", sprite(), {30.333f, 41.667f}, true},
        // Copied from the pixel nearer zero: so are its pieces, or every pixel would move by one.
        {"across the left edge between pixels", sprite(), {-6.667f, 20.5f}, true},
        {"across the top edge between pixels", sprite(), {50.5f, 80.333f}, true},
        {"across the bottom edge", sprite(), {50, -8}, true},
        {"faded and tinted",
         sprite([](Sprite* s) { s->setOpacity(140), s->setColor(Color3B(255, 120, 40)); }),
         {30, 40},
         true},
        {"sheet frame beside other ink",
         [&]() -> Node* { return Sprite::createWithSpriteFrame(sheetFrame.get()); },
         {30, 40},
         true},
        {"frame turned in its sheet",
         [&]() -> Node* { return Sprite::createWithSpriteFrame(turnedFrame.get()); },
         {30, 40},
         false},
        {"scaled", sprite([](Sprite* s) { s->setScale(1.5f); }), {30, 40}, false},
        {"flipped", sprite([](Sprite* s) { s->setFlippedX(true); }), {30, 40}, false},
        {"flipped upside down", sprite([](Sprite* s) { s->setFlippedY(true); }), {30, 40}, false},
        {"turned by its node", sprite([](Sprite* s) { s->setRotation(90); }), {30, 40}, false},
        {"nine-slice",
         [&]() -> Node* {
             Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(
                 SpriteFrame::createWithTexture(picture.get()), Rect(10, 8, 20, 14));
             panel->setPreferredSize(Size(60, 44));
             return panel;
         },
         {20, 30},
         true},
        {"label",
         []() -> Node* { return Label::createWithTTF("Ink", "MiuraLiner-Midashi.ttf", 20); },
         {20, 50},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Sprite* under = Sprite::createWithTexture(background.get());
        under->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        scene->addChild(under);
        Node* n = c.make();
        ASSERT_NE(n, nullptr);
        n->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        n->setPosition(c.at);
        scene->addChild(n);
        Frame with[2];
        double painted[2];
        for (int cut = 0; cut < 2; ++cut) {
            renderer->setCutToInk(cut == 1);
            with[cut] = drawFrame();
            PaintedArea area;
            area.setCutToInk(cut == 1);
            area.beginFrame(kBlack);
            scene->visit(&area, AffineTransform::IDENTITY);
            area.endFrame();
            painted[cut] = area.painted;
        }
        renderer->setCutToInk(true);
        int differ = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (with[0].at(x, y) != with[1].at(x, y) && differ++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << with[1].at(x, y) << " instead of "
                                  << with[0].at(x, y);
        EXPECT_EQ(differ, 0);
        if (c.cut)
            EXPECT_LT(painted[1], painted[0] - 100.0) << "whole " << painted[0];
        else
            EXPECT_EQ(painted[1], painted[0]);
    }
}

// Pixels replaced after a draw (as a label's are) are cut to their own ink, not the old one's.
TEST_F(RenderTest, APictureGivenNewPixelsIsCutToItsNewInk) {
    auto dot = [](int cx, int cy) {
        std::vector<uint8_t> rgba(30 * 30 * 4, 0);
        for (int y = cy - 2; y < cy + 2; ++y)
            for (int x = cx - 2; x < cx + 2; ++x) {
                uint8_t* p = &rgba[(size_t(y) * 30 + size_t(x)) * 4];
                p[0] = 250, p[1] = 240, p[3] = 255;
            }
        Image img;
        EXPECT_TRUE(img.initWithRGBA(rgba.data(), 30, 30));
        return img;
    };
    RefPtr<Texture2D> t = Texture2D::createWithImage(dot(5, 5));
    Sprite* s = Sprite::createWithTexture(t.get());
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(20, 20);
    scene->addChild(s);
    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 25, 44), Color4B(250, 240, 0, 255));  // the dot near the top-left
    t->updateWithImage(dot(24, 24));
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 44, 25), Color4B(250, 240, 0, 255)) << "the new dot, near the bottom-right";
    EXPECT_COLOR_NEAR(at(f, 25, 44), kBlack);
}

TEST_F(RenderTest, RotationScaleAndAnchorMoveTheQuad) {
    Sprite* s = Sprite::createWithTexture(quadrants());
    s->setPosition(50, 50);
    s->setRotation(90);  // clockwise: the top-left corner goes to the top-right
    scene->addChild(s);
    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 55, 55), kRed);
    EXPECT_COLOR_NEAR(at(f, 45, 55), kBlue);
    EXPECT_COLOR_NEAR(at(f, 45, 45), kYellow);
    EXPECT_COLOR_NEAR(at(f, 55, 45), kGreen);

    s->setRotation(0);
    s->setScale(2.f);
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(10, 10);
    f = drawFrame();  // 40 × 40 from (10, 10)
    EXPECT_COLOR_NEAR(at(f, 12, 48), kRed);
    EXPECT_COLOR_NEAR(at(f, 48, 12), kYellow);
    EXPECT_COLOR_NEAR(at(f, 52, 30), kBlack);
    EXPECT_COLOR_NEAR(at(f, 30, 52), kBlack);
}

TEST_F(RenderTest, OpacityAndColourCascadeIntoChildren) {
    scene->addChild(LayerColor::create(kWhite, 100, 100));
    Node* group = Node::create();
    scene->addChild(group);
    Sprite* plain = Sprite::create();
    plain->setTextureRect(Rect(0, 0, 20, 20));  // untextured: a colour rectangle
    plain->setColor(Color3B::RED);
    plain->setPosition(30, 50);
    group->addChild(plain);
    Sprite* white = Sprite::create();
    white->setTextureRect(Rect(0, 0, 20, 20));
    white->setPosition(70, 50);
    group->addChild(white);

    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 30, 50), kRed);
    EXPECT_COLOR_NEAR(at(f, 70, 50), kWhite);

    group->setOpacity(128);  // half-transparent red over white
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 30, 50), (Color4B{255, 127, 127, 255}));
    group->setColor(Color3B(0, 0, 255));
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 30, 50), (Color4B{127, 127, 127, 255}));  // red tinted blue is black
    EXPECT_COLOR_NEAR(at(f, 70, 50), (Color4B{127, 127, 255, 255}));  // white tinted blue, half seen

    group->setCascadeOpacityEnabled(false);
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 30, 50), kBlack);  // red tinted blue, fully opaque again
    EXPECT_COLOR_NEAR(at(f, 70, 50), kBlue);
}

TEST_F(RenderTest, PicturesNeitherTintNorFadeWhatTheyHold) {
    // A popup's dimmer (black at opacity 200 over white) with a red panel on it: whatever the dimmer
    // is, the panel shows red and opaque.
    auto solid = [](Sprite* s) {
        s->setTextureRect(Rect(0, 0, 100, 100));
        return s;
    };
    RefPtr<Texture2D> white = texture("white.png", 6, 6, [](int, int) { return kWhite; });  // outlives frames
    std::function<Node*()> dimmers[] = {
        [] {
            return LayerColor::create(Color4B{0, 0, 0, 255}, 100, 100);
        },
        [&] { return solid(Sprite::create()); },
        [&] {
            return Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(white.get()),
                                                       Rect(2, 2, 2, 2));
        },
    };
    for (auto& make : dimmers) {
        scene->removeAllChildren();
        scene->addChild(LayerColor::create(kWhite, 100, 100));
        Node* dimmer = make();
        ASSERT_NE(dimmer, nullptr);
        dimmer->setContentSize(Size(100, 100));
        dimmer->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        dimmer->setColor(Color3B::BLACK);
        dimmer->setOpacity(200);
        scene->addChild(dimmer);
        LayerColor* panel = LayerColor::create(kRed, 40, 40);
        panel->setPosition(30, 30);
        dimmer->addChild(panel);
        Frame f = drawFrame();
        EXPECT_COLOR_NEAR(at(f, 50, 50), kRed);
        EXPECT_COLOR_NEAR(at(f, 10, 10), (Color4B{55, 55, 55, 255}));
        dimmer->setOpacity(0);  // the dimmer alone goes
        f = drawFrame();
        EXPECT_COLOR_NEAR(at(f, 50, 50), kRed);
        EXPECT_COLOR_NEAR(at(f, 10, 10), kWhite);
    }
}

TEST_F(RenderTest, ChildrenDrawWithTheirParentsGlobalZ) {
    // A panel at global z 201 added before the HUD still covers it, and its own content (global z
    // unset) draws with it, above the panel.
    LayerColor* panel = LayerColor::create(kBlue, 60, 60);
    panel->setPosition(20, 20);
    panel->setGlobalZOrder(201);
    scene->addChild(panel);
    LayerColor* content = LayerColor::create(kYellow, 20, 20);
    content->setPosition(20, 20);
    panel->addChild(content);
    LayerColor* behind = LayerColor::create(kGreen, 20, 20);  // local z below the panel's picture
    behind->setPosition(-10, -10);
    panel->addChild(behind, -1);
    LayerColor* hud = LayerColor::create(kRed, 100, 100);
    scene->addChild(hud);
    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 30, 30), kBlue);
    EXPECT_COLOR_NEAR(at(f, 50, 50), kYellow);
    EXPECT_COLOR_NEAR(at(f, 15, 15), kGreen);  // below the panel, still above the HUD
    EXPECT_COLOR_NEAR(at(f, 25, 25), kBlue);
    EXPECT_COLOR_NEAR(at(f, 90, 90), kRed);
    // A child may still ask for its own z: below the HUD.
    content->setGlobalZOrder(-1);
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 50, 50), kBlue);
}

TEST_F(RenderTest, GlobalZDrawsAboveLaterSiblings) {
    LayerColor* first = LayerColor::create(kRed, 100, 100);
    LayerColor* second = LayerColor::create(kBlue, 100, 100);
    scene->addChild(first);
    scene->addChild(second);
    EXPECT_COLOR_NEAR(at(drawFrame(), 50, 50), kBlue);
    first->setGlobalZOrder(1.f);
    EXPECT_COLOR_NEAR(at(drawFrame(), 50, 50), kRed);

    // Many z values, equal ones in scene order: stripes added left to right, each with a lower z
    // than the one before, so each covers the left half of the next; the last two share a z and
    // keep their order.
    scene->removeAllChildren();
    const Color4B colours[] = {kRed, kGreen, kBlue, kYellow, kWhite};
    for (int i = 0; i < 24; ++i) {
        LayerColor* stripe = LayerColor::create(colours[i % 5], 8, 20);
        stripe->setPosition(float(i * 4), 40);
        stripe->setGlobalZOrder(float(std::min(i, 22) * -1));
        scene->addChild(stripe);
    }
    Frame f = drawFrame();
    for (int i = 0; i < 22; ++i)
        EXPECT_COLOR_NEAR(at(f, float(i * 4 + 5), 50), colours[i % 5]) << i;
    EXPECT_COLOR_NEAR(at(f, 22 * 4 + 5, 50), colours[23 % 5]);  // the later of two equals is on top
}

TEST_F(RenderTest, NineSliceKeepsCornersAndStretchesEdgesAndCentre) {
    // 30 × 30 picture of nine 10 × 10 cells, each its own colour; once upright, once stored turned
    // clockwise in its sheet.
    auto cell = [](int col, int row) {
        return Color4B(uint8_t(40 + col * 100), uint8_t(40 + row * 100), 200, 255);
    };
    auto picture = [&](int x, int y) { return cell(x / 10, y / 10); };
    Texture2D* upright = texture("nine.png", 30, 30, picture);
    Texture2D* turned = texture("nine-turned.png", 30, 30, [&](int x, int y) { return picture(y, 29 - x); });
    RefPtr<SpriteFrame> frames[] = {
        SpriteFrame::createWithTexture(upright),
        SpriteFrame::createWithTexture(turned, Rect(0, 0, 30, 30), true, Vec2::ZERO, Size(30, 30))};
    for (const RefPtr<SpriteFrame>& frame : frames) {
        SCOPED_TRACE(frame->isRotated() ? "turned" : "upright");
        scene->removeAllChildren();
        Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(frame.get(), Rect(10, 10, 10, 10));
        ASSERT_NE(panel, nullptr);
        panel->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        panel->setPosition(5, 20);
        panel->setPreferredSize(Size(90, 60));
        scene->addChild(panel);
        Frame f = drawFrame();
        // Corners stay 10 points: 2 points past a corner is already the edge.
        EXPECT_COLOR_NEAR(at(f, 7, 77), cell(0, 0));
        EXPECT_COLOR_NEAR(at(f, 17, 77), cell(1, 0));
        EXPECT_COLOR_NEAR(at(f, 80, 77), cell(1, 0));
        EXPECT_COLOR_NEAR(at(f, 92, 77), cell(2, 0));
        EXPECT_COLOR_NEAR(at(f, 7, 50), cell(0, 1));
        EXPECT_COLOR_NEAR(at(f, 50, 50), cell(1, 1));
        EXPECT_COLOR_NEAR(at(f, 92, 50), cell(2, 1));
        EXPECT_COLOR_NEAR(at(f, 7, 22), cell(0, 2));
        EXPECT_COLOR_NEAR(at(f, 50, 22), cell(1, 2));
        EXPECT_COLOR_NEAR(at(f, 92, 22), cell(2, 2));
        EXPECT_COLOR_NEAR(at(f, 50, 85), kBlack);  // nothing above the panel

        // Smaller than its caps: the corners share the space, nothing spills over.
        panel->setPreferredSize(Size(10, 10));
        f = drawFrame();
        EXPECT_COLOR_NEAR(at(f, 6, 28), cell(0, 0));
        EXPECT_COLOR_NEAR(at(f, 13, 21), cell(2, 2));
        EXPECT_COLOR_NEAR(at(f, 17, 25), kBlack);
    }
}

TEST_F(RenderTest, SheetFramesDrawUprightInEveryOrientation) {
    // A 20 × 10 picture in four quadrants, kept upright in one sheet and turned clockwise in another
    // (its left half then lies in the sheet's top half). Every flip and quarter turn of the node
    // must show the same picture whichever sheet it comes from.
    auto picture = [](int x, int y) { return rendertest::quadrant(x, y, 20, 10); };
    Texture2D* upright = texture("upright.png", 20, 10, picture);
    Texture2D* turned = texture("turned.png", 10, 20, [&](int x, int y) { return picture(y, 9 - x); });
    // Held across frames: the director drains the autorelease pool after each.
    RefPtr<SpriteFrame> frames[] = {
        SpriteFrame::createWithTexture(upright, Rect(0, 0, 20, 10)),
        SpriteFrame::createWithTexture(turned, Rect(0, 0, 20, 10), true, Vec2::ZERO, Size(20, 10))};
    for (const RefPtr<SpriteFrame>& frame : frames)
        for (int turn = 0; turn < 4; ++turn)
            for (int flips = 0; flips < 4; ++flips) {
                SCOPED_TRACE(testing::Message() << "rotated sheet " << frame->isRotated() << ", turn "
                                                << turn * 90 << ", flips " << flips);
                scene->removeAllChildren();
                Sprite* s = Sprite::createWithSpriteFrame(frame.get());
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->getContentSize(), Size(20, 10));
                s->setPosition(50, 50);
                s->setRotation(float(turn * 90));
                s->setFlippedX(flips & 1);
                s->setFlippedY(flips & 2);
                scene->addChild(s);
                Frame f = drawFrame();
                AffineTransform toNode = s->getWorldToNodeTransform();
                for (float dx : {-8.f, -3.f, 3.f, 8.f})
                    for (float dy : {-8.f, -3.f, 3.f, 8.f}) {
                        Vec2 p = toNode.apply(Vec2(50 + dx, 50 + dy));
                        if (p.x < 1 || p.x > 19 || p.y < 1 || p.y > 9)
                            continue;  // off the picture or on its edge
                        float px = (flips & 1) ? 20 - p.x : p.x, py = (flips & 2) ? p.y : 10 - p.y;
                        EXPECT_COLOR_NEAR(at(f, 50 + dx, 50 + dy), picture(int(px), int(py)))
                            << " at " << dx << "," << dy;
                    }
            }
}

TEST_F(RenderTest, TrimmedFrameSitsAtItsOffsetInTheOriginal) {
    Texture2D* t = texture("dot.png", 10, 10, [](int, int) { return kRed; });
    // A 10 × 10 picture trimmed out of a 40 × 40 original, 10 points right of and 10 above the centre.
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(t, Rect(0, 0, 10, 10), false, Vec2(10, 10), Size(40, 40));
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    s->setPosition(50, 50);
    scene->addChild(s);
    EXPECT_EQ(s->getContentSize(), Size(40, 40));
    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 60, 60), kRed);
    EXPECT_COLOR_NEAR(at(f, 50, 50), kBlack);
    s->setFlippedX(true);  // mirrors the whole original, offset included
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 40, 60), kRed);
    EXPECT_COLOR_NEAR(at(f, 60, 60), kBlack);
}

TEST_F(RenderTest, ShowAllLetterboxesTheDesignArea) {
    auto wide = createOffscreenRenderer(200, 100);
    ASSERT_NE(wide, nullptr);
    director->setRenderer(wide.get());
    EXPECT_FLOAT_EQ(wide->getScaleX(), 1.f);
    EXPECT_EQ(wide->getViewportPixels(), Rect(50, 0, 100, 100));
    scene->addChild(LayerColor::create(kRed, 100, 100));
    director->setClearColor(kBlue);
    frames(1);
    Frame f;
    ASSERT_TRUE(f.read(*wide));
    ASSERT_EQ(f.w, 200);
    EXPECT_COLOR_NEAR(f.at(10, 50), kBlack);  // bars
    EXPECT_COLOR_NEAR(f.at(190, 50), kBlack);
    EXPECT_COLOR_NEAR(f.at(100, 50), kRed);
    // A quad reaching past the design area is cut at its edge, not drawn into the bars.
    LayerColor* spill = LayerColor::create(kGreen, 300, 20);
    spill->setPosition(-100, 0);
    scene->addChild(spill);
    frames(1);
    ASSERT_TRUE(f.read(*wide));
    EXPECT_COLOR_NEAR(f.at(20, 95), kBlack);
    EXPECT_COLOR_NEAR(f.at(60, 95), kGreen);
    EXPECT_EQ(wide->pixelToDesign(Vec2(100, 50)), Vec2(50, 50));
    director->setRenderer(renderer.get());
}

TEST_F(RenderTest, AWindowRendererDrawsIntoItsWindowLetterboxedAndTheWindowsClicksLandOnDesignPoints) {
    // SDL's dummy video driver stands in for a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    director->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    WindowOptions quarter;
    quarter.width = 160;
    quarter.height = 284;
    auto platformWindow = createSdlWindow(quarter);
    ASSERT_NE(platformWindow, nullptr);
    auto window = createWindowRenderer(*platformWindow, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->kind(), Renderer::Kind::Window);
    EXPECT_EQ(window->getPixelSize(), Size(160, 284));
    director->setRenderer(window.get());
    EXPECT_FLOAT_EQ(window->getScaleX(), 0.25f);
    director->setRenderer(renderer.get());
    window.reset();
    platformWindow.reset();

    WindowOptions wide;
    wide.width = 400;  // wider than the design's shape: bars left and right
    wide.height = 284;
    platformWindow = createSdlWindow(wide);
    ASSERT_NE(platformWindow, nullptr);
    window = createWindowRenderer(*platformWindow, false);
    ASSERT_NE(window, nullptr);
    director->setRenderer(window.get());
    director->setWindow(platformWindow.get());
    EXPECT_EQ(window->getViewportPixels(), Rect(120, 0, 160, 284));
    scene->setContentSize(Size(640, 1136));
    scene->addChild(LayerColor::create(kRed, 640, 1136));
    frames(1);
    Frame f;
    ASSERT_TRUE(f.read(*window));
    ASSERT_EQ(f.w, 400);
    EXPECT_COLOR_NEAR(f.at(60, 140), kBlack);
    EXPECT_COLOR_NEAR(f.at(200, 140), kRed);
    EXPECT_COLOR_NEAR(f.at(340, 140), kBlack);

    // A click in the window lands on the design point under it: the window reports it, the
    // director maps it through the renderer.
    std::vector<std::string> touches;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        touches.push_back(std::to_string(int(t->getLocation().x)) + "," +
                          std::to_string(int(t->getLocation().y)));
        return true;
    };
    TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, scene);
    SDL_Window* sdlWindow = platformWindow->getSdlWindow();
    ASSERT_NE(sdlWindow, nullptr);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(sdlWindow);
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 200;
    click.button.y = 142;
    SDL_PushEvent(&click);
    frames(1);
    EXPECT_EQ(touches, std::vector<std::string>{"320,568"});

    // The player makes the window tall and narrow: bars move to the top and bottom.
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_RESIZABLE);
    SDL_SetWindowSize(sdlWindow, 160, 400);
    frames(1);
    EXPECT_EQ(window->getPixelSize(), Size(160, 400));
    EXPECT_EQ(window->getViewportPixels(), Rect(0, 58, 160, 284));
    ASSERT_TRUE(f.read(*window));
    ASSERT_EQ(f.h, 400);
    EXPECT_COLOR_NEAR(f.at(80, 20), kBlack);
    EXPECT_COLOR_NEAR(f.at(80, 200), kRed);
    EXPECT_COLOR_NEAR(f.at(80, 380), kBlack);
    director->setWindow(nullptr);
    director->setRenderer(renderer.get());
}

TEST_F(RenderTest, NullRendererDrawsNothingButMapsCoordinates) {
    auto none = createNullRenderer(320, 568);
    director->setRenderer(none.get());
    director->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    scene->addChild(LayerColor::create(kRed, 100, 100));
    frames(2);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_FALSE(none->readPixels(rgba, w, h));
    EXPECT_EQ(none->getLastQuadCount(), 0u);
    EXPECT_EQ(none->designToPixel(Vec2(640, 0)), Vec2(320, 568));
    director->setRenderer(renderer.get());
}

TEST_F(RenderTest, LabelsInEachLanguageDrawInkInsideTheirContentSize) {
    struct Case {
        const char* text;
        const char* font;
    };
    const Case cases[] = {{"Harvest!", "MiuraLiner-Midashi.ttf"},
                          {"収穫だ", "MiuraLiner-Midashi.ttf"},
                          {"收获了", "LiHei Pro.ttf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        scene->removeAllChildren();
        Label* label = Label::createWithTTF(c.text, c.font, 20);
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->getFontFace().isValid());
        Size size = label->getContentSize();
        EXPECT_GT(size.width, 20.f);
        EXPECT_GT(size.height, 15.f);
        EXPECT_LT(size.height, 40.f);
        label->setTextColor(kWhite);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(10, 40);
        scene->addChild(label);
        Frame f = drawFrame();
        int inkInside = 0, inkOutside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                bool ink = f.at(x, y).r > 128;
                float dx = float(x) + 0.5f, dy = 100.f - (float(y) + 0.5f);
                bool inside = dx >= 10 && dx <= 10 + size.width && dy >= 40 && dy <= 40 + size.height;
                (inside ? inkInside : inkOutside) += ink;
            }
        EXPECT_GT(inkInside, 30);
        EXPECT_EQ(inkOutside, 0);
        // The texture is the content size, so callers can place things against it.
        ASSERT_NE(label->getTexture(), nullptr);
        EXPECT_EQ(float(label->getTexture()->getPixelsWide()), size.width);
        EXPECT_EQ(float(label->getTexture()->getPixelsHigh()), size.height);
    }
}

TEST_F(RenderTest, LabelPixelsFollowTheOutputDensity) {
    auto dense = createOffscreenRenderer(200, 200);  // two pixels a point
    director->setRenderer(dense.get());
    Label* label = Label::createWithTTF("Acorns", "MiuraLiner-Midashi.ttf", 20);
    const Size points = label->getContentSize();
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(10, 40);
    scene->addChild(label);
    frames(1);
    EXPECT_EQ(label->getContentSize(), points) << "layout stays in points";
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getTexture()->getPixelsWide(), int(std::ceil(points.width * 2)));
    EXPECT_EQ(label->getRenderCount(), 1u);
    Frame f;
    ASSERT_TRUE(f.read(*dense));
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            bool ink = f.at(x, y).r > 128;
            float dx = (float(x) + 0.5f) / 2, dy = 100.f - (float(y) + 0.5f) / 2;
            bool inside = dx >= 10 && dx <= 10 + points.width && dy >= 40 && dy <= 40 + points.height;
            (inside ? inkInside : inkOutside) += ink;
        }
    EXPECT_GT(inkInside, 100);
    EXPECT_EQ(inkOutside, 0);
    frames(1);
    EXPECT_EQ(label->getRenderCount(), 1u) << "same density: the text is not made again";
    director->setRenderer(renderer.get());
}

TEST_F(RenderTest, LabelOutlineAndTextColourAreDrawn) {
    Label* label = Label::createWithTTF("O", "MiuraLiner-Midashi.ttf", 40);
    float plainWidth = label->getContentSize().width;
    label->setTextColor(kRed);
    label->enableOutline(kBlue, 3);
    EXPECT_FLOAT_EQ(label->getContentSize().width, plainWidth + 6.f);
    label->setPosition(50, 50);
    scene->addChild(LayerColor::create(kWhite, 100, 100));
    scene->addChild(label);
    Frame f = drawFrame();
    int red = 0, blue = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            Color4B c = f.at(x, y);
            red += c.r > 200 && c.g < 60 && c.b < 60;
            blue += c.b > 200 && c.r < 60 && c.g < 60;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
}

TEST_F(RenderTest, RenderTextureCollectsDrawsShowsUprightAndSavesAPng) {
    RenderTexture* rt = RenderTexture::create(40, 40);
    ASSERT_NE(rt, nullptr);
    LayerColor* corner = LayerColor::create(kRed, 20, 20);  // bottom-left quarter
    corner->retain();
    rt->beginWithClear(0.f, 1.f, 0.f, 1.f);
    rt->render(corner);
    rt->end();
    corner->release();

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(rt->readPixels(rgba, w, h));
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 40);
    auto px = [&](int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * 40 + x) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    EXPECT_COLOR_NEAR(px(5, 35), kRed);  // rows top to bottom: bottom-left is the last rows
    EXPECT_COLOR_NEAR(px(35, 5), kGreen);

    // Shown as a node, the picture is the right way up.
    rt->setPosition(50, 50);
    scene->addChild(rt);
    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 35, 35), kRed);
    EXPECT_COLOR_NEAR(at(f, 65, 65), kGreen);

    std::string saved;
    std::thread::id calledOn;
    ASSERT_TRUE(rt->saveToFile("shots/rt.png", Image::Format::PNG, true,
                               [&](RenderTexture* who, const std::string& path) {
                                   EXPECT_EQ(who, rt);
                                   saved = path;
                                   calledOn = std::this_thread::get_id();
                               }));
    BackgroundWorker::getInstance().waitIdle();
    EXPECT_TRUE(saved.empty()) << "the callback waits for the main thread's next frame";
    frames(1);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(saved, FileUtils::getInstance().getWritablePath() + "shots/rt.png");
    Image back;
    ASSERT_TRUE(back.initWithFile(saved));
    EXPECT_EQ(back.getWidth(), 40);
    EXPECT_EQ(back.pixelAt(5, 35), 0xFF0000FFu);
    EXPECT_EQ(back.pixelAt(35, 5), 0x00FF00FFu);
}

TEST_F(RenderTest, RenderTextureWithoutPixelsStillWritesItsPicture) {
    // Logic-only runs keep no pixels; the game's share flow still gets a file of the right size.
    auto none = createNullRenderer(100, 100);
    director->setRenderer(none.get());
    RenderTexture* rt = RenderTexture::create(30, 20);
    rt->beginWithClear(1.f, 0.f, 0.f, 1.f);
    rt->render(LayerColor::create(kRed, 10, 10));
    rt->end();
    std::string saved;
    ASSERT_TRUE(rt->saveToFile("tmp.png", Image::Format::PNG, true,
                               [&](RenderTexture*, const std::string& path) { saved = path; }));
    BackgroundWorker::getInstance().waitIdle();
    frames(1);
    ASSERT_FALSE(saved.empty());
    Image back;
    ASSERT_TRUE(back.initWithFile(saved));
    EXPECT_EQ(back.getWidth(), 30);
    EXPECT_EQ(back.getHeight(), 20);
    director->setRenderer(renderer.get());
}

TEST_F(RenderTest, RenderTextureRefusesNamesOutsideTheWritableDirectory) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    bool called = false;
    for (const char* bad : {"../escape.png", "/tmp/abs.png", "a/../../b.png", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(rt->saveToFile(bad, Image::Format::PNG, true,
                                    [&](RenderTexture*, const std::string&) { called = true; }));
    }
    BackgroundWorker::getInstance().waitIdle();
    frames(1);
    EXPECT_FALSE(called);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

}  // namespace

// A picture of its own that is opaque in every pixel, drawn at full alpha, is copied without
// blending; faded, with a see-through row, or on a shared page, it is blended. Either way the
// frame shows the same pixels.
TEST_F(RenderTest, OnlyWhollyOpaquePicturesAtFullAlphaAreCopiedWithoutBlending) {
    struct Case {
        const char* name;
        int width;      // over the shared pages' limit, or small enough to go on one
        bool clearRow;  // its top row see-through
        uint8_t opacity;
        size_t copied;  // calls made without blending
    };
    const Case cases[] = {
        {"opaque, full alpha", 600, false, 255, 1},
        {"faded", 600, false, 128, 0},
        {"a see-through row", 600, true, 255, 0},
        {"on a shared page", 40, false, 255, 0},
    };
    auto under = [](int, int) { return Color4B{0, 0, 255, 255}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        const std::string tag = std::to_string(&c - cases);
        Sprite* below = Sprite::createWithTexture(texture("under" + tag + ".png", 100, 100, under));
        below->setPosition(50, 50);
        scene->addChild(below);
        Sprite* s = Sprite::createWithTexture(texture("opaque" + tag + ".png", c.width, 40, [&c](int, int y) {
            return y == 0 && c.clearRow ? Color4B{0, 0, 0, 0} : Color4B{255, 0, 0, 255};
        }));
        ASSERT_NE(s, nullptr);
        s->setPosition(50, 50);
        s->setOpacity(c.opacity);
        scene->addChild(s);
        Frame f = drawFrame();
        EXPECT_EQ(renderer->getLastOpaqueDrawCalls(), c.copied);
        const Color4B shown = at(f, 50, 50);
        if (c.opacity == 255) {
            EXPECT_EQ(shown, kRed);
        } else {
            EXPECT_COLOR_NEAR(shown, (Color4B{128, 0, 127, 255}));
        }
        EXPECT_EQ(at(f, 50, 90), (Color4B{0, 0, 255, 255})) << "the picture below shows above it";
    }
}
