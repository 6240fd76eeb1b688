// Share pictures composed offscreen from fixture pictures, and the share wrappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Classes/shell/MVUtil.h"
#include "HostTestSupport.h"
#include "engine/assets/BackgroundWorker.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/DataDir.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/time/MainThreadQueue.h"
#include "tests/unit/Classes/model/ModelTestSupport.h"

namespace {

// Channels are kept in the order in which writePicture lays them out in memory: red, green, blue,
// alpha, one byte each.
struct Rgba {
    uint8_t r, g, b, a;
};

// A fixture picture of one colour under the test's own asset folder.
void writePicture(const std::string& root, const std::string& name, int w, int h, Rgba c,
                  engine::Image::Format format = engine::Image::Format::PNG) {
    // Four bytes per pixel. Widening w first makes the whole product size_t arithmetic; a 320 x
    // 640 picture takes 819200 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = c.r, pixels[i + 1] = c.g, pixels[i + 2] = c.b, pixels[i + 3] = c.a;
    }
    // A fatal assertion leaves only this helper. The calling test is marked as failed but runs on,
    // so the streamed name shows which picture was not written.
    ASSERT_TRUE(engine::Image::saveRGBA(root + "/" + name, pixels.data(), w, h, format)) << name;
}

// Gives each test a recording host, a private asset folder as the only search path, and an
// offscreen renderer. Paths announced by the save event collect in saved, which is how the tests
// learn that a card was written and where.
class Share : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        host = std::make_shared<RecordingHost>();
        glimmora::setHost(host);
        assets = engine::dataDirectory() + "/fixture-assets";
        // The search paths belong to a singleton that outlives the test, so the old ones are kept
        // here and put back in TearDown.
        savedPaths = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths({assets});
        engine::Director::getInstance().reset();
        // The result may be null where no offscreen renderer can be made; the tests that draw
        // check for that and skip. The director is given a raw pointer, so ownership stays with
        // the fixture.
        renderer = engine::createOffscreenRenderer(640, 1136);
        engine::Director::getInstance().setRenderer(renderer.get());
        engine::EventDispatcher::getInstance().addCustomEventListener(
            "mv_event_save_shareimage", [this](engine::EventCustom* event) {
                // The event's user data is read as a pointer to a string and copied at once, so
                // saved does not depend on how long the sender keeps it. One entry is added per
                // event, which lets the tests count saves.
                saved.push_back(*static_cast<std::string*>(event->getUserData()));
            });
    }
    void TearDown() override {
        // The director must let go of the raw pointer before renderer.reset() destroys the object
        // behind it.
        engine::Director::getInstance().setRenderer(nullptr);
        engine::Director::getInstance().reset();
        renderer.reset();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths);
        glimmora::setHost(nullptr);
        ModelTest::TearDown();
    }

    // Runs the save's background work and its main-thread completion.
    void finishSaving() {
        // Each round first lets the worker finish and then runs what it queued for the main
        // thread; the other way round, the completion would wait for the next round. The limit of
        // 20 turns a save that never completes into a failed size check instead of a hang. Callers
        // must clear saved first, or the loop does not run at all.
        for (int i = 0; i < 20 && saved.empty(); ++i) {
            engine::BackgroundWorker::getInstance().waitIdle();
            engine::MainThreadQueue::getInstance().runPending();
        }
    }

    // Width and height of the red area of the saved picture.
    static std::pair<int, int> redExtent(const engine::Image& picture) {
        // The bounds start inside out, so the first red pixel sets all four. With no red pixel the
        // results are not positive: a 320-wide picture gives -1 - 320 + 1 = -320.
        int left = picture.getWidth(), right = -1, top = picture.getHeight(), bottom = -1;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x) {
                const uint32_t p = picture.pixelAt(x, y);
                // pixelAt packs a pixel as 0xRRGGBBAA, red in the top byte.
                const int r = int(p >> 24), g = int((p >> 16) & 0xff), b = int((p >> 8) & 0xff);
                // The limits leave room for slight blending at the edges of a scaled picture,
                // while plain blue and plain green stay out.
                if (r > 200 && g < 60 && b < 60) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        // Both bounds are inclusive, hence the + 1: columns 35 to 284 are 250 wide.
        return {right - left + 1, bottom - top + 1};
    }

    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<engine::Renderer> renderer;
    std::string assets;
    std::vector<std::string> savedPaths;
    std::vector<std::string> saved;
};

TEST_F(Share, FriendPicturesAreFittedIntoTheCard) {
    if (!renderer) GTEST_SKIP() << "no offscreen renderer";
    struct Case {
        int w, h;
        int expectedW, expectedH;
    };
    // The longer side is limited to 250 and the other follows by the same factor: 400 high gives
    // 250 / 400 = 0.625, and 240 * 0.625 = 150 wide.
    const Case cases[] = {
        {500, 300, 250, 150},  // wider than 250: halved
        {200, 240, 200, 240},  // smaller: kept
        {240, 400, 150, 250},  // taller than 250: scaled by its height
    };
    // The background is blue so that redExtent measures the character picture alone.
    writePicture(assets, "common/bg.jpg", 320, 640, {0, 0, 255, 255}, engine::Image::Format::JPG);
    // A new id per case gives each picture its own file name, 05_a_01.png, then 06 and 07, so a
    // texture cached for one case cannot stand in for the next.
    int id = 5;
    for (const Case& c : cases) {
        saved.clear();
        char name[64];
        std::snprintf(name, sizeof name, "chara/detail/%02d_a_01.png", id);
        writePicture(assets, name, c.w, c.h, {255, 0, 0, 255});
        MVUtil::getShareImage(1, id, nullptr);
        finishSaving();
        ASSERT_EQ(saved.size(), 1u) << c.w << " x " << c.h;
        EXPECT_EQ(saved[0], engine::FileUtils::getInstance().getWritablePath() + "tmp.png");
        engine::Image card;
        ASSERT_TRUE(card.initWithFile(saved[0]));
        EXPECT_EQ(card.getWidth(), 320) << "the card is the background's size";
        EXPECT_EQ(card.getHeight(), 640);
        const auto [w, h] = redExtent(card);
        // Scaling may blend the outermost row or column past the red limits, so one pixel either
        // way is accepted.
        EXPECT_NEAR(w, c.expectedW, 1) << c.w << " x " << c.h;
        EXPECT_NEAR(h, c.expectedH, 1) << c.w << " x " << c.h;
        ++id;
    }
}

TEST_F(Share, EachCardDrawsItsPicturesInLayerOrder) {
    if (!renderer) GTEST_SKIP() << "no offscreen renderer";
    // Layer 0 covers the whole card in green, layer 1 sits in its middle in red: both must show,
    // the second over the first, and each must be found under its own name.
    struct Case {
        int type;
        std::string layer0, layer1;
    } const cases[] = {
        {0, "common/map/03.png", MVUtil::getLangFilePath("common/map", "png")},
        {1, MVUtil::getLangFilePath("common/nakama", "png"), "chara/detail/03_a_01.png"},
        {2, MVUtil::getLangFilePath("common/yasai", "png"), "enemy/03/enemy_03_ko_.png"},
    };
    writePicture(assets, "common/bg.jpg", 320, 640, {0, 0, 255, 255}, engine::Image::Format::JPG);
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        writePicture(assets, c.layer0, 320, 640, {0, 255, 0, 255});
        writePicture(assets, c.layer1, 100, 100, {255, 0, 0, 255});
        saved.clear();
        MVUtil::getShareImage(c.type, 3, nullptr);
        finishSaving();
        ASSERT_EQ(saved.size(), 1u);
        engine::Image card;
        ASSERT_TRUE(card.initWithFile(saved[0]));
        // The shift drops alpha and leaves 0xRRGGBB. Point (160, 320) is the centre of the 320 x
        // 640 card.
        EXPECT_EQ(card.pixelAt(160, 320) >> 8, 0xff0000u) << "layer 1 in the middle, on top";
        // The centred 100 x 100 square covers about x 110 to 209 and y 270 to 369, so this corner
        // point can show only layer 0 or the background.
        EXPECT_EQ(card.pixelAt(10, 630) >> 8, 0x00ff00u) << "layer 0 over the background";
        EXPECT_EQ(redExtent(card), std::make_pair(100, 100));
        // The next case starts from the background alone.
        engine::TextureCache::getInstance().removeAllTextures();
        // The files go as well as the cached textures; if either stayed, a later case could draw a
        // picture it did not write itself.
        std::filesystem::remove(assets + "/" + c.layer0);
        std::filesystem::remove(assets + "/" + c.layer1);
    }
}

TEST_F(Share, MissingPicturesAreLeftOut) {
    if (!renderer) GTEST_SKIP() << "no offscreen renderer";
    // No background and no vegetable pictures: the card is still written, at the design size.
    for (int type : {2, 0, 7}) {
        saved.clear();
        MVUtil::getShareImage(type, 3, nullptr);
        finishSaving();
        ASSERT_EQ(saved.size(), 1u) << "type " << type;
        engine::Image card;
        ASSERT_TRUE(card.initWithFile(saved[0]));
        // With no background to take a size from, the card has the 640 x 1136 that SetUp gave the
        // renderer.
        EXPECT_EQ(card.getWidth(), 640);
        EXPECT_EQ(card.getHeight(), 1136);
    }
}

// A field's name is written on the frame's one-line plate (x 60…440, 88…152 below the top of a
// 640-point card): names the world map sets on two lines are drawn there on one line, shrunk
// when long, in every language.
TEST_F(Share, FieldNamesStayOnTheirOneLinePlate) {
    if (!renderer) GTEST_SKIP() << "no offscreen renderer";
    // On a white card, and with no layer pictures written by this test, dark pixels can come only
    // from the name.
    writePicture(assets, "common/bg.jpg", 640, 640, {255, 255, 255, 255}, engine::Image::Format::JPG);
    // The language is shared by the whole process, so it is noted here and set back after the
    // loops.
    const eMVLanguage before = MVUtil::getLang();
    for (eMVLanguage lang : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        MVUtil::setLang(lang);
        MVGameManager::destroyInstance();  // names are fetched in the language set
        for (int field : {0, 2, 9, 17}) {  // "Nuvo's↵Fields", "Mushroom↵Forest", "Halloween↵Night", …
            SCOPED_TRACE("language " + std::to_string(int(lang)) + ", field " + std::to_string(field));
            saved.clear();
            MVUtil::getShareImage(0, field, nullptr);
            finishSaving();
            ASSERT_EQ(saved.size(), 1u);
            engine::Image card;
            ASSERT_TRUE(card.initWithFile(saved[0]));
            engine::TextureCache::getInstance().removeAllTextures();
            int left = card.getWidth(), right = -1, top = card.getHeight(), bottom = -1;
            for (int y = 0; y < card.getHeight(); ++y)
                for (int x = 0; x < card.getWidth(); ++x) {
                    const uint32_t p = card.pixelAt(x, y);
                    // White has 255 in both channels, so neither it nor a faint edge pixel counts
                    // as ink. Blue is not looked at.
                    if (int(p >> 24) < 160 && int((p >> 16) & 0xff) < 120) {  // the dark ink
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
                }
            // right is still -1 when no dark pixel was found, and the bounds below would then mean
            // nothing.
            ASSERT_GE(right, 0) << "the name is drawn";
            EXPECT_GE(left, 60);
            EXPECT_LE(right, 440);
            EXPECT_GE(top, 88);
            EXPECT_LE(bottom, 152);
            // The bounds are inclusive, so a difference of 16 means ink over at least 17 rows.
            // This keeps shrinking from passing the plate checks with tiny letters.
            EXPECT_GE(bottom - top, 16) << "still readable";
        }
    }
    // The game manager is dropped along with the language, so names fetched in the last language
    // tried do not stay behind.
    MVUtil::setLang(before);
    MVGameManager::destroyInstance();
}

TEST_F(Share, MessagesEndWithABlankAndTheLink) {
    // The link is asked for rather than written out, so the test checks how messages are joined
    // and not the address itself.
    const std::string link = MVUtil::getShareLink();
    ASSERT_FALSE(link.empty());
    MVUtil::share(2, "New vegetables harvested!", "/data/tmp.png");
    // An empty message keeps the blank, so the text handed to the host begins with a space.
    MVUtil::share(1, "", "/data/tmp.png");
    // This wrapper takes no target; the host must see it as target 0, which the next test names
    // Twitter.
    MVUtil::shareTwitter("I found this super cute game!!!", "/data/tmp.png");
    EXPECT_EQ(host->calls, (std::vector<std::string>{
                               "share|2|New vegetables harvested! " + link + "|/data/tmp.png",
                               "share|1| " + link + "|/data/tmp.png",
                               "share|0|I found this super cute game!!! " + link + "|/data/tmp.png",
                           }));
}

TEST_F(Share, TargetNames) {
    // Numbers on both sides of the known range, -1 and 3, give an empty name.
    const std::pair<int, const char*> cases[] = {
        {0, "Twitter"}, {1, "Facebook"}, {2, "Line"}, {3, ""}, {-1, ""}};
    for (const auto& [target, name] : cases)
        EXPECT_EQ(MVUtil::getShareType(target), name) << target;
}

}  // namespace
