// Texture cache (sync and async), sprite-frame cache from property lists, and the font map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/assets/BackgroundWorker.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/FontMap.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"
#include "tests/unit/engine/render/RenderTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Checks the texture cache, the sprite-frame cache and the font map against real files written
// into the test's data folder. Each test writes pictures, property lists or pretend fonts there,
// then asks the shared instances for them by relative name or full path. Work done on the
// background worker is collected in two steps that must keep their order: waitIdle() lets the
// decodes finish, and the next frame runs their callbacks on the main thread. The instances
// outlive a single test, so setup resets the paths and teardown drains the worker and empties both
// caches.
class CachesTest : public enginetest::DirectorTest {
  protected:
    void SetUp() override {
        DirectorTest::SetUp();
        root = dataDirectory();
        // Relative names such as "ui/a.png" are looked up below this root, which is also where
        // put() writes, so a test can name one file both ways.
        FileUtils::getInstance().setDefaultResourceRootPath(root);
        // Some font tests set "fonts" or "art" as search path on this shared object; clearing the
        // list starts each test with the root alone.
        FileUtils::getInstance().setSearchPaths({});
    }
    void TearDown() override {
        // The order matters: jobs still on the worker finish first, the frame then hands over
        // their results, and only after that are the caches emptied. Emptied earlier, they could
        // receive a late result.
        BackgroundWorker::getInstance().waitIdle();
        frames(1);
        TextureCache::getInstance().removeAllTextures();
        SpriteFrameCache::getInstance().removeSpriteFrames();
        DirectorTest::TearDown();
    }
    // Binary mode keeps the bytes exactly as given, which the damaged PNG files rely on. The
    // stream is a temporary, so the file is flushed and closed by the time the call returns.
    void put(const std::string& rel, const std::string& text) {
        fs::path p = fs::path(root) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Every pixel gets the same colour, so a test can check a decode at any position: 10, 20, 30,
    // 255 reads back as 0x0a141eff. The returned path can be opened directly or passed to
    // addImage().
    std::string png(const std::string& rel, int w, int h) {
        return rendertest::writePng(rel, w, h, [](int, int) { return Color4B(10, 20, 30, 255); });
    }
    std::string root;
};

TEST_F(CachesTest, SynchronousLoadsAreSharedAndMissingFilesGiveNull) {
    png("ui/a.png", 8, 4);
    Texture2D* a = TextureCache::getInstance().addImage("ui/a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 8);
    // The first call used the relative name; getting the same pointer back shows that the lookup
    // goes by the resolved file and not by the text asked for.
    EXPECT_EQ(TextureCache::getInstance().addImage(root + "/ui/a.png"), a) << "one texture per full path";
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("ui/a.png"), a);
    EXPECT_EQ(TextureCache::getInstance().addImage("ui/none.png"), nullptr);
    put("ui/broken.png", "not a picture");
    EXPECT_EQ(TextureCache::getInstance().addImage("ui/broken.png"), nullptr);

    // Only the key is looked up from here on. The raw pointer `a` holds no reference, so it must
    // not be used once the cache has let the texture go.
    TextureCache::getInstance().removeTextureForKey("ui/a.png");
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("ui/a.png"), nullptr);
}

TEST_F(CachesTest, AsyncLoadCallsBackOnTheMainThreadAtTheNextFrame) {
    png("ui/async.png", 16, 16);
    // Remembered before any request, so that each callback can compare the thread it runs on with
    // the one that runs the frames.
    const std::thread::id mainThread = std::this_thread::get_id();
    int calls = 0;
    Texture2D* got[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)  // two callers of one file share one decode
        TextureCache::getInstance().addImageAsync("ui/async.png", [&, i](Texture2D* t) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            got[i] = t;
            ++calls;
        });
    // A non-null marker that is never dereferenced. It tells a callback that delivered null from
    // one that never ran: only the first leaves `missing` null at the end.
    Texture2D* missing = reinterpret_cast<Texture2D*>(1);
    TextureCache::getInstance().addImageAsync("ui/absent.png", [&](Texture2D* t) { missing = t; });

    // After this the decodes are done, so the zero count below shows that finished results wait
    // for a frame and are not merely late.
    BackgroundWorker::getInstance().waitIdle();
    EXPECT_EQ(calls, 0) << "nothing is delivered off the main thread";
    frames(1);
    EXPECT_EQ(calls, 2);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0]->getPixelsWide(), 16);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(TextureCache::getInstance().addImage("ui/async.png"), got[0]) << "the result is cached";

    // Already cached: still called back later, never from inside the request.
    bool inline_ = true, called = false;
    TextureCache::getInstance().addImageAsync("ui/async.png", [&](Texture2D* t) {
        called = true;
        EXPECT_EQ(t, got[0]);
        EXPECT_FALSE(inline_);
    });
    // Cleared only once the request has returned. A callback run from inside addImageAsync() would
    // still read true and fail its check.
    inline_ = false;
    frames(1);
    EXPECT_TRUE(called);
}

// A picture about to be shown is decoded on the worker: it is ready a frame later, with its pixels
// in, and nothing is decoded on the main thread; one already in memory is ready at once.
TEST_F(CachesTest, PrefetchDecodesOffTheMainThreadOnlyWhatIsNotResident) {
    png("map/sheet.png", 16, 8);
    Texture2D* sheet = TextureCache::getInstance().addImage("map/sheet.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isResident()) << "only its size is read when it is made";
    // With this flag off, prefetch() has nothing to decode and reports ready at once, as the end
    // of this test shows. It must be on for the worker to be used at all.
    TextureCache::getInstance().setDrawsPixels(true);
    int ready = 0;
    // The picture is not resident yet, so the callback has to wait: the count stays 0 here and
    // becomes 1 only after the worker is idle and a frame has run.
    TextureCache::getInstance().prefetch(sheet, [&] { ++ready; });
    EXPECT_EQ(ready, 0);
    BackgroundWorker::getInstance().waitIdle();
    frames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(sheet->hasImageInMemory());
    EXPECT_EQ(sheet->getImage().pixelAt(3, 3), 0x0a141eFFu);

    TextureCache::getInstance().prefetch(sheet, [&] { ++ready; });
    EXPECT_EQ(ready, 2) << "resident: ready at once";
    // Drops the pixels but keeps the texture, so the next prefetch has to read the file again.
    sheet->purge();

    // Asked for twice while decoding (two sprites of one picture): one decode answers both.
    const uint64_t read = Image::getFileBytesRead();
    TextureCache::getInstance().prefetch(sheet, [&] { ++ready; });
    TextureCache::getInstance().prefetch(sheet, [&] { ++ready; });
    BackgroundWorker::getInstance().waitIdle();
    frames(1);
    // The count was 2, and both waiting callers are answered in the same frame, which makes 4. The
    // byte count that follows shows they shared one read.
    EXPECT_EQ(ready, 4);
    EXPECT_EQ(Image::getFileBytesRead() - read, fs::file_size(sheet->getPath())) << "read once";
    sheet->purge();
    EXPECT_FALSE(sheet->isResident());
    TextureCache::getInstance().setDrawsPixels(false);  // logic only: nothing to decode for
    TextureCache::getInstance().prefetch(sheet, [&] { ++ready; });
    // Checked without waiting for the worker or running a frame, so the fifth callback must have
    // come from inside prefetch() itself.
    EXPECT_EQ(ready, 5);
    EXPECT_FALSE(sheet->hasImageInMemory());
    TextureCache::getInstance().setDrawsPixels(true);
}

// The release after a pop (or a field change) drops what nothing holds, and only that: a picture a
// live sprite or a preload holds keeps its pixels though no frame drew it yet, or it would be
// decoded again at once. Low memory may let such pixels go (the file gives them again), but a
// preload still decoding is left to arrive.
TEST_F(CachesTest, ReleasesDropOnlyUnheldPicturesAndLowMemorySparesPreloadsInFlight) {
    std::unique_ptr<Renderer> renderer = createOffscreenRenderer(32, 32);
    ASSERT_NE(renderer, nullptr);
    director->setDesignResolutionSize(32, 32, ResolutionPolicy::ShowAll);
    // The director gets a plain pointer while the unique_ptr above keeps ownership. The renderer
    // is therefore detached at the end of the test, before it is destroyed.
    director->setRenderer(renderer.get());
    TextureCache& cache = TextureCache::getInstance();
    cache.setDrawsPixels(true);
    // Makes a picture whose pixels are already in memory. The callback writes to the local
    // `ready`, so the worker must be drained and the frame run before the lambda returns. The
    // result is a raw pointer, and callers that need the texture to survive a release take a
    // reference at once.
    auto decoded = [&](const char* name) {
        Texture2D* t = cache.addImage(png(name, 8, 8));
        EXPECT_NE(t, nullptr);
        bool ready = false;
        cache.prefetch(t, [&] { ready = true; });
        BackgroundWorker::getInstance().waitIdle();
        frames(1);
        EXPECT_TRUE(ready && t->hasImageInMemory()) << name;
        return t;
    };

    Scene* over = Scene::create();
    over->addChild(Sprite::create(png("over.png", 8, 8)));
    director->pushScene(over);
    frames(1);
    // This reference alone stands for the preload: no sprite uses the picture, so its survival
    // after the pop depends on being held.
    RefPtr<Texture2D> preloaded = decoded("next.png");  // what the screen below shows next
    Sprite* undrawn = Sprite::createWithTexture(decoded("undrawn.png"));
    // Hidden, so no frame draws it. That separates being held by a live sprite from having been
    // drawn recently.
    undrawn->setVisible(false);
    scene->addChild(undrawn);
    director->popScene();
    // The popped scene's picture had no holder but its sprite, so it should be gone from the cache
    // by now, while the two held ones keep their pixels.
    frames(2);
    EXPECT_EQ(cache.getTextureForKey("over.png"), nullptr) << "the popped scene's picture is dropped";
    EXPECT_TRUE(preloaded->hasImageInMemory()) << "held by a preload";
    EXPECT_TRUE(undrawn->getTexture()->hasImageInMemory()) << "held by a live sprite";
    EXPECT_EQ(cache.getTextureForKey("next.png"), preloaded.get());

    // A preload still on the worker when memory runs short: the worker is kept busy meanwhile.
    std::mutex gate;
    // Locked before the job is posted, so the worker blocks on it and the decode of "late.png"
    // queued behind it cannot finish. This fixes the timing without sleeping.
    gate.lock();
    BackgroundWorker::getInstance().post([&] { std::lock_guard<std::mutex> wait(gate); });
    RefPtr<Texture2D> late(cache.addImage(png("late.png", 8, 8)));
    bool lateReady = false;
    cache.prefetch(late.get(), [&] { lateReady = true; });
    InputEvent low;
    low.type = InputEvent::Type::LowMemory;
    // Unlike the release after a pop, this may drop the pixels of held pictures. The textures
    // themselves stay, since the references still keep them.
    director->dispatchInputEvent(low);
    frames(1);
    EXPECT_FALSE(preloaded->hasImageInMemory()) << "low memory lets undrawn pixels go";
    EXPECT_FALSE(undrawn->getTexture()->hasImageInMemory());
    EXPECT_EQ(cache.getTextureForKey("late.png"), late.get());
    // Must come before waitIdle(): the worker is waiting for this mutex, so waiting for the worker
    // with it still locked would never end.
    gate.unlock();
    BackgroundWorker::getInstance().waitIdle();
    frames(1);
    EXPECT_TRUE(lateReady);
    EXPECT_TRUE(late->hasImageInMemory()) << "the preload in flight still arrives";
    director->setRenderer(nullptr);
}

// Making a texture reads the picture's header only; its pixels come from one read of the whole
// file, whether drawn (decoded on this thread) or preloaded (decoded on the worker).
TEST_F(CachesTest, APictureFileIsReadWholeOnceFromItsSizeToItsPixels) {
    uint32_t noise = 12345;  // poorly compressible, so the file is far larger than its header
    // The generator runs on from one picture to the next, so the two files differ, yet the fixed
    // seed gives the same bytes on every run.
    auto speckled = [&](const char* name) {
        return rendertest::writePng(name, 64, 64, [&](int, int) {
            noise = noise * 1664525u + 1013904223u;
            return Color4B(uint8_t(noise >> 24), uint8_t(noise >> 16), uint8_t(noise >> 8), 255);
        });
    };
    TextureCache& cache = TextureCache::getInstance();
    cache.setDrawsPixels(true);
    // The first round decodes on demand through getImage() on this thread; the second prefetches,
    // so getImage() finds the pixels ready. Both must stay within the same read limits.
    for (bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preloaded" : "drawn");
        const std::string path = speckled(preload ? "ui/preloaded.png" : "ui/drawn.png");
        const uint64_t fileBytes = fs::file_size(path);
        ASSERT_GT(fileBytes, 8000u);
        // The counter is a running total for all pictures, so only differences from this point
        // mean anything.
        const uint64_t before = Image::getFileBytesRead();
        Texture2D* t = cache.addImage(path);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), 64);
        EXPECT_LT(Image::getFileBytesRead() - before, 1024u) << "the size comes from the header";
        if (preload) {
            cache.prefetch(t, [] {});
            BackgroundWorker::getInstance().waitIdle();
            frames(1);
        }
        EXPECT_TRUE(t->getImage().isValid());
        // The margin covers the header read. For a file of 12,000 bytes the limit is 13,024: a
        // header and one whole read fit, while a second whole read would reach 24,000.
        EXPECT_LT(Image::getFileBytesRead() - before, fileBytes + 1024u) << "one whole read";
    }
}

// A picture cut short is still refused when its texture is made, by its missing end chunk; one
// damaged inside is refused when decoded, with one log line, and draws nothing.
TEST_F(CachesTest, DamagedPictureFilesAreRefusedAtTheHeaderOrAtTheDecode) {
    const std::string good = png("ui/whole.png", 16, 16);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The closing chunk of a PNG is 12 bytes: length, type and checksum, four each. Cutting 6
    // leaves its length and half of its type, so the end mark can no longer be recognised.
    put("ui/cut.png", bytes.substr(0, bytes.size() - 6));
    std::string damaged = bytes;
    // The signature takes 8 bytes and the header chunk 25, so the next length starts at byte 33,
    // highest byte first. Flipping 0x40 in byte 34 changes that length by 0x400000, about four
    // million, in a file of a few hundred bytes or less.
    damaged[34] ^= 0x40;  // the length of the chunk after the header: past the end of the file
    put("ui/damaged.png", damaged);
    std::vector<std::string> lines;
    setLogSink([&](LogLevel level, const std::string& line) {
        if (level >= LogLevel::Warn) lines.push_back(line);
    });
    EXPECT_EQ(TextureCache::getInstance().addImage("ui/cut.png"), nullptr);
    Texture2D* t = TextureCache::getInstance().addImage("ui/damaged.png");
    // Either outcome is accepted: the texture may be refused when it is made, or made and then
    // found invalid when decoded. The line count below holds in both cases.
    if (t != nullptr) {
        EXPECT_FALSE(t->getImage().isValid());
    }
    setLogSink(nullptr);
    // One line for each of the two files; a second report for the same damage would fail here.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(CachesTest, UnboundAsyncLoadsDropTheirCallbacks) {
    png("ui/late.png", 4, 4);
    bool called = false;
    TextureCache::getInstance().addImageAsync("ui/late.png", [&](Texture2D*) { called = true; });
    TextureCache::getInstance().unbindAllImageAsync();
    // The load is still given its full chance, worker and frame, so a callback that had survived
    // the unbinding would show up.
    BackgroundWorker::getInstance().waitIdle();
    frames(1);
    EXPECT_FALSE(called);
}

// A sheet of format 2 (TexturePacker's cocos2d XML): one upright trimmed frame, one turned frame.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>coin.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{20,10}}</string>
            <key>offset</key><string>{1,-2}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{3,9},{20,10}}</string>
            <key>sourceSize</key><string>{24,24}</string>
        </dict>
        <key>seed.png</key>
        <dict>
            <key>frame</key><string>{{30,0},{16,8}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceSize</key><string>{16,8}</string>
        </dict>
        <key>outside.png</key>
        <dict>
            <key>frame</key><string>{{60,60},{16,8}}</string>
            <key>rotated</key><false/>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet.png</string>
        <key>size</key><string>{64,32}</string>
    </dict>
</dict>
</plist>
)";

TEST_F(CachesTest, PlistFramesCarryRectOffsetRotationAndSourceSize) {
    // The sheet's 64 × 32 size decides which frames fit. The turned seed covers x 30 to 38 and y 0
    // to 16, while "outside.png" would reach x 76 and y 68.
    png("sheets/sheet.png", 64, 32);
    put("sheets/items.plist", kSheet);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    // Succeeds although one frame is skipped: a single bad rectangle does not refuse the sheet.
    // The texture name in the metadata is taken relative to the list's own folder.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/items.plist"));
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded("sheets/items.plist"));

    SpriteFrame* coin = cache.getSpriteFrameByName("coin.png");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getRect(), Rect(2, 4, 20, 10));
    EXPECT_EQ(coin->getOffset(), Vec2(1, -2));
    EXPECT_EQ(coin->getOriginalSize(), Size(24, 24));
    EXPECT_FALSE(coin->isRotated());
    EXPECT_EQ(coin->getTexture(), TextureCache::getInstance().getTextureForKey("sheets/sheet.png"));

    SpriteFrame* seed = cache.getSpriteFrameByName("seed.png");
    ASSERT_NE(seed, nullptr);
    EXPECT_TRUE(seed->isRotated());
    EXPECT_EQ(seed->getRect(), Rect(30, 0, 16, 8));  // the picture's own size; it fills 8 × 16 of the sheet

    // A frame reaching out of the sheet is skipped (logged), the rest still load.
    EXPECT_FALSE(cache.hasSpriteFrame("outside.png"));
    EXPECT_EQ(cache.getSpriteFrameByName("outside.png"), nullptr);

    cache.removeSpriteFramesFromFile("sheets/items.plist");
    EXPECT_FALSE(cache.hasSpriteFrame("coin.png"));
}

TEST_F(CachesTest, Format3AliasesAndSingleImageFrames) {
    png("sheets/f3.png", 32, 32);
    const char* f3 = R"(<plist version="1.0"><dict>
      <key>frames</key><dict>
        <key>leaf.png</key><dict>
          <key>aliases</key><array><string>leaf_alias.png</string></array>
          <key>spriteOffset</key><string>{0,1}</string>
          <key>spriteSize</key><string>{10,12}</string>
          <key>spriteSourceSize</key><string>{12,14}</string>
          <key>textureRect</key><string>{{1,2},{10,12}}</string>
          <key>textureRotated</key><true/>
        </dict>
      </dict>
      <key>metadata</key><dict><key>format</key><integer>3</integer></dict>
    </dict></plist>)";
    put("sheets/f3.plist", f3);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/f3.plist"));  // texture: the plist's name with .png
    SpriteFrame* leaf = cache.getSpriteFrameByName("leaf.png");
    ASSERT_NE(leaf, nullptr);
    // Pointer equality: the alias is a second name for the same frame object, not a copy with
    // equal values.
    EXPECT_EQ(cache.getSpriteFrameByName("leaf_alias.png"), leaf);
    EXPECT_TRUE(leaf->isRotated());
    EXPECT_EQ(leaf->getRect(), Rect(1, 2, 10, 12));
    EXPECT_EQ(leaf->getOffset(), Vec2(0, 1));
    EXPECT_EQ(leaf->getOriginalSize(), Size(12, 14));

    png("ui/single.png", 5, 7);
    SpriteFrame* single = cache.addSpriteFrameWithImage("ui/single.png");
    ASSERT_NE(single, nullptr);
    // The frame is stored under the image name it was asked for, and its rectangle covers the
    // whole picture.
    EXPECT_EQ(cache.getSpriteFrameByName("ui/single.png"), single);
    EXPECT_EQ(single->getRect(), Rect(0, 0, 5, 7));
    EXPECT_EQ(cache.addSpriteFrameWithImage("ui/none.png"), nullptr);
}

TEST_F(CachesTest, DamagedSheetsAreRefusedWithoutCrashing) {
    png("sheets/bad.png", 16, 16);
    Texture2D* tex = TextureCache::getInstance().addImage("sheets/bad.png");
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    // The last two are complete documents: one has a rectangle whose size is not a pair of
    // numbers, the other declares format 9.
    const char* cases[] = {
        "",                                                        // empty
        "<plist><dict><key>frames</key><dict>",                    // cut short
        "<plist><dict><key>metadata</key><dict/></dict></plist>",  // no frames
        "<plist><dict><key>frames</key><dict><key>a</key><dict><key>frame</key><string>{{0,0},{nope}}</"
        "string>"
        "</dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>",
        "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>9</integer>"
        "</dict></dict></plist>",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        // The content is passed with a texture that did load, so a refusal can only come from the
        // text itself.
        EXPECT_FALSE(cache.addSpriteFramesWithFileContent(c, tex, "bad.plist"));
    }
    // Refused sheets must leave no frames behind, not even ones read before the fault was found.
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
    EXPECT_FALSE(cache.addSpriteFramesWithFile("sheets/missing.plist"));
    put("sheets/orphan.plist", kSheet);  // names sheet.png, which is not there
    EXPECT_FALSE(cache.addSpriteFramesWithFile("sheets/orphan.plist"));
}

// One frame "a" on a 16 × 16 sheet; `frame` is the body of its dictionary.
std::string oneFrameSheet(const std::string& format, const std::string& frame) {
    // `format` is the whole element with its tags, not just the digits, so a caller can also pass
    // a real number such as 1e400.
    return "<plist><dict><key>frames</key><dict><key>a</key><dict>" + frame +
           "</dict></dict><key>metadata</key><dict><key>format</key>" + format + "</dict></dict></plist>";
}

TEST_F(CachesTest, NonFiniteNumbersInSheetsAreRefusedWithALogLine) {
    png("sheets/nf.png", 16, 16);
    Texture2D* tex = TextureCache::getInstance().addImage("sheets/nf.png");
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    const std::string two = "<integer>2</integer>";
    const std::string zero = "<integer>0</integer>";
    // Builds the format 0 layout, where position, size and offset are separate numbers instead of
    // one string. Only x and the x offset vary; the rest is a valid 4 × 4 frame, so with x at 2 it
    // ends at 6, well inside the 16 × 16 sheet.
    auto plain = [](const char* x, const char* offsetX) {
        return std::string("<key>x</key><real>") + x +
               "</real><key>y</key><real>0</real><key>width</key><real>4</real><key>height</key><real>4</"
               "real>"
               "<key>offsetX</key><real>" +
               offsetX + "</real>";
    };
    // The values overflow at different stages. 1e400 is too large even for a double, while 1e39
    // and 1e300 are finite doubles beyond the float limit of about 3.4e38, so a check made before
    // narrowing to float would miss them.
    const struct {
        const char* what;
        std::string sheet;
    } cases[] = {
        {"format beyond double",
         oneFrameSheet("<real>1e400</real>", "<key>frame</key><string>{{0,0},{4,4}}</string>")},
        {"format NaN", oneFrameSheet("<real>nan</real>", "<key>frame</key><string>{{0,0},{4,4}}</string>")},
        {"NaN rectangle", oneFrameSheet(two, "<key>frame</key><string>{{nan,0},{4,4}}</string>")},
        {"infinite size", oneFrameSheet(two, "<key>frame</key><string>{{0,0},{inf,4}}</string>")},
        {"size beyond float", oneFrameSheet(two, "<key>frame</key><string>{{0,0},{1e39,4}}</string>")},
        {"NaN offset",
         oneFrameSheet(
             two,
             "<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{-nan,0}</string>")},
        {"plain NaN position", oneFrameSheet(zero, plain("nan", "0"))},
        {"plain position beyond float", oneFrameSheet(zero, plain("1e300", "0"))},
        {"plain infinite offset", oneFrameSheet(zero, plain("0", "-1e400"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> warnings;
        setLogSink([&](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warn) warnings.push_back(line);
        });
        EXPECT_FALSE(cache.addSpriteFramesWithFileContent(c.sheet, tex, "nf.plist"));
        // The sink refers to this round's `warnings`, so it is removed before that vector goes out
        // of scope.
        setLogSink(nullptr);
        EXPECT_FALSE(warnings.empty());
    }
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
    // The same frame with finite numbers loads.
    EXPECT_TRUE(
        cache.addSpriteFramesWithFileContent(oneFrameSheet(zero, plain("2", "1.5")), tex, "nf.plist"));
}

TEST_F(CachesTest, FontMapGivesRegisteredStandInsUnlessARealFileIsThere) {
    if (!fs::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")) GTEST_SKIP() << "no Noto CJK";
    FontMap& fonts = FontMap::getInstance();
    // The first installed candidate wins; a missing one is passed over.
    fonts.setSubstitutes("Headline.ttf", {{"NoSuchFace.ttc", 1}, {"NotoSansCJK-Regular.ttc", 0}});
    fonts.setSubstitute("Sans TC.ttf", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 3);
    int lines = 0;
    setLogSink([&](LogLevel, const std::string&) { ++lines; });
    FontFace headline = fonts.resolve("Headline.ttf");
    FontFace chinese = fonts.resolve("Sans TC.ttf");
    setLogSink(nullptr);
    EXPECT_EQ(headline.path, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    EXPECT_EQ(headline.faceIndex, 0);
    EXPECT_EQ(chinese.faceIndex, 3);
    EXPECT_EQ(lines, 0) << "a registered stand-in is no substitution worth a line";
    // Asked for by a path under the asset folder, the name still maps.
    EXPECT_EQ(fonts.resolve("fonts/Headline.ttf").path, headline.path);

    // Real artwork in the search path wins.
    put("fonts/Headline.ttf", "pretend font bytes");
    FileUtils::getInstance().setSearchPaths({"fonts"});
    EXPECT_EQ(fonts.resolve("Headline.ttf").path, root + "/fonts/Headline.ttf");
    EXPECT_EQ(fonts.resolve("Sans TC.ttf").path, chinese.path);
}

TEST_F(CachesTest, FontMapFallsBackForUnknownNamesAndForStandInsNotInstalled) {
    if (!fs::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")) GTEST_SKIP() << "no Noto CJK";
    FontMap& fonts = FontMap::getInstance();
    // Registered, but its only candidate is not installed, so it must end at the fallback and be
    // logged just like a name nobody registered.
    fonts.setSubstitutes("Gone.ttf", {{"NoSuchFace.ttc", 0}});
    std::vector<std::string> logged;
    setLogSink([&](LogLevel, const std::string& line) { logged.push_back(line); });
    struct Case {
        const char* name;
        bool logs;
    } const cases[] = {{"Unknown.ttf", true}, {"Gone.ttf", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        FontFace face = fonts.resolve(c.name);
        // Repeated on purpose: the expected count is for both calls together, so a name that logs
        // must do so on the first call only.
        fonts.resolve(c.name);
        EXPECT_EQ(face.path, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
        EXPECT_EQ(logged.size(), c.logs ? 1u : 0u) << "once per name";
    }
    // The fallback is the game's to choose.
    fonts.setFallback({{"NotoSansCJK-Bold.ttc", 3}});
    // A name not asked for before, so this tests the new fallback itself and not whether earlier
    // answers are renewed.
    EXPECT_EQ(fonts.resolve("Other.ttf").faceIndex, 3);
    setLogSink(nullptr);
}

TEST_F(CachesTest, FontMapAnswersAfreshOnceTheMappingOrTheSearchPathsChange) {
    if (!fs::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")) GTEST_SKIP() << "no Noto CJK";
    FontMap& fonts = FontMap::getInstance();
    setLogSink([](LogLevel, const std::string&) {});
    // The same name is resolved after each change below. Its face index should go from 0 to 2 and
    // its path then to the real file, so an answer kept too long shows at once.
    EXPECT_EQ(fonts.resolve("Later.ttf").faceIndex, 0) << "the fallback, for now";
    fonts.setSubstitute("Later.ttf", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2);
    EXPECT_EQ(fonts.resolve("Later.ttf").faceIndex, 2);
    put("art/Later.ttf", "pretend font bytes");
    FileUtils::getInstance().setSearchPaths({"art"});
    EXPECT_EQ(fonts.resolve("Later.ttf").path, root + "/art/Later.ttf");
    // Nothing creates this folder, so no installed font can be found and even the fallback fails.
    fonts.setSystemFontFolder(root + "/no-fonts/");
    EXPECT_FALSE(fonts.resolve("Missing.ttf").isValid());
    fonts.setSystemFontFolder("/usr/share/fonts/opentype/noto/");
    // The same name had just failed, so a failure must not be remembered once the font folder
    // changes. The call above also puts the usual folder back for later tests.
    EXPECT_TRUE(fonts.resolve("Missing.ttf").isValid());
    setLogSink(nullptr);
}

TEST_F(CachesTest, FontMapWithoutInstalledFontsGivesNothingAndLogs) {
    FontMap::getInstance().setSystemFontFolder(root + "/no-fonts/");
    int lines = 0;
    // Counts only lines that mention the font asked for, so unrelated messages cannot disturb the
    // result.
    setLogSink([&](LogLevel, const std::string& line) {
        if (line.find("Headline") != std::string::npos) ++lines;
    });
    EXPECT_FALSE(FontMap::getInstance().resolve("Headline.ttf").isValid());
    EXPECT_FALSE(FontMap::getInstance().resolve("Headline.ttf").isValid());
    setLogSink(nullptr);
    // Two failed calls but one line: a failure is reported once per name too.
    EXPECT_EQ(lines, 1);
    // The font map is shared, so the usual folder is restored for whatever runs next.
    FontMap::getInstance().setSystemFontFolder("/usr/share/fonts/opentype/noto/");
}

}  // namespace
