// The desktop host: its files in the data directory and how it answers through the bridge.
#include "host/desktop/DesktopHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/base/DataDir.h"
#include "engine/time/MainThreadQueue.h"
#include "tests/unit/Classes/model/ModelTestSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The system's side effects replaced: no real program is started, no box is shown.
class TestHost : public glimmora::DesktopHost {
  public:
    using DesktopHost::DesktopHost;
    // The overrides read these two switches at the moment of the call, so a test can change the
    // answer of a host it already uses. The two vectors record what the host tried to do.
    bool display = true;
    bool confirm = true;
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> asked;

  protected:
    // Reports success as if the program had started. Keeping the arguments as separate strings
    // lets a test see that an address is passed as one argument.
    bool launchProgram(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    bool hasDisplay() const override { return display; }
    bool confirmPurchase(const glimmora::DesktopProduct& product) override {
        // Recorded before the answer is given, so a cancelled purchase counts as asked too.
        asked.push_back(product.id);
        return confirm;
    }
};

// A file that cannot be opened reads as an empty string, not as an error, so tests about a file's
// absence use fs::exists instead.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline that ends the last record adds no empty entry: "a\nb\n" gives two lines, so the size
// is the number of records.
std::vector<std::string> lines(const fs::path& path) {
    std::vector<std::string> out;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Fills the picture with one opaque colour, four bytes per pixel, so that a single sampled pixel
// tells which picture was drawn there. Missing parent folders are created, since the tests write
// to nested paths.
void writePicture(const fs::path& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = 255;
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(engine::Image::saveRGBA(path.string(), pixels.data(), w, h));
}

class DesktopHostTest : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        data = engine::dataDirectory();
        // Work still queued from earlier is run before the listeners exist, so its events cannot
        // end up in this test's list.
        engine::MainThreadQueue::getInstance().runPending();
        for (const char* name : {"mv_event_complete_buy", "mv_event_load_shop_item", "mv_event_share",
                                 "pz_event_share_bonus_get", "MV_AD_VIDEO_AD_REWARD_OK",
                                 "MV_AD_COMPLETE_VIDEO_AD", "CUSTOMEVENT_COMPLETE_SHOW_AD_I"}) {
            // The listener captures its own copy of the name, and all seven listeners append to
            // one vector, so the order of different events can be checked as well as their number.
            std::string eventName = name;
            engine::EventDispatcher::getInstance().addCustomEventListener(
                eventName, [this, eventName](engine::EventCustom*) { heard.push_back(eventName); });
        }
    }
    // The host queues its answers instead of giving them inside the call. Tests check that nothing
    // has happened yet, call this, and then look for the result.
    static void runMainThread() { engine::MainThreadQueue::getInstance().runPending(); }

    fs::path data;
    std::vector<std::string> heard;
};

// --- the store ---

TEST_F(DesktopHostTest, FirstUseWritesSixDefaultProducts) {
    TestHost host;
    const auto products = host.loadProducts();
    ASSERT_EQ(products.size(), 6u);
    const json written = json::parse(readFile(data / "products.json"));
    ASSERT_EQ(written["products"].size(), 6u);
    // The file is compared with this list by position, and with the returned products by id, so
    // the written and the returned lists must agree in order too.
    const int seeds[] = {10, 33, 70, 150, 280, 450};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(written["products"][i]["seeds"], seeds[i]);
        EXPECT_EQ(written["products"][i]["id"], products[i].id);
    }
}

TEST_F(DesktopHostTest, ARelativeDataFolderIsTakenFromTheWorkingDirectoryOnce) {
    // As `glimmora --data saves` passes it: the data directory and the host's folder are both relative.
    const fs::path before = fs::current_path();
    // The working directory belongs to the whole process, so it is put back below, after the host
    // has gone out of scope. If the relative folder were applied twice, the files would land in
    // saves/saves, which the last check rules out.
    fs::current_path(data);
    engine::setDataDirectory("saves");
    glimmora::DesktopHostOptions options;
    options.dataDir = "saves";
    {
        TestHost host(options);
        host.loadProducts();
        host.sendEventTracking("c", "a", "l", 1);
    }
    fs::current_path(before);
    engine::setDataDirectory("");
    EXPECT_TRUE(fs::exists(data / "saves" / "products.json"));
    EXPECT_TRUE(fs::exists(data / "saves" / "analytics.log"));
    EXPECT_FALSE(fs::exists(data / "saves" / "saves"));
}

TEST_F(DesktopHostTest, ProductsFileIsReadInOrderAndBadEntriesAreLeftOut) {
    // Left out are an empty id, a missing price, negative seeds, fractional seeds and an entry
    // that is no object. The two good entries keep the file's order, 280 before 10, and are not
    // sorted by size.
    const std::string text = R"({"products": [
        {"id": "b.big", "price": "$9.99", "seeds": 280},
        {"id": "", "price": "$1", "seeds": 1},
        {"id": "no.price", "seeds": 5},
        {"id": "neg", "price": "$1", "seeds": -4},
        {"id": "frac", "price": "$1", "seeds": 2.5},
        "not an object",
        {"id": "a.small", "price": "¥120", "seeds": 10}
    ]})";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // host reads it.
    std::ofstream(data / "products.json") << text;
    TestHost host;
    const auto products = host.loadProducts();
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].id, "b.big");
    EXPECT_EQ(products[0].price, "$9.99");
    EXPECT_EQ(products[0].seeds, 280);
    EXPECT_EQ(products[1].id, "a.small");
    EXPECT_EQ(readFile(data / "products.json"), text) << "the developer's file is never rewritten";
}

TEST_F(DesktopHostTest, DamagedProductsFileIsKeptAndDefaultsAreUsed) {
    // Covers text that breaks off, a list at the top level, products that are not a list, and an
    // empty file. The defaults are then used in memory only; they are written out just when no
    // file exists, as the first store test shows. A new host for each text keeps an earlier result
    // from being reused.
    for (const std::string text : {"{\"products\": [", "[]", "{\"products\": 3}", ""}) {
        std::ofstream(data / "products.json", std::ios::trunc) << text;
        TestHost host;
        EXPECT_EQ(host.loadProducts().size(), 6u) << text;
        EXPECT_EQ(readFile(data / "products.json"), text);
    }
}

TEST_F(DesktopHostTest, ProductListArrivesOnTheMainThread) {
    TestHost host;
    EXPECT_TRUE(host.checkIapItems());
    EXPECT_TRUE(gm()->shopItems.empty()) << "the answer never comes inside the call";
    runMainThread();
    const auto products = host.loadProducts();
    ASSERT_EQ(gm()->shopItems.size(), products.size());
    for (size_t i = 0; i < products.size(); ++i) {
        EXPECT_EQ(gm()->shopItems[i].productId, products[i].id);
        EXPECT_EQ(gm()->shopItems[i].priceText, products[i].price);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"mv_event_load_shop_item"}));
}

TEST_F(DesktopHostTest, PurchasesCreditTheProductsSeeds) {
    TestHost headless;
    headless.makePaymentRequest("com.glimmora.app.seeds33");
    EXPECT_DOUBLE_EQ(gm()->gold, 0) << "credited on the main thread, not inside the call";
    runMainThread();
    EXPECT_DOUBLE_EQ(gm()->gold, 33);
    EXPECT_TRUE(headless.asked.empty()) << "headless purchases complete at once";

    // An unknown id changes no gold and raises no event. The final list of events holds two
    // entries, for the purchase of 33 and the confirmed one of 10, so the failed and the cancelled
    // purchase left no trace there: 33 + 10 = 43.
    headless.makePaymentRequest("no.such.product");
    runMainThread();
    EXPECT_DOUBLE_EQ(gm()->gold, 33) << "a failed purchase never reaches the game";

    glimmora::DesktopHostOptions windowed;
    windowed.interactive = true;
    TestHost window(windowed);
    window.confirm = false;
    window.makePaymentRequest("com.glimmora.app.seeds10");
    runMainThread();
    EXPECT_DOUBLE_EQ(gm()->gold, 33) << "cancelled in the box";
    window.confirm = true;
    window.makePaymentRequest("com.glimmora.app.seeds10");
    runMainThread();
    EXPECT_DOUBLE_EQ(gm()->gold, 43);
    EXPECT_EQ(window.asked.size(), 2u);
    EXPECT_EQ(heard, (std::vector<std::string>{"mv_event_complete_buy", "mv_event_complete_buy"}));
}

// --- analytics ---

TEST_F(DesktopHostTest, AnalyticsAreJsonLinesWithEveryField) {
    TestHost host;
    host.setupGoogleAnalytics();
    host.sendScreenGoogleAnalytics("game");
    host.sendEventTracking("share", "Twitter", "yasai", -1);
    host.sendEventTracking("status_open_stage", "done", "畑 \"57\"", 57);
    // The bytes ff and fe are not valid UTF-8, which the JSON library refuses to write by default,
    // so the host has to deal with them before or while it writes the line.
    host.sendScreenGoogleAnalytics(std::string("bad\xff\xfe", 5));
    host.AdStoreTrack();
    const auto logged = lines(data / "analytics.log");
    ASSERT_EQ(logged.size(), 6u);
    std::vector<json> parsed;
    for (const auto& line : logged) {
        // With exceptions turned off, a line that does not parse comes back as a discarded value,
        // and the check below can print the line itself.
        parsed.push_back(json::parse(line, nullptr, false));
        ASSERT_FALSE(parsed.back().is_discarded()) << line;
        EXPECT_TRUE(parsed.back().contains("time"));
    }
    EXPECT_EQ(parsed[0]["kind"], "setup");
    EXPECT_EQ(parsed[1]["kind"], "screen");
    EXPECT_EQ(parsed[1]["screen"], "game");
    // Comparing the whole object also catches an extra or missing field. The time differs from run
    // to run, so it is copied from the logged line.
    EXPECT_EQ(parsed[2], (json{{"time", parsed[2]["time"]},
                               {"kind", "event"},
                               {"category", "share"},
                               {"action", "Twitter"},
                               {"label", "yasai"},
                               {"value", -1}}));
    EXPECT_EQ(parsed[3]["label"], "畑 \"57\"");
    EXPECT_EQ(parsed[3]["value"], 57);
    EXPECT_EQ(parsed[4]["kind"], "screen") << "broken bytes do not break the log";
    EXPECT_EQ(parsed[5]["kind"], "ad_store_track");

    TestHost later;  // a second run appends
    later.sendScreenGoogleAnalytics("map");
    EXPECT_EQ(lines(data / "analytics.log").size(), 7u);
}

// --- sharing ---

TEST_F(DesktopHostTest, SharesAreWrittenThenReportedAsDone) {
    writePicture(data / "tmp.png", 8, 8, 255, 0, 0);
    TestHost host;
    bool possible = false;
    EXPECT_TRUE(host.canShare(2, possible));
    EXPECT_TRUE(possible);
    // The file names show that target 0 is twitter and target 2 is line. One counter runs across
    // the targets, so the next share gets 0002 although its target differs. The text gains a final
    // newline, while the picture is copied byte for byte.
    host.share(0, "New friend! https://glimmora.example/app", (data / "tmp.png").string());
    EXPECT_TRUE(heard.empty()) << "the share completes after the call";
    runMainThread();
    // A tweet is answered as a phone's tweet sheet answers it: done, and the free-seed bonus, once.
    EXPECT_EQ(heard, (std::vector<std::string>{"mv_event_share", "pz_event_share_bonus_get"}));
    EXPECT_EQ(readFile(data / "shares/share-0001-twitter.txt"), "New friend! https://glimmora.example/app\n");
    EXPECT_EQ(readFile(data / "shares/share-0001-twitter.png"), readFile(data / "tmp.png"));

    host.share(2, "again", (data / "missing.png").string());
    runMainThread();
    EXPECT_EQ(readFile(data / "shares/share-0002-line.txt"), "again\n") << "earlier shares are kept";
    EXPECT_FALSE(fs::exists(data / "shares/share-0002-line.png"));
    EXPECT_EQ(heard.size(), 3u) << "a share without its picture still completes";
    EXPECT_EQ(heard.back(), "mv_event_share") << "no bonus for a share that is not a tweet";
}

TEST_F(DesktopHostTest, UnknownShareTargetsShareNothing) {
    TestHost host;
    for (int target : {3, -1}) {
        // Starts as true so that the check passes only if the host really writes false. The values
        // 3 and -1 lie just outside the known targets.
        bool possible = true;
        host.canShare(target, possible);
        EXPECT_FALSE(possible) << target;
        host.share(target, "text", "");
    }
    runMainThread();
    EXPECT_TRUE(heard.empty());
    // A shares folder may exist, but it has to be empty.
    EXPECT_FALSE(fs::exists(data / "shares") && !fs::is_empty(data / "shares"));
}

// --- the browser ---

TEST_F(DesktopHostTest, OnlyPlainWebAddressesAreOpened) {
    // The address becomes an argument of another program, hence the narrow rule: http or https in
    // either case, something after the slashes, and no space or line break. Text that begins with
    // a dash could be taken as an option by that program.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/help?a=1&b=2", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-a https://example.com", false},
        {"https://example.com/ --help", false},
        {"https://example.com/\n--new", false},
        {"mailto:help@example.com", false},
        {"", false},
    };
    for (const auto& [url, openable] : cases) {
        EXPECT_EQ(glimmora::DesktopHost::isOpenableUrl(url), openable) << url;
        TestHost host;
        host.openBrowser(url);
        // This check ends the test on a wrong count, so the first element is read only when it
        // exists.
        ASSERT_EQ(host.launched.size(), openable ? 1u : 0u) << url;
        if (openable) {
            EXPECT_EQ(host.launched[0], (std::vector<std::string>{"xdg-open", url}));
        }
    }
}

TEST_F(DesktopHostTest, NoBrowserWithoutADisplay) {
    TestHost host;
    host.display = false;
    // The call still returns true although nothing is launched. The second host has a display but
    // its option turned off, so each condition is tested by itself.
    EXPECT_TRUE(host.openBrowser("https://example.com"));
    glimmora::DesktopHostOptions options;
    options.openUrls = false;
    TestHost quiet(options);
    quiet.openBrowser("https://example.com");
    EXPECT_TRUE(host.launched.empty());
    EXPECT_TRUE(quiet.launched.empty());
}

// --- wallpapers ---

TEST_F(DesktopHostTest, WallpapersAreComposedFromTheirPictures) {
    const fs::path assets = data / "assets";
    writePicture(assets / "lot/wallpaper/01.png", 600, 800, 0, 0, 255);
    writePicture(assets / "chara/detail/02_a_00.png", 150, 100, 255, 0, 0);
    writePicture(assets / "lot/00.png", 100, 100, 0, 255, 0);
    // The picture names passed to the host are relative and are found through this search path. It
    // is shared by the whole process, so the end of the test clears it.
    engine::FileUtils::getInstance().setSearchPaths({assets.string()});
    TestHost host;
    const std::string overlay = "lot/00.png";
    host.downloadWp("lot/wallpaper/01.png", "chara/detail/02_a_00.png", &overlay);
    host.downloadWp("lot/wallpaper/01.png", "chara/detail/02_a_00.png", nullptr);
    host.downloadWp("lot/wallpaper/missing.png", "chara/detail/02_a_00.png", nullptr);

    engine::Image first, second;
    ASSERT_TRUE(first.initWithFile((data / "wallpapers/wallpaper-0001.png").string()));
    ASSERT_TRUE(second.initWithFile((data / "wallpapers/wallpaper-0002.png").string()));
    EXPECT_FALSE(fs::exists(data / "wallpapers/wallpaper-0003.png")) << "no wallpaper without its background";
    EXPECT_EQ(first.getWidth(), 600);
    EXPECT_EQ(first.getHeight(), 800);
    // The character is scaled to 300 x 200 around (300, 320); the pair's picture sits around (300, 400).
    EXPECT_EQ(first.pixelAt(10, 10), 0x0000ffffu) << "background";
    EXPECT_EQ(first.pixelAt(300, 320), 0xff0000ffu) << "character";
    EXPECT_EQ(first.pixelAt(160, 320), 0xff0000ffu) << "character, 300 wide";
    EXPECT_EQ(first.pixelAt(300, 440), 0x00ff00ffu) << "pair below the character";
    EXPECT_EQ(second.pixelAt(300, 440), 0x0000ffffu) << "no pair without an overlay";
    engine::FileUtils::getInstance().setSearchPaths({});
}

// --- ads ---

TEST_F(DesktopHostTest, SimulatedAdsCompleteOnTheMainThread) {
    TestHost none;
    // Starts as true, so the first check passes only if the host writes its answer.
    bool ready = true;
    none.canShowVideoAds(ready);
    EXPECT_FALSE(ready) << "no video unless the setting says so";
    none.showAdstirMediation();
    runMainThread();
    EXPECT_TRUE(heard.empty());

    glimmora::DesktopHostOptions options;
    options.videoAdsReady = true;
    TestHost videos(options);
    videos.canShowVideoAds(ready);
    EXPECT_TRUE(ready);
    // The mediation call queues two events, the reward before the completion, and the interstitial
    // queues the third. One run of the queue delivers them in the order of the calls.
    videos.showAdstirMediation();
    videos.showAdmobInterstitial();
    EXPECT_TRUE(heard.empty());
    runMainThread();
    EXPECT_EQ(heard, (std::vector<std::string>{"MV_AD_VIDEO_AD_REWARD_OK", "MV_AD_COMPLETE_VIDEO_AD",
                                               "CUSTOMEVENT_COMPLETE_SHOW_AD_I"}));
}

}  // namespace
