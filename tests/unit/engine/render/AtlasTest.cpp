// Small pictures on shared device pages: the places on a page, and what the offscreen renderer
// draws from them (one call for a run of pictures of a page, pixels as their lone textures give,
// places given back by every release path). The design area is 100 × 100 points on 100 × 100
// pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/AtlasPacker.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"
#include "tests/unit/engine/render/OffscreenTest.h"
#include "tests/unit/engine/render/RenderTestSupport.h"

namespace {

using namespace engine;
using rendertest::Frame;

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

bool overlap(const AtlasPacker::Place& a, const AtlasPacker::Place& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every live place lies on the page and on no other.
void expectApart(const std::vector<AtlasPacker::Place>& places, const AtlasPacker& packer) {
    for (size_t i = 0; i < places.size(); ++i) {
        const AtlasPacker::Place& p = places[i];
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= packer.getWidth() && p.y + p.h <= packer.getHeight())
            << "place " << i << " at " << p.x << "," << p.y;
        for (size_t k = 0; k < i; ++k)
            EXPECT_FALSE(overlap(p, places[k])) << "places " << k << " and " << i;
    }
}

TEST(AtlasPackerTest, FreedPlacesAreReusedJoinedAndKeptWhenThePageGrows) {
    AtlasPacker packer(64, 32);
    AtlasPacker::Place a = packer.allocate(20, 10), b = packer.allocate(20, 10), c = packer.allocate(20, 10);
    ASSERT_TRUE(a.isValid() && b.isValid() && c.isValid());
    expectApart({a, b, c}, packer);

    // A freed place is the next one of its size.
    packer.free(b);
    AtlasPacker::Place d = packer.allocate(20, 10);
    EXPECT_EQ(d.x, b.x);
    EXPECT_EQ(d.y, b.y);
    // Two freed neighbours make one gap a wider picture fits in.
    packer.free(a);
    packer.free(d);
    AtlasPacker::Place wide = packer.allocate(40, 10);
    ASSERT_TRUE(wide.isValid());
    EXPECT_EQ(wide.x, a.x);
    EXPECT_EQ(wide.y, a.y);

    // Full: no place; grown, the places given stay where they were and new ones fit.
    EXPECT_FALSE(packer.allocate(64, 30).isValid());
    EXPECT_FALSE(packer.allocate(65, 1).isValid());
    packer.grow(128, 64);
    AtlasPacker::Place big = packer.allocate(64, 30), side = packer.allocate(60, 10);
    ASSERT_TRUE(big.isValid() && side.isValid());
    expectApart({wide, c, big, side}, packer);
    EXPECT_EQ(packer.getPlaceCount(), 4u);

    // Emptied, the page gives all its rows back: a picture as large as the page fits again.
    for (const AtlasPacker::Place& p : {wide, c, big, side})
        packer.free(p);
    EXPECT_TRUE(packer.isEmpty());
    AtlasPacker::Place whole = packer.allocate(128, 64);
    EXPECT_TRUE(whole.isValid());
    EXPECT_EQ(whole.x, 0);
    EXPECT_EQ(whole.y, 0);
}

// The software renderer truncates u × width to the pixel it copies from: on a page the same pixel
// of the picture is found, offset exactly, whatever the page's size (1536 rows is no power of two).
TEST(AtlasPackerTest, PageCoordinatesTruncateToThePixelThePicturesOwnTextureGives) {
    struct Case {
        int size, offset, page;
    };
    // Sizes whose 1 / size makes some u × size fall a hair short of a whole pixel (220, 164, 100,
    // 395), and some that never do.
    const Case cases[] = {{220, 1502, 2048}, {164, 1303, 1536}, {100, 1021, 1536}, {395, 1100, 1536},
                          {220, 7, 512},     {260, 1000, 2048}, {24, 1502, 1536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " at " + std::to_string(c.offset) + " of " +
                     std::to_string(c.page));
        const float inv = 1.f / float(c.size);  // as the renderer makes them: pixel times 1 / size
        int wrong = 0;
        for (int k = 0; k <= c.size * 16; ++k) {
            const float u = float(k) * 0.0625f * inv;
            const int own = int(u * float(c.size));
            const int onPage = int(AtlasPacker::pageCoord(u, c.size, c.offset, c.page) * float(c.page));
            if (onPage != c.offset + own && wrong++ < 3)
                ADD_FAILURE() << "u " << u << ": pixel " << onPage - c.offset << ", alone " << own;
        }
        EXPECT_EQ(wrong, 0);
        // Outside the picture's coordinates: its edge, never a neighbour's pixels.
        EXPECT_EQ(int(AtlasPacker::pageCoord(-0.2f, c.size, c.offset, c.page) * float(c.page)), c.offset);
        EXPECT_EQ(int(AtlasPacker::pageCoord(1.3f, c.size, c.offset, c.page) * float(c.page)),
                  c.offset + c.size);
    }
}

TEST(AtlasPackerTest, PicturesComingAndGoingDoNotUseThePageUp) {
    // Texts re-made at other widths, a few at a time, for a long while.
    AtlasPacker packer(256, 256);
    std::vector<AtlasPacker::Place> live;
    unsigned seed = 7;
    for (int round = 0; round < 5000; ++round) {
        seed = seed * 1103515245u + 12345u;
        if (live.size() >= 12) {
            const size_t k = (seed >> 8) % live.size();
            packer.free(live[k]);
            live.erase(live.begin() + std::ptrdiff_t(k));
        }
        const int w = 10 + int((seed >> 12) % 60), h = 14 + int((seed >> 20) % 20);
        AtlasPacker::Place p = packer.allocate(w, h);
        ASSERT_TRUE(p.isValid()) << "round " << round;
        live.push_back(p);
    }
    expectApart(live, packer);
}

class AtlasTest : public rendertest::OffscreenTest {
  protected:
    // A picture read from a file, as the game's pictures are.
    Texture2D* picture(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& color) {
        return Texture2D::createWithFile(rendertest::writePng(name, w, h, color));
    }
    Texture2D* solid(const std::string& name, Color4B c, int size = 10) {
        return picture(name, size, size, [c](int, int) { return c; });
    }
    Sprite* show(Texture2D* tex, float x, float y) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(x, y);
        scene->addChild(s);
        return s;
    }
};

TEST_F(AtlasTest, SmallPicturesDrawInOneCallInTheirOrderAndALargeOneStaysAlone) {
    show(solid("red.png", kRed), 20, 20);
    // Sorted above the green one added after it: still drawn from the page, still on top.
    Sprite* blue = show(solid("blue.png", kBlue), 45, 20);
    blue->setGlobalZOrder(5.f);
    show(solid("green.png", kGreen), 52, 20);
    Frame f = drawFrame();
    EXPECT_EQ(renderer->getLastDrawCalls(), 1u);
    EXPECT_EQ(renderer->getSharedPageCount(), 1u);
    EXPECT_COLOR_NEAR(at(f, 20, 20), kRed);
    EXPECT_COLOR_NEAR(at(f, 48, 20), kBlue);
    EXPECT_COLOR_NEAR(at(f, 55, 20), kGreen);
    EXPECT_EQ(renderer->getDevicePictureBytes(), 3u * 10u * 10u * 4u);

    // A picture wider than a page takes has a device texture of its own, counted as it is, and
    // splits the run of pictures around it.
    scene->removeAllChildren();
    auto alone = createOffscreenRenderer(100, 100);
    director->setRenderer(alone.get());
    RefPtr<Texture2D> wide = picture("wide.png", 600, 10, [](int x, int) { return x < 300 ? kRed : kBlue; });
    auto showWide = [&] {
        Sprite* w = show(wide.get(), 0, 60);
        w->setAnchorPoint(Vec2(0.f, 0.5f));
        w->setScale(100.f / 600.f, 1.f);
    };
    showWide();
    frames(1);
    EXPECT_EQ(alone->getSharedPageCount(), 0u);
    EXPECT_EQ(alone->getDeviceBytes(), 600u * 10u * 4u);
    scene->removeAllChildren();
    show(solid("red.png", kRed), 20, 20);
    showWide();
    show(solid("green.png", kGreen), 52, 20);
    frames(1);
    ASSERT_TRUE(f.read(*alone));
    EXPECT_EQ(alone->getLastDrawCalls(), 3u);
    EXPECT_COLOR_NEAR(at(f, 20, 20), kRed);
    EXPECT_COLOR_NEAR(at(f, 30, 60), kRed);
    EXPECT_COLOR_NEAR(at(f, 70, 60), kBlue);
    EXPECT_COLOR_NEAR(at(f, 55, 20), kGreen);
    director->setRenderer(renderer.get());
}

// A page that grows keeps its pictures where they were, in the frame that makes it grow too.
TEST_F(AtlasTest, APageThatGrowsKeepsItsPictures) {
    Texture2D* first =
        picture("quadrants.png", 20, 20, [](int x, int y) { return rendertest::quadrant(x, y, 20, 20); });
    first->setAntiAlias(false);
    show(first, 15, 85);
    drawFrame();
    ASSERT_EQ(renderer->getSharedPageCount(), 1u);
    const size_t small = renderer->getDeviceBytes();

    // Six pictures of 250 × 250 do not fit the first page: it grows, as they are first drawn.
    const Color4B colours[] = {{200, 0, 0, 255},   {0, 200, 0, 255},   {0, 0, 200, 255},
                               {200, 200, 0, 255}, {0, 200, 200, 255}, {200, 0, 200, 255}};
    for (int k = 0; k < 6; ++k) {
        Texture2D* t = solid("large" + std::to_string(k) + ".png", colours[k], 250);
        t->setAntiAlias(false);  // on the first one's page: pages hold one filtering
        Sprite* s = show(t, 15.f + 14.f * float(k), 40.f);
        s->setScale(0.04f);  // 10 × 10 points
    }
    Frame f = drawFrame();
    EXPECT_EQ(renderer->getSharedPageCount(), 1u);
    EXPECT_GT(renderer->getDeviceBytes(), small);
    EXPECT_EQ(renderer->getLastDrawCalls(), 1u);
    auto check = [&](const Frame& frame) {
        EXPECT_COLOR_NEAR(at(frame, 10, 90), kRed);
        EXPECT_COLOR_NEAR(at(frame, 20, 90), kGreen);
        EXPECT_COLOR_NEAR(at(frame, 10, 80), kBlue);
        EXPECT_COLOR_NEAR(at(frame, 20, 80), (Color4B{255, 255, 0, 255}));
        for (int k = 0; k < 6; ++k)
            EXPECT_COLOR_NEAR(at(frame, 15.f + 14.f * float(k), 40.f), colours[k]) << "picture " << k;
    };
    check(f);
    check(drawFrame());
}

// A picture on a page, between pictures of other colours, against the same pixels in a lone
// texture that repeats its edge pixels outwards (what sampling clamped at the edge reads): scaled,
// turned and both, filtered and not, every pixel of the frame is the same.
TEST_F(AtlasTest, EdgesSampleWhatALoneTextureClampedAtItsEdgeWould) {
    constexpr int kSize = 6, kAt = 300;
    auto pixel = [](int x, int y) {
        return Color4B(uint8_t(40 * x + 20), uint8_t(40 * y + 10), uint8_t(255 - 30 * (x + y)), 255);
    };
    struct Case {
        const char* name;
        float scale, rotation;
        bool filtered;
    };
    const Case cases[] = {
        {"scaled", 7.f, 0.f, true},           {"scaled down", 0.6f, 0.f, true},
        {"turned", 1.f, 30.f, true},          {"scaled and turned", 6.5f, -20.f, true},
        {"scaled, nearest", 7.f, 0.f, false}, {"scaled and turned, nearest", 6.5f, 40.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        auto r = createOffscreenRenderer(100, 100);
        director->setRenderer(r.get());
        const std::string tag = std::to_string(&c - cases);
        RefPtr<Texture2D> small = picture("small" + tag + ".png", kSize, kSize, pixel);
        // Other colours all round it on the page: two tall pictures make a shelf above, one on
        // each side shares its shelf.
        std::vector<RefPtr<Texture2D>> others;
        auto other = [&](int w, int h) {
            const std::string name = "other" + tag + "-" + std::to_string(others.size()) + ".png";
            others.emplace_back(picture(name, w, h, [](int, int) { return Color4B{255, 0, 255, 255}; }));
            return others.back().get();
        };
        std::vector<Texture2D*> order = {other(kSize, 3 * kSize), other(kSize, 3 * kSize),
                                         other(kSize, kSize), small.get(), other(kSize, kSize)};
        std::vector<Sprite*> shown;
        for (Texture2D* t : order) {
            t->setAntiAlias(c.filtered);
            shown.push_back(show(t, 10.f + 12.f * float(shown.size()), 80));
        }
        frames(1);  // in this order onto the page
        ASSERT_EQ(r->getSharedPageCount(), 1u);
        // Around it on the page, a ring of its own edge pixels: what filtering reads past its edge.
        size_t pageIndex = 9;
        int px = 0, py = 0;
        ASSERT_TRUE(r->findOnSharedPage(small.get(), pageIndex, px, py));
        Frame page;
        ASSERT_TRUE(r->readSharedPage(pageIndex, page.rgba, page.w, page.h));
        for (int y = -1; y <= kSize; ++y)
            for (int x = -1; x <= kSize; ++x)
                ASSERT_EQ(page.at(px + x, py + y),
                          pixel(std::clamp(x, 0, kSize - 1), std::clamp(y, 0, kSize - 1)))
                    << "at " << x << "," << y << " of the picture";
        for (Sprite* o : shown)
            o->setVisible(o == shown[3]);
        Sprite* s = shown[3];
        s->setPosition(50, 50);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        frames(1);
        Frame onPage;
        ASSERT_TRUE(onPage.read(*r));

        RefPtr<Texture2D> big = picture("big" + tag + ".png", 2 * kAt, 2 * kAt, [&](int x, int y) {
            return pixel(std::clamp(x - kAt, 0, kSize - 1), std::clamp(y - kAt, 0, kSize - 1));
        });
        big->setAntiAlias(c.filtered);
        Sprite* lone =
            Sprite::createWithTexture(big.get(), Rect(float(kAt), float(kAt), float(kSize), float(kSize)));
        lone->setPosition(50, 50);
        lone->setScale(c.scale);
        lone->setRotation(c.rotation);
        s->setVisible(false);
        scene->addChild(lone);
        Frame alone;
        frames(1);
        ASSERT_TRUE(alone.read(*r));
        ASSERT_EQ(r->getSharedPageCount(), 1u) << "the large picture has its own texture";
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (!(onPage.at(x, y) == alone.at(x, y)) && differing++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << onPage.at(x, y) << " on the page, "
                                  << alone.at(x, y) << " alone";
        EXPECT_EQ(differing, 0);
        director->setRenderer(renderer.get());
    }
}

// A text re-made many times, at many widths, keeps using the room it had: its old places are
// given back and reused. It shows its latest text, never an older one at the same place.
TEST_F(AtlasTest, TextsRemadeAgainAndAgainReuseTheirPlaces) {
    Label* counter = Label::createWithTTF("0", "MiuraLiner-Midashi.ttf", 20);
    ASSERT_NE(counter, nullptr);
    counter->setPosition(50, 50);
    scene->addChild(counter);
    show(solid("red.png", kRed), 10, 10);
    drawFrame();
    EXPECT_EQ(renderer->getSharedPageCount(), 2u) << "texts have a page of their own";
    const size_t deviceBytes = renderer->getDeviceBytes();
    for (int i = 1; i <= 600; ++i) {
        // One to six digits: a new size nearly every time.
        counter->setString(std::to_string(i * 7919 % 100000).substr(0, size_t(1 + i % 6)));
        frames(1);
        ASSERT_EQ(renderer->getDeviceBytes(), deviceBytes) << "after " << i;
    }
    EXPECT_EQ(renderer->getSharedPageCount(), 2u);

    // "1" then "11": the wider text does not show the narrower one's pixels; a blank text shows none.
    counter->setTextColor(Color4B::WHITE);
    counter->setString("11111");
    Frame five = drawFrame();
    counter->setString("1");
    Frame one = drawFrame();
    auto inkColumns = [](const Frame& f) {
        int columns = 0;
        for (int x = 0; x < 100; ++x) {
            bool ink = false;
            for (int y = 30; y < 70 && !ink; ++y)
                ink = f.at(x, y).r > 128 && f.at(x, y).g > 128;
            columns += ink;
        }
        return columns;
    };
    EXPECT_GT(inkColumns(five), 3 * inkColumns(one));
}

// Every way a picture goes gives its place back: destroyed, let go on low memory (and shown again
// from its file), the device lost. A page nothing is left on goes at the end of the frame.
TEST_F(AtlasTest, ReleasedPicturesGiveTheirPlacesBackAndAnEmptyPageGoes) {
    const size_t one = 10u * 10u * 4u;
    RefPtr<Texture2D> red = solid("red.png", kRed);
    RefPtr<Texture2D> green = solid("green.png", kGreen);
    show(red.get(), 20, 20);
    Sprite* g = show(green.get(), 60, 20);
    drawFrame();
    ASSERT_EQ(renderer->getSharedPageCount(), 1u);
    const size_t page = renderer->getDeviceBytes();
    EXPECT_EQ(renderer->getDevicePictureBytes(), 2 * one);

    // Destroyed: its place goes back, the page stays for the other.
    g->removeFromParent();
    green.reset();
    AutoreleasePool::current().clear();
    Frame f = drawFrame();
    EXPECT_EQ(renderer->getDevicePictureBytes(), one);
    EXPECT_EQ(renderer->getDeviceBytes(), page);
    EXPECT_COLOR_NEAR(at(f, 60, 20), kBlack);
    EXPECT_COLOR_NEAR(at(f, 20, 20), kRed);

    // Let go (low memory): read from its file when shown again, on the page again.
    red->purge();
    EXPECT_EQ(renderer->getDevicePictureBytes(), 0u);
    EXPECT_FALSE(red->isResident());
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 20, 20), kRed);
    EXPECT_EQ(renderer->getDevicePictureBytes(), one);
    EXPECT_EQ(renderer->getDeviceBytes(), page);

    // The device lost: every page goes; the pictures come back from their files.
    RefPtr<Texture2D> blue = solid("blue.png", kBlue);
    show(blue.get(), 60, 60);
    drawFrame();
    renderer->deviceLost();
    EXPECT_EQ(renderer->getDeviceBytes(), 0u);
    EXPECT_EQ(renderer->getSharedPageCount(), 0u);
    f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 20, 20), kRed);
    EXPECT_COLOR_NEAR(at(f, 60, 60), kBlue);
    EXPECT_EQ(renderer->getLastDrawCalls(), 1u);
    EXPECT_EQ(renderer->getDevicePictureBytes(), 2 * one);

    // The last pictures go: so does the page, once the frame is over.
    scene->removeAllChildren();
    red.reset();
    blue.reset();
    AutoreleasePool::current().clear();
    EXPECT_EQ(renderer->getDevicePictureBytes(), 0u);
    drawFrame();
    EXPECT_EQ(renderer->getSharedPageCount(), 0u);
    EXPECT_EQ(renderer->getDeviceBytes(), 0u);
}

// A page grown for many pictures, most of them gone: the release after a scene or a field
// change packs what is left onto a page of the size it needs, and what is drawn stays the same
// to the pixel, filtered or not.
TEST_F(AtlasTest, AReleaseRepacksGrownPagesToWhatTheyStillHold) {
    Texture2D* kept =
        picture("quadrants.png", 20, 20, [](int x, int y) { return rendertest::quadrant(x, y, 20, 20); });
    show(kept, 15, 85);
    std::vector<Sprite*> large;
    for (int k = 0; k < 6; ++k) {
        Texture2D* t =
            solid("large" + std::to_string(k) + ".png", Color4B{uint8_t(40 * k), 90, 200, 255}, 250);
        large.push_back(show(t, 15.f + 14.f * float(k), 40.f));
        large.back()->setScale(0.04f);
    }
    // A picture of the other filtering is on a page of its own, grown too.
    Texture2D* sharp =
        picture("sharp.png", 300, 300, [](int x, int y) { return (x / 30 + y / 30) % 2 ? kRed : kBlue; });
    sharp->setAntiAlias(false);
    show(sharp, 70, 70)->setScale(0.1f);
    drawFrame();
    ASSERT_EQ(renderer->getSharedPageCount(), 2u);
    const size_t grown = renderer->getDeviceBytes();

    for (size_t k = 1; k < large.size(); ++k)
        large[k]->removeFromParent();
    AutoreleasePool::current().clear();
    const Frame before = drawFrame();
    EXPECT_EQ(renderer->getDeviceBytes(), grown);  // only a release repacks

    director->releaseUnheldPictures();
    drawFrame();
    const size_t pictures = (24u * 24u + 254u * 254u + 304u * 304u) * 4u;  // with their edges
    EXPECT_LT(renderer->getDeviceBytes(), grown);
    EXPECT_LE(renderer->getDeviceBytes(), 2 * 512u * 512u * 4u);
    EXPECT_GE(renderer->getDeviceBytes(), pictures);
    EXPECT_EQ(renderer->getDevicePictureBytes(), (20u * 20u + 250u * 250u + 300u * 300u) * 4u);
    const Frame after = drawFrame();
    EXPECT_EQ(after.rgba, before.rgba);
    EXPECT_EQ(renderer->getLastDrawCalls(), 2u);

    // Repacked, a page still takes new pictures and grows as before.
    show(solid("late.png", kGreen, 250), 50, 15)->setScale(0.04f);
    Frame f = drawFrame();
    EXPECT_COLOR_NEAR(at(f, 50, 15), kGreen);
    EXPECT_COLOR_NEAR(at(f, 10, 90), kRed);
    EXPECT_EQ(renderer->getSharedPageCount(), 2u);
}

// Pages of a kind full at their largest size: a large picture gets a device texture of its own
// (not a new page it would fill a small part of), a small one starts the next page; both draw.
TEST_F(AtlasTest, ALargePictureTheFullPagesCannotTakeStaysAlone) {
    // Sixteen pictures of 508 × 508 (512 with their edges) fill a page of 2048 × 2048.
    for (int k = 0; k < 16; ++k)
        show(solid("full" + std::to_string(k) + ".png", kBlue, 508), 5.f + 6.f * float(k), 5.f)
            ->setScale(0.01f);
    drawFrame();
    ASSERT_EQ(renderer->getSharedPageCount(), 1u);
    const size_t full = renderer->getDeviceBytes();
    ASSERT_EQ(full, 2048u * 2048u * 4u);

    show(solid("large.png", kRed, 300), 30, 50)->setScale(0.05f);
    Frame f = drawFrame();
    EXPECT_EQ(renderer->getSharedPageCount(), 1u);
    EXPECT_EQ(renderer->getDeviceBytes(), full + 300u * 300u * 4u);
    EXPECT_COLOR_NEAR(at(f, 30, 50), kRed);

    show(solid("small.png", kGreen, 20), 70, 50)->setScale(0.5f);
    f = drawFrame();
    EXPECT_EQ(renderer->getSharedPageCount(), 2u);
    EXPECT_COLOR_NEAR(at(f, 70, 50), kGreen);
    EXPECT_COLOR_NEAR(at(f, 30, 50), kRed);
}

// A page made while the first was full goes at a release once the first has room for what it
// holds: its pictures move there, drawn as before.
TEST_F(AtlasTest, AReleaseMovesALaterPagesPicturesIntoRoomTheFirstHas) {
    std::vector<Sprite*> full;
    for (int k = 0; k < 16; ++k)
        full.push_back(
            show(solid("full" + std::to_string(k) + ".png", kBlue, 508), 5.f + 6.f * float(k), 5.f));
    for (Sprite* s : full)
        s->setScale(0.01f);
    show(picture("quadrants.png", 20, 20, [](int x, int y) { return rendertest::quadrant(x, y, 20, 20); }),
         50, 50);
    drawFrame();
    ASSERT_EQ(renderer->getSharedPageCount(), 2u);

    full.back()->removeFromParent();
    AutoreleasePool::current().clear();
    const Frame before = drawFrame();
    EXPECT_EQ(renderer->getSharedPageCount(), 2u);
    director->releaseUnheldPictures();
    drawFrame();
    EXPECT_EQ(renderer->getSharedPageCount(), 1u);
    EXPECT_EQ(renderer->getDeviceBytes(), 2048u * 2048u * 4u);
    const Frame after = drawFrame();
    EXPECT_EQ(after.rgba, before.rgba);
    EXPECT_EQ(renderer->getLastDrawCalls(), 1u);
}

}  // namespace
