// Generated pictures as the game sees them: loaded through the engine's caches from the built pack,
// drawn offscreen, and checked for the sizes and seams the layouts rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/assets/FontMap.h"
#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

const std::string kRoot = GLIMMORA_ASSET_DIR;

class GeneratedPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        director = &Director::getInstance();
        director->reset();
        auto& files = FileUtils::getInstance();
        files.setDefaultResourceRootPath(kRoot);
        files.setSearchPaths({"morvel"});
    }
    void TearDown() override {
        director->setRenderer(nullptr);
        TextureCache::getInstance().removeAllTextures();
        SpriteFrameCache::getInstance().removeSpriteFrames();
        director->reset();
    }
    Image load(const std::string& path) {
        Image image;
        EXPECT_TRUE(image.initWithFile(FileUtils::getInstance().fullPathForFilename(path))) << path;
        return image;
    }
    Director* director = nullptr;
};

TEST_F(GeneratedPictures, LoadThroughTheTextureCacheAtTheirLayoutSizes) {
    struct Case {
        const char* path;
        int w, h;
    } cases[] = {
        {"ui/popup/bg.png", 600, 300},         // the nine-slice source rectangle (0, 0, 600, 300)
        {"ui/reboss/btn.png", 162, 47},        // the tutorial's hole around it is 162 × 47
        {"ui/gauge/frame.png", 395, 27},       // the reboss button hangs from its right end, x 455
        {"ui/status/bg.png", 164, 46},         // the tutorial's hole around the seed panel
        {"ui/magical/btn.png", 90, 90},        // the first skill button's hole starts at x 20
        {"ui/btn/red.png", 200, 94},           // a menu card's level-up button, under its attack row
        {"ui/stage/07.png", 432, 60},          // the mini map spaces field pictures 432 apart
        {"bg/03/floor_scroll.png", 640, 336},  // placed at game height − 336
        {"lot/wallpaper/04.png", 640, 1136},   // the draw cuts a square 128 above its middle
        {"enemy/54/enemy_54_ko_full.png", 320, 400},
        {"common/bg.jpg", 640, 640},
    };
    for (const auto& c : cases) {
        Texture2D* t = TextureCache::getInstance().addImage(c.path);
        ASSERT_NE(t, nullptr) << c.path;
        EXPECT_EQ(t->getPixelsWide(), c.w) << c.path;
        EXPECT_EQ(t->getPixelsHigh(), c.h) << c.path;
    }
}

// A sprite of a generated picture drawn offscreen shows the picture's colours, not the clear colour.
TEST_F(GeneratedPictures, DrawOffscreenAsSpritesAndFromTheWorldMapSheet) {
    auto renderer = createOffscreenRenderer(320, 568);
    ASSERT_NE(renderer, nullptr);
    director->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    director->setRenderer(renderer.get());
    director->setClearColor(Color4B(0, 0, 0, 255));
    Scene* scene = Scene::create();
    director->runWithScene(scene);

    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("map/bg/bg.plist"));
    for (const char* frame : {"00.png", "19.png", "07_unopened.png"}) {
        SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
        ASSERT_NE(f, nullptr) << frame;
        EXPECT_EQ(f->getOriginalSize().width, 534) << "scaled by 1.2 a frame fills the 640-point width";
        EXPECT_EQ(f->getOriginalSize().height, 440);
    }
    Sprite* field = Sprite::createWithSpriteFrameName("01.png");
    Sprite* veg = Sprite::create("enemy/22/enemy_22_ko_.png");
    Sprite* button = Sprite::create("ui/btn/green.png");
    ASSERT_TRUE(field && veg && button);
    field->setPosition(Vec2(320, 900));
    veg->setPosition(Vec2(160, 300));
    button->setPosition(Vec2(480, 300));
    scene->addChild(field);
    scene->addChild(veg);
    scene->addChild(button);
    director->stepFrames(1, 1.f / 60.f);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    auto lit = [&](float x, float y, float half) {
        int count = 0, total = 0;
        for (float dy = -half; dy <= half; dy += 4)
            for (float dx = -half; dx <= half; dx += 4) {
                Vec2 p = renderer->designToPixel({x + dx, y + dy});
                int px = int(p.x), py = int(p.y);
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                const uint8_t* c = &rgba[(size_t(py) * w + px) * 4];
                ++total;
                if (c[0] + c[1] + c[2] > 60) ++count;
            }
        return total ? double(count) / total : 0.0;
    };
    EXPECT_GT(lit(320, 900, 200), 0.95) << "a field picture is opaque scenery";
    EXPECT_GT(lit(160, 300, 60), 0.5) << "the carrot's body covers the middle of its picture";
    EXPECT_GT(lit(480, 300, 40), 0.9) << "the button face";
    EXPECT_LT(lit(320, 80, 30), 0.05) << "nothing was drawn at the bottom";
}

// The popup panel is stretched by nine-slice with the centre (100, 100, 100, 100): every row and
// column that can be stretched must be one flat colour between the borders, or seams show.
TEST_F(GeneratedPictures, ThePanelStretchesWithoutSeams) {
    Image panel = load("ui/popup/bg.png");
    ASSERT_TRUE(panel.isValid());
    uint32_t inside = panel.pixelAt(300, 150);
    EXPECT_EQ(inside & 255u, 255u) << "the middle of the panel is opaque";
    for (int x = 100; x < 500; x += 7)
        EXPECT_EQ(panel.pixelAt(x, 150), inside) << "column " << x;
    for (int y = 100; y < 200; y += 3)
        EXPECT_EQ(panel.pixelAt(150, y), inside) << "row " << y;
    for (int y : {10, 290})
        EXPECT_NE(panel.pixelAt(300, y), inside) << "the border at row " << y;
}

// The store shows each pack's seed pile whole: no seed of the six piles may touch the left or right
// edge of its picture, where it would be cut.
TEST_F(GeneratedPictures, SeedPilesKeepEverySeedInsideThePicture) {
    for (int pack = 0; pack < 6; ++pack) {
        const std::string path = "ui/seed/0" + std::to_string(pack) + ".png";
        Image pile = load(path);
        ASSERT_TRUE(pile.isValid()) << path;
        int left = 0, right = 0;  // pixels drawn in the outermost columns
        for (int y = 0; y < pile.getHeight(); ++y) {
            left += (pile.pixelAt(0, y) & 255u) != 0u;
            right += (pile.pixelAt(pile.getWidth() - 1, y) & 255u) != 0u;
        }
        EXPECT_EQ(left, 0) << path << " left edge";
        EXPECT_EQ(right, 0) << path << " right edge";
    }
}

// Two copies of each harvest layer stand side by side while the pair walks: the left and right
// edges must meet, and the floor must be opaque where the pair stands.
TEST_F(GeneratedPictures, HarvestLayersTileAndCoverTheirPartOfTheScreen) {
    for (int field : {0, 4, 9, 14, 19}) {
        char name[32];
        for (const char* layer : {"sky", "floor_sub", "floor", "floor_scroll"}) {
            std::snprintf(name, sizeof name, "bg/%02d/%s.png", field, layer);
            Image image = load(name);
            ASSERT_TRUE(image.isValid()) << name;
            double diff = 0;
            int n = 0;
            for (int y = 0; y < image.getHeight(); y += 2, ++n) {
                uint32_t a = image.pixelAt(0, y), b = image.pixelAt(image.getWidth() - 1, y);
                for (int k = 0; k < 32; k += 8)
                    diff += std::abs(int((a >> k) & 255) - int((b >> k) & 255));
            }
            EXPECT_LT(diff / n, 40.0) << name << ": its left and right edges do not meet";
        }
        std::snprintf(name, sizeof name, "bg/%02d/floor.png", field);
        Image floor = load(name);
        // the pair's feet are at about y 710 of the screen, 90 pixels below the top of the floor
        for (int x = 0; x < 640; x += 40) {
            EXPECT_EQ(floor.pixelAt(x, 800 - 650) & 255u, 255u) << name << " at x " << x;
            EXPECT_EQ(floor.pixelAt(x, 20) & 255u, 0u) << name << ": the sky must show above the ground";
        }
    }
}

TEST_F(GeneratedPictures, TheGameFontNamesResolveToInstalledFonts) {
    for (const char* font : {"MiuraLiner-Midashi.ttf", "LiHei Pro.ttf"}) {
        FontFace face = FontMap::getInstance().resolve(font);
        EXPECT_TRUE(face.isValid()) << font;
    }
}

}  // namespace
