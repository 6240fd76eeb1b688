// Sprites and nine-slices: what they show and how missing pictures are handled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"
#include "tests/unit/engine/render/RenderTestSupport.h"

namespace {

using namespace engine;

class SpriteTest : public enginetest::DirectorTest {
  protected:
    void SetUp() override {
        DirectorTest::SetUp();
        FileUtils::getInstance().setDefaultResourceRootPath(dataDirectory());
    }
    std::string png(const std::string& name, int w, int h) {
        rendertest::writePng(name, w, h, [](int, int) { return Color4B(1, 2, 3, 255); });
        return name;
    }
};

TEST_F(SpriteTest, MissingPicturesGiveNullWithOneLogLinePerPath) {
    int lines = 0;
    setLogSink([&](LogLevel, const std::string& line) {
        if (line.find("ui/none.png") != std::string::npos) ++lines;
    });
    EXPECT_EQ(Sprite::create("ui/none.png"), nullptr);
    EXPECT_EQ(Sprite::create("ui/none.png", Rect(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(Scale9Sprite::create("ui/none.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("none-frame"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    setLogSink(nullptr);
    EXPECT_EQ(lines, 1);

    // An existing sprite keeps its picture when asked for a missing one.
    Sprite* s = Sprite::create(png("ui/a.png", 8, 6));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->setTexture(std::string("ui/none.png")));
    EXPECT_EQ(s->getContentSize(), Size(8, 6));
    s->setSpriteFrame(std::string("none-frame"));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 8, 6));
}

TEST_F(SpriteTest, TextureRectAndFrameDecideTheContentSize) {
    Sprite* s = Sprite::create(png("ui/sheet.png", 64, 32));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(64, 32));
    EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    s->setTextureRect(Rect(8, 0, 16, 16));
    EXPECT_EQ(s->getContentSize(), Size(16, 16));
    // Another texture keeps a chosen rectangle; a whole-picture sprite takes the whole new one.
    std::vector<uint8_t> px(10 * 10 * 4, 255);
    Texture2D* other = Texture2D::createWithRGBA(px.data(), 10, 10);
    ASSERT_NE(other, nullptr);
    s->setTexture(other);
    EXPECT_EQ(s->getTextureRect(), Rect(8, 0, 16, 16));
    Sprite* whole = Sprite::create("ui/sheet.png");
    whole->setTexture(other);
    EXPECT_EQ(whole->getContentSize(), Size(10, 10));

    // The frame a sprite reports shows the same picture.
    SpriteFrame* frame = s->getSpriteFrame();
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    Sprite* copy = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(copy->getTextureRect(), s->getTextureRect());
    EXPECT_EQ(copy->getTexture(), s->getTexture());
}

TEST_F(SpriteTest, NineSliceSourceRectInsetsAndPreferredSize) {
    png("ui/popup/bg.png", 600, 300);
    Scale9Sprite* panel =
        Scale9Sprite::create("ui/popup/bg.png", Rect(0, 0, 600, 300), Rect(100, 100, 100, 100));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getOriginalSize(), Size(600, 300));
    EXPECT_EQ(panel->getContentSize(), Size(600, 300));
    // The centre rectangle (100, 100, 100, 100) leaves caps of 100 left, 100 top, 400 right, 100 bottom.
    EXPECT_FLOAT_EQ(panel->getInsetLeft(), 100);
    EXPECT_FLOAT_EQ(panel->getInsetTop(), 100);
    EXPECT_FLOAT_EQ(panel->getInsetRight(), 400);
    EXPECT_FLOAT_EQ(panel->getInsetBottom(), 100);
    panel->setPreferredSize(Size(590, 800));
    EXPECT_EQ(panel->getContentSize(), Size(590, 800));

    // A source rectangle reaching past the picture is cut to it; no insets take the middle third.
    Scale9Sprite* clipped = Scale9Sprite::create("ui/popup/bg.png", Rect(500, 200, 300, 300), Rect::ZERO);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->getOriginalSize(), Size(100, 100));
    EXPECT_NEAR(clipped->getInsetLeft(), 100.f / 3.f, 1e-3);
    EXPECT_NEAR(clipped->getInsetBottom(), 100.f / 3.f, 1e-3);
    // Insets larger than the picture are held inside it.
    clipped->setCapInsets(Rect(-50, 10, 500, 500));
    EXPECT_GE(clipped->getInsetLeft(), 0.f);
    EXPECT_LE(clipped->getInsetLeft() + clipped->getInsetRight(), 100.f);
}

}  // namespace
