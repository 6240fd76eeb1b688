/*
 * Tests the daily fetch of two server documents, promotions (kind 0) and app settings (kind 1),
 * from request to stored text, share link and picture files. A fixture test sets what a loopback
 * server answers, calls Util::fetch and runs awaitRequests before it looks at the store, the
 * writable folder or the request counts. That wait is needed because answers arrive through the
 * main-thread queue and pictures are written by a background worker. Store, clock, HTTP client and
 * server address are shared by the whole process, so SetUp, TearDown or the test itself must reset
 * them. The plain TESTs at the end call the parser and address checks directly.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/services/MVServerAddress.h"
#include "Classes/services/MVServerSettingUtil.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/net/HttpClient.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "tests/unit/Classes/services/ServerTestSupport.h"

namespace {

using Util = MVServerSettingUtil;

constexpr int64_t kNoon = 1767268800;  // 2026-01-01 12:00:00 UTC

// The name is appended as it stands, so this relies on the writable path ending in a separator.
std::string writable(const std::string& name) {
    return engine::FileUtils::getInstance().getWritablePath() + name;
}

// Binary mode keeps the bytes exact for comparing pictures. A file that can't be opened gives an
// empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes through the engine's own image loader, so a pass shows that the file is usable as a picture
// but not which picture it is. Tests that care about that compare bytes through readFile.
bool decodes(const std::string& path) {
    engine::Image image;
    return image.initWithFile(path);
}

// Names are built from the entry's position in the document and, for banners, the language. The
// document's key "zh-rTW" becomes "zh_rTW" in the file name, so the second banner's Chinese
// picture is banner1_zh_rTW.png.
const std::vector<std::string> kSampleFiles = {"banner0_en.png", "banner0_ja.png", "banner0_zh_rTW.png",
                                               "banner1_en.png", "banner1_ja.png", "banner1_zh_rTW.png",
                                               "app0.png",       "app1.png",       "app2.png"};

// The server member is running before SetUp and is destroyed after TearDown. SetUp can therefore
// put its address into the sample documents, and the client is shut down while the server still
// exists.
class ServerSettings : public testing::Test {
  protected:
    // An empty store has no dates, so both kinds are due for a fetch. The writable folder is not
    // emptied here.
    void SetUp() override {
        engine::Clock::setTimeZone("UTC");
        engine::Clock::setNow(kNoon);
        store().removeAll();
        // These are the default answers. A test that wants another one must replace the body, or
        // the whole answer, before it calls fetch.
        server.promotion.body = server.sample(SettingsServer::kPromotionPath);
        server.appSetting.body = server.sample(SettingsServer::kAppSettingPath);
    }
    void TearDown() override {
        auto& client = engine::HttpClient::getInstance();
        client.shutdown();
        // The client outlives the test, so a one-second timeout or a 64-byte cap set by one test
        // would otherwise carry over into the next.
        client.setTotalTimeout(engine::HttpClient::kDefaultTotalTimeout);
        client.setMaxBodyBytes(engine::HttpClient::kDefaultMaxBodyBytes);
    }
    static engine::Store& store() { return engine::Store::getInstance(); }

    // What an earlier day left: its text, its date, its share link and a good picture.
    void storeEarlierDay() {
        store().setString("UD_MV_SERVER_SETTING_JSON", "{\"banners\":[]}");
        // This is the day before the fixture's clock, so needFetch is true and the fetch under
        // test really goes out.
        store().setString("UD_MV_SERVER_SETTING_TIME", "2025-12-31");
        store().setString("UD_MV_SERVER_APPSETTING_JSON", "{\"shareURL\":\"https://old.example/\"}");
        store().setString("UD_MV_SERVER_APPSETTING_TIME", "2025-12-31");
        store().setString(Util::kShareUrlKey, "https://old.example/");
        // Overwriting is required because table-driven tests call this once per case, when
        // app0.png is already there.
        std::filesystem::copy_file(std::string(GLIMMORA_SERVER_DIR) + "/images/app_turnip.png",
                                   writable("app0.png"), std::filesystem::copy_options::overwrite_existing);
        oldPicture = readFile(writable("app0.png"));
    }
    // Checks what a successful fetch of this kind would have changed. The date carries weight: a
    // refused promotion answer may hold the same text as the stored one, {"banners":[]}, and then
    // the unchanged date shows that nothing was stored.
    void expectEarlierDayKept(int kind) {
        const std::string json = kind == 0 ? "{\"banners\":[]}" : "{\"shareURL\":\"https://old.example/\"}";
        EXPECT_EQ(store().getString(Util::getJsonKey(kind)), json);
        EXPECT_EQ(store().getString(Util::getTimeKey(kind)), "2025-12-31");
        EXPECT_TRUE(Util::needFetch(kind)) << "the next launch tries again";
        EXPECT_EQ(store().getString(Util::kShareUrlKey), "https://old.example/");
        EXPECT_EQ(readFile(writable("app0.png")), oldPicture);
    }

    SettingsServer server;
    // Bytes of app0.png as storeEarlierDay left them; they stay empty in tests that don't call it.
    std::string oldPicture;
};

TEST_F(ServerSettings, SampleDocumentsStoreTheirTextAndWriteSixBannerAndThreeAppPictures) {
    Util::fetch(Util::ePromotion);
    Util::fetch(Util::eAppSetting);
    // One wait covers both fetches and the pictures that the promotion text asks for, since those
    // requests are pending on the same client.
    awaitRequests();

    EXPECT_EQ(store().getString("UD_MV_SERVER_SETTING_TIME"), "2026-01-01");
    EXPECT_EQ(store().getString("UD_MV_SERVER_APPSETTING_TIME"), "2026-01-01");
    // The body already had its "@SERVER@" marks replaced in SetUp, so this compares the text
    // exactly as it was sent.
    EXPECT_EQ(store().getString("UD_MV_SERVER_SETTING_JSON"), server.promotion.body);
    EXPECT_EQ(store().getString(Util::kShareUrlKey), "https://glimmora.example/share");
    for (const std::string& name : kSampleFiles)
        EXPECT_TRUE(decodes(writable(name))) << name;
    // The sample has two banners and three apps, numbered from 0, so index 2 and index 3 are the
    // first ones that must not exist.
    EXPECT_FALSE(std::filesystem::exists(writable("banner2_en.png")));
    EXPECT_FALSE(std::filesystem::exists(writable("app3.png")));
    // Each language's file holds that language's picture.
    EXPECT_EQ(readFile(writable("banner1_zh_rTW.png")),
              readFile(std::string(GLIMMORA_SERVER_DIR) + "/images/banner_seeds_zh.png"));
    EXPECT_EQ(readFile(writable("app2.png")),
              readFile(std::string(GLIMMORA_SERVER_DIR) + "/images/app_pumpkin.png"));

    const MVServerSetting setting = Util::get(Util::ePromotion);
    ASSERT_EQ(setting.banners.size(), 2u);
    ASSERT_EQ(setting.apps.size(), 3u);
    EXPECT_EQ(setting.banners[1].link, "https://glimmora.example/seeds");
    EXPECT_EQ(setting.apps[0].type, "new");
    EXPECT_EQ(setting.apps[2].textJa, "かぼちゃパレード：夜のお祭りにかぼちゃをおめかし。");
}

// The stored date is the local one, not the UTC one. The clock moves from 23:58 to 00:01 in Tokyo
// while UTC only goes from 14:58 to 15:01 on the same day, so a date taken in UTC would miss the
// second request.
TEST_F(ServerSettings, OneRequestPerCalendarDayOnTheLocalDate) {
    engine::Clock::setTimeZone("Asia/Tokyo");
    engine::Clock::setNow(kNoon + 2 * 3600 + 58 * 60);  // 14:58 UTC, 23:58 in Tokyo
    Util::fetch(Util::eAppSetting);
    awaitRequests();
    ASSERT_EQ(server.requests(SettingsServer::kAppSettingPath), 1);
    EXPECT_EQ(store().getString("UD_MV_SERVER_APPSETTING_TIME"), "2026-01-01");

    Util::fetch(Util::eAppSetting);  // the same day: a second launch makes no request
    awaitRequests();
    EXPECT_EQ(server.requests(SettingsServer::kAppSettingPath), 1);

    engine::Clock::advance(3 * 60);  // 00:01 the next day in Tokyo, still 2026-01-01 in UTC
    EXPECT_TRUE(Util::needFetch(Util::eAppSetting));
    Util::fetch(Util::eAppSetting);
    awaitRequests();
    EXPECT_EQ(server.requests(SettingsServer::kAppSettingPath), 2);
    EXPECT_EQ(store().getString("UD_MV_SERVER_APPSETTING_TIME"), "2026-01-02");
    EXPECT_FALSE(Util::needFetch(Util::eAppSetting));
    EXPECT_TRUE(Util::needFetch(Util::ePromotion)) << "each kind has its own date";
}

TEST_F(ServerSettings, AFailedOrUnusableAnswerChangesNothing) {
    // The stalled answer never comes during the test, so the client has to give up by itself. One
    // second keeps that well inside the 15 seconds awaitRequests allows.
    engine::HttpClient::getInstance().setTotalTimeout(1.0);
    struct Case {
        const char* name;
        int kind;
        DocumentAnswer answer;
    };
    // The answer's fields are status, body, stall and cut, in that order. The last three cases
    // arrive whole with status 200 and are refused for their content alone: broken JSON, a top
    // level that is no object, and a share link that is no string.
    const std::vector<Case> cases = {
        {"404", 0, {404, "{\"banners\":[]}", false, false}},
        {"500", 1, {500, "{\"shareURL\":\"https://new.example/\"}", false, false}},
        {"stall", 0, {200, "{\"banners\":[]}", true, false}},
        {"cut body", 1, {200, "{\"shareURL\":\"https://new.example/\"}", false, true}},
        {"app settings not JSON", 1, {200, "{\"shareURL\": \"https://new.", false, false}},
        {"app settings an array", 1, {200, "[\"https://new.example/\"]", false, false}},
        {"share link a number", 1, {200, "{\"shareURL\": 42}", false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old state back before each case, so a case can't pass or fail on what the one
        // before it left.
        storeEarlierDay();
        (c.kind == 0 ? server.promotion : server.appSetting) = c.answer;
        Util::fetch(c.kind);
        awaitRequests();
        expectEarlierDayKept(c.kind);
    }
}

// Unlike the app settings, a promotion text is stored and dated without being parsed first. There
// is then no second request that day, exists() is true, and get() gives an empty setting, so
// callers can't take exists() to mean there is something to show.
TEST_F(ServerSettings, APromotionDocumentThatIsNotJsonIsStillStoredForTheDay) {
    storeEarlierDay();
    server.promotion.body = "<html>maintenance</html>";
    Util::fetch(Util::ePromotion);
    awaitRequests();
    EXPECT_EQ(store().getString("UD_MV_SERVER_SETTING_JSON"), "<html>maintenance</html>");
    EXPECT_FALSE(Util::needFetch(Util::ePromotion));
    EXPECT_TRUE(Util::exists(Util::ePromotion));
    EXPECT_TRUE(Util::get(Util::ePromotion).banners.empty());
    EXPECT_EQ(readFile(writable("app0.png")), oldPicture);
}

TEST_F(ServerSettings, TheShareLinkComesFromTheAppSettingsOrIsTheFixedOne) {
    struct Case {
        const char* body;
        const char* stored;
    };
    // A missing key and an unusable value differ: without "shareURL" the fixed link replaces the
    // old one, while an empty or non-web string leaves the old link alone. In all four cases the
    // text and today's date are stored.
    const std::vector<Case> cases = {
        {"{\"shareURL\":\"https://new.example/share\"}", "https://new.example/share"},
        {"{}", "https://glimmora.example/app"},  // no "shareURL": the fixed link
        {"{\"shareURL\":\"\"}", "https://old.example/"},
        {"{\"shareURL\":\"javascript:alert(1)\"}", "https://old.example/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Besides the old link this restores yesterday's date. Without it the first case would
        // mark the day as done and the later cases would make no request.
        storeEarlierDay();
        server.appSetting.body = c.body;
        Util::fetch(Util::eAppSetting);
        awaitRequests();
        EXPECT_EQ(store().getString(Util::kShareUrlKey), c.stored);
        EXPECT_EQ(store().getString("UD_MV_SERVER_APPSETTING_JSON"), c.body);
        EXPECT_EQ(store().getString("UD_MV_SERVER_APPSETTING_TIME"), "2026-01-01");
    }
}

// Each picture is judged by itself, so one refusal doesn't stop the others. The fourth app entry
// is good and lands in app3.png although the three before it fail, which shows that files are
// numbered by position in the document and not by successful downloads.
TEST_F(ServerSettings, OnlyWholePicturesFromWebAddressesReplaceTheOldFiles) {
    storeEarlierDay();
    // Good pictures to lose: every app file and banner 0's English file exist from an earlier day.
    for (const char* name : {"app1.png", "app2.png", "app3.png", "app4.png", "banner0_en.png"})
        std::filesystem::copy_file(writable("app0.png"), writable(name));
    const std::string b = server.base();
    // Banner 0 has one usable address, "ja". The apps are, in order, an HTML page, a PNG cut
    // short, a 404, a good picture and a script address.
    server.promotion.body = "{\"banners\":[{\"images\":{\"en\":\"file:///etc/hostname\",\"ja\":\"" + b +
                            "/images/banner_spring_ja.png\",\"zh-rTW\":\"ftp://127.0.0.1/x.png\"},"
                            "\"link\":\"https://glimmora.example/\"}],"
                            "\"apps\":[{\"image\":\"" +
                            b + "/broken/text.png\"},{\"image\":\"" + b + "/broken/cut.png\"},{\"image\":\"" +
                            b + "/broken/missing.png\"},{\"image\":\"" + b +
                            "/images/app_carrot.png\"},{\"image\":\"javascript:alert(1)\"}]}";
    Util::fetch(Util::ePromotion);
    awaitRequests();
    for (const char* name : {"app0.png", "app1.png", "app2.png", "app4.png", "banner0_en.png"})
        EXPECT_EQ(readFile(writable(name)), oldPicture) << name << " keeps its older picture";
    EXPECT_EQ(readFile(writable("app3.png")),
              readFile(std::string(GLIMMORA_SERVER_DIR) + "/images/app_carrot.png"));
    EXPECT_TRUE(decodes(writable("banner0_ja.png")));
    EXPECT_FALSE(std::filesystem::exists(writable("banner0_zh_rTW.png")));
    // These two were really requested, so they were refused on what came back and not on their
    // address.
    EXPECT_EQ(server.requests("/broken/text.png"), 1);
    EXPECT_EQ(server.requests("/broken/cut.png"), 1);
    // No temporary file is left behind by a refused picture.
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(engine::FileUtils::getInstance().getWritablePath()))
        if (entry.path().extension() == ".png") ++files;
    // Five app files plus banner0_en.png and banner0_ja.png make seven.
    EXPECT_EQ(files, 7);
}

TEST_F(ServerSettings, ADocumentOfThousandsKeepsTheFirstFewAndRemovesStalePictures) {
    // An earlier, longer document left pictures beyond what this one keeps.
    const std::string old = std::string(GLIMMORA_SERVER_DIR) + "/images/app_turnip.png";
    // These are the first index past each limit and one far beyond it. They count as stale while
    // kMaxApps is at most 999 and kMaxBanners at most 77; with larger limits the names would
    // belong to kept entries.
    const std::vector<std::string> stale = {"app" + std::to_string(Util::kMaxApps) + ".png", "app999.png",
                                            "banner" + std::to_string(Util::kMaxBanners) + "_en.png",
                                            "banner77_zh_rTW.png"};
    // Near misses that the cleanup must leave alone: no number, a language that isn't used,
    // another extension, and an unrelated file.
    const std::vector<std::string> others = {"appx.png", "banner1_fr.png", "app3.jpg", "save.db"};
    for (const auto& names : {stale, others})
        for (const std::string& name : names)
            std::filesystem::copy_file(old, writable(name),
                                       std::filesystem::copy_options::overwrite_existing);

    const std::string b = server.base();
    std::string doc = "{\"banners\":[";
    for (int i = 0; i < 300; ++i)
        doc += std::string(i ? "," : "") + "{\"images\":{\"en\":\"" + b +
               "/images/banner_spring_en.png\"},\"link\":\"https://a.example/\"}";
    doc += "],\"apps\":[";
    for (int i = 0; i < 3000; ++i)
        doc += std::string(i ? "," : "") + "{\"image\":\"" + b + "/images/app_carrot.png\",\"type\":\"new\"}";
    doc += "]}";
    server.promotion.body = doc;
    Util::fetch(Util::ePromotion);
    awaitRequests();

    EXPECT_EQ(store().getString("UD_MV_SERVER_SETTING_JSON"), doc) << "the document is kept as received";
    const MVServerSetting setting = Util::get(Util::ePromotion);
    // The limits apply when the stored text is read, since the store still holds all 300 banners
    // and 3000 apps.
    EXPECT_EQ(setting.banners.size(), Util::kMaxBanners);
    EXPECT_EQ(setting.apps.size(), Util::kMaxApps);
    // Every kept entry makes its own request, even though they all share one address.
    EXPECT_EQ(server.requests("/images/app_carrot.png"), static_cast<int>(Util::kMaxApps));
    EXPECT_EQ(server.requests("/images/banner_spring_en.png"), static_cast<int>(Util::kMaxBanners));
    EXPECT_TRUE(decodes(writable("app" + std::to_string(Util::kMaxApps - 1) + ".png")));
    EXPECT_TRUE(decodes(writable("banner" + std::to_string(Util::kMaxBanners - 1) + "_en.png")));
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(writable(name))) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(std::filesystem::exists(writable(name))) << name << " is not one of the pictures";
}

TEST_F(ServerSettings, PicturesLargerThanTheirUseAreRefusedBeforeDecoding) {
    storeEarlierDay();
    const std::string folder = engine::FileUtils::getInstance().getWritablePath();
    // Makes the bytes of a grey picture by way of a temporary file. The cast comes first so that
    // the whole product is computed as size_t, at 4 bytes per pixel.
    auto png = [&](int w, int h) {
        const std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0x80);
        EXPECT_TRUE(engine::Image::saveRGBA(folder + "made.tmp", pixels.data(), w, h));
        std::string bytes = readFile(folder + "made.tmp");
        std::filesystem::remove(folder + "made.tmp");
        return bytes;
    };
    // The limit holds for each side and not for the area: side + 1 by 1 is refused, while side by
    // 2 has more pixels and is accepted.
    const int side = static_cast<int>(Util::kMaxPictureSide);
    server.makePicture("wide.png", png(side + 1, 1));
    server.makePicture("tall.png", png(1, side + 1));
    server.makePicture("edge.png", png(side, 2));
    const std::string b = server.base();
    server.promotion.body = "{\"banners\":[{\"images\":{\"en\":\"" + b + "/made/wide.png\",\"ja\":\"" + b +
                            "/made/tall.png\",\"zh-rTW\":\"" + b +
                            "/made/edge.png\"}}],\"apps\":[{\"image\":\"" + b + "/made/wide.png\"}]}";
    Util::fetch(Util::ePromotion);
    awaitRequests();
    EXPECT_TRUE(readFile(writable("app0.png")) == oldPicture) << "the older picture stays";
    EXPECT_FALSE(std::filesystem::exists(writable("banner0_en.png")));
    EXPECT_FALSE(std::filesystem::exists(writable("banner0_ja.png")));
    EXPECT_TRUE(decodes(writable("banner0_zh_rTW.png"))) << "a picture at the limit is taken";
    // Once for the banner and once for app 0. The size is found out only after the download, so
    // both requests are made.
    EXPECT_EQ(server.requests("/made/wide.png"), 2);
}

TEST_F(ServerSettings, ABodyOverTheClientsCapIsRefused) {
    storeEarlierDay();
    engine::HttpClient::getInstance().setMaxBodyBytes(64);
    // The body comes to 135 bytes, more than twice the cap, and is otherwise a valid answer that
    // would replace the share link.
    server.appSetting.body = "{\"shareURL\":\"https://new.example/" + std::string(100, 'x') + "\"}";
    Util::fetch(Util::eAppSetting);
    awaitRequests();
    expectEarlierDayKept(Util::eAppSetting);
}

// Entries are counted by array elements, so an empty object is still an entry. The key "banners"
// only has to be present for the apps to be read: as {} it gives no banners but one app. Nesting
// that is too deep fails the whole text.
TEST(ServerSettingParse, ReadsTheDocumentsShapeAndNothingElse) {
    struct Case {
        std::string text;
        size_t banners;
        size_t apps;
    };
    const std::vector<Case> cases = {
        {"", 0, 0},
        {"not json", 0, 0},
        {"[1,2]", 0, 0},
        {"{\"apps\":[{}]}", 0, 0},  // apps are read only beside banners
        {"{\"banners\":{}, \"apps\":[{}]}", 0, 1},
        {"{\"banners\":\"x\", \"apps\":\"y\"}", 0, 0},
        {"{\"banners\":[{},{}], \"apps\":[{},{},{}]}", 2, 3},
        {"{\"banners\":[" + std::string(300, '[') + std::string(300, ']') + "]}", 0,
         0},  // nested past the parser's limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MVServerSetting s = MVServerSettingUtil::parseJson(c.text);
        EXPECT_EQ(s.banners.size(), c.banners);
        EXPECT_EQ(s.apps.size(), c.apps);
    }
}

// A bad field empties only itself. The number, the null, the object used as a link and the array
// used as "images" each read as empty, while their neighbours and the entry itself stay.
TEST(ServerSettingParse, MissingOrMistypedStringsReadAsEmpty) {
    const MVServerSetting s = MVServerSettingUtil::parseJson(
        "{\"banners\":[{\"images\":{\"en\":\"e\",\"ja\":7,\"zh-rTW\":null},\"link\":\"l\"},{\"images\":[]}],"
        "\"apps\":[{\"image\":\"i\",\"link\":{},\"type\":\"new\",\"texts\":{\"en\":\"E\",\"zh-rTW\":\"Z\"}}]"
        "}");
    ASSERT_EQ(s.banners.size(), 2u);
    EXPECT_EQ(s.banners[0].imageEn, "e");
    EXPECT_EQ(s.banners[0].imageJa, "");
    EXPECT_EQ(s.banners[0].imageZh, "");
    EXPECT_EQ(s.banners[0].link, "l");
    EXPECT_EQ(s.banners[1].imageEn, "");
    ASSERT_EQ(s.apps.size(), 1u);
    EXPECT_EQ(s.apps[0].image, "i");
    EXPECT_EQ(s.apps[0].link, "");
    EXPECT_EQ(s.apps[0].type, "new");
    EXPECT_EQ(s.apps[0].textEn, "E");
    EXPECT_EQ(s.apps[0].textJa, "");
    EXPECT_EQ(s.apps[0].textZh, "Z");
}

// The scheme is matched without regard to case, a host must follow the two slashes, and a space or
// line break refuses the address wherever it stands; leading blanks are not trimmed.
TEST(ServerSettingAddresses, OnlyHttpAndHttpsWithAHostAreWebAddresses) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://glimmora.example/a.png", true},
        {"http://127.0.0.1:8000/x", true},
        {"HTTPS://Example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {"https://a.example/x y", false},
        {"https://a.example/\nx", false},
        {"", false},
        {" https://a.example/", false},
    };
    for (const auto& [url, web] : cases)
        EXPECT_EQ(MVServerSettingUtil::isWebUrl(url), web) << url;
}

TEST(ServerSettingAddresses, TheDocumentsFollowTheServerAddressAndNotTheEnvironment) {
    // Only the desktop host turns GLIMMORA_SERVER_URL into an address, through the override.
    setenv("GLIMMORA_SERVER_URL", "http://127.0.0.1:7/", 1);
    EXPECT_EQ(MVServerSettingUtil::documentUrl(0), "") << "this build names no server";
    unsetenv("GLIMMORA_SERVER_URL");
    MVServerAddress::setOverride("http://127.0.0.1:9/");
    // The trailing slash is dropped, because the document paths begin with one of their own.
    EXPECT_EQ(MVServerSettingUtil::serverUrl(), "http://127.0.0.1:9");
    EXPECT_EQ(MVServerSettingUtil::documentUrl(0), "http://127.0.0.1:9/morvel/1/text/53/53/5f3a9c1e2b7d4");
    EXPECT_EQ(MVServerSettingUtil::documentUrl(1), "http://127.0.0.1:9/morvel/1/text/48/48/7c21e0a94f6b3");
    // Only kinds 0 and 1 have a document; this other kind gets an empty address.
    EXPECT_EQ(MVServerSettingUtil::documentUrl(2), "");
    MVServerAddress::setOverride("javascript:alert(1)");
    EXPECT_EQ(MVServerSettingUtil::documentUrl(0), "") << "an address that is not http(s) reaches nothing";
    // The override is process-wide, so it is cleared for the tests that run after this one.
    MVServerAddress::setOverride("");
}

}  // namespace
