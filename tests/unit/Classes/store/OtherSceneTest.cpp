// The "Other" screen over a real harvest scene: opened from the tab menu's event, built from the
// stored promotion settings and the pictures in the writable directory, its pages turning on their
// own, its links opening only web addresses and never during a drag, and leaving it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/services/MVAdFunc.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/store/MVLotScene.h"
#include "Classes/store/MVOtherScene.h"
#include "Classes/ui/MVPopupReview.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "tests/unit/Classes/scene/SceneTestSupport.h"
#include "tests/unit/Classes/shell/HostTestSupport.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

// Drives the "Other" screen through whole frames, touches and events, and checks page views, the
// scene stack, calls recorded by the host and ad requests. A test first writes the store, the
// language and the picture files, because the screen is built from them when open() dispatches the
// tab menu's event over a fresh harvest scene. Taps go through the touch dispatcher at a node's
// centre in world space, so scrolling and page position decide what they hit. The fixture's host
// and ad listener collect results across a whole test, and tests clear them where they need to
// count from zero.
const std::string kServer = GLIMMORA_SERVER_DIR;

// The name is appended directly, so the writable path has to end with its separator.
std::string writable(const std::string& name) {
    return engine::FileUtils::getInstance().getWritablePath() + name;
}

// Copies the whole file through the stream buffer, line breaks included. A file that cannot be
// opened gives an empty string here, not an error.
std::string sampleDocument() {
    std::ifstream in(kServer + "/morvel/1/text/53/53/5f3a9c1e2b7d4");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The size test comes first because the subtraction is unsigned: with a 3-letter s and a 5-letter
// tail it would wrap round to a huge position.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A null node, a node that is no sprite and a sprite without a texture all give an empty path, so
// a missing picture shows up as a failed comparison instead of a crash.
std::string pictureOf(const engine::Node* node) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
}

// Half the content size is a point in the node's own space, and the conversion carries it through
// all parents. The result holds for the current scroll offset only, so it has to be taken again
// after the page moves.
engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(s.width / 2.f, s.height / 2.f));
}

// Shared set-up for the screen's tests. The base class supplies the director, the store and the
// harvest scene; this one adds a recording host and a list of ad requests, and starts each test in
// English with the day's draw already made.
class OtherScreen : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        Glimmora::ad_height = 100.f;
        MVUtil::setLang(eMVLanguageEnglish);
        // The fixture keeps its own reference to the host so that tests can read the recorded
        // calls after passing it on.
        host = std::make_shared<RecordingHost>();
        glimmora::setHost(host);
        // The listener captures this, so TearDown has to unregister it before the fixture is
        // destroyed.
        MVAdFunc::setRequestListener([this](const std::string& op) { ads.push_back(op); });
        // Today's draw made, and the tutorial past it: closing the screen asks for an interstitial.
        store().setString("ud_mv_tutorial_now_index", "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0");
        // The current time as the last draw makes today's draw count as done; otherwise closing
        // the screen would lead to the draw, as the last test shows with a time of 0.
        store().setString("ud_mv_lot_time", std::to_string(engine::Clock::now()));
        store().flush();
    }
    void TearDown() override {
        // The listener goes first and the host last, so the host is still installed while the base
        // class takes the scenes down.
        MVAdFunc::setRequestListener(nullptr);
        SceneTest::TearDown();
        glimmora::setHost(nullptr);
    }

    // The sample promotion settings as a download left them: the text and the nine pictures.
    static void storeSample() {
        // Has to run before open(): the page views are made from this text when the screen is
        // built.
        store().setString("UD_MV_SERVER_SETTING_JSON", sampleDocument());
        // Each pair is the server's picture name and the local name the screen looks for. Local
        // names carry the entry's index and, for banners, the language, so the second banner in
        // Chinese is banner1_zh_rTW.png.
        const std::vector<std::pair<const char*, const char*>> files = {
            {"banner_spring_en", "banner0_en"},
            {"banner_spring_ja", "banner0_ja"},
            {"banner_spring_zh", "banner0_zh_rTW"},
            {"banner_seeds_en", "banner1_en"},
            {"banner_seeds_ja", "banner1_ja"},
            {"banner_seeds_zh", "banner1_zh_rTW"},
            {"app_turnip", "app0"},
            {"app_carrot", "app1"},
            {"app_pumpkin", "app2"}};
        // Overwriting lets a test start over files left by an earlier one. This form of copy_file
        // throws when a source picture is missing, which fails the test at once.
        for (const auto& [from, to] : files)
            std::filesystem::copy_file(kServer + "/images/" + from + ".png",
                                       writable(std::string(to) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // The harvest scene, then the tab menu's request.
    MVOtherScene* open() {
        // Starts the harvest scene, sends the event and runs a frame so that the pushed scene
        // becomes the running one. The cast gives null if some other scene is on top, which is why
        // callers assert the result before using it.
        startScene();
        engine::EventDispatcher::getInstance().dispatchCustomEvent("pz_event_open_setting");
        frames(1);
        return dynamic_cast<MVOtherScene*>(director()->getRunningScene());
    }

    // Touch down and up at one point, with no move between them and no frame passing, so the
    // screen sees a plain tap and not a drag. The frame afterwards lets the tap's effects, such as
    // a pushed scene, take place.
    void tapAt(const engine::Vec2& at) {
        engine::TouchDispatcher::getInstance().touchBegan(0, at);
        engine::TouchDispatcher::getInstance().touchEnded(0, at);
        frames(1);
    }
    // The centre is worked out at the moment of the tap, so the node must already be scrolled or
    // paged into place.
    void tapNode(const engine::Node* node) { tapAt(centreOf(node)); }

    int browserCalls() const {
        return static_cast<int>(
            std::count_if(host->calls.begin(), host->calls.end(),
                          [](const std::string& c) { return c.rfind("openBrowser|", 0) == 0; }));
    }

    std::shared_ptr<RecordingHost> host;
    std::vector<std::string> ads;
};

// The second request arrives while the screen is already open and must be ignored: the stack stays
// at two, the harvest scene and one "Other" screen.
TEST_F(OtherScreen, TheTabMenusRequestPushesOneOtherScreen) {
    MVOtherScene* other = open();
    ASSERT_NE(other, nullptr);
    engine::EventDispatcher::getInstance().dispatchCustomEvent("pz_event_open_setting");
    frames(1);
    EXPECT_EQ(director()->getSceneStack().size(), 2u);
    EXPECT_NE(std::find(host->calls.begin(), host->calls.end(), "sendScreenGoogleAnalytics|other"),
              host->calls.end());
}

// With no settings text in the store the two page views are not created at all and stay null,
// unlike a document with an empty list, which gives a page view of zero pages.
TEST_F(OtherScreen, WithoutStoredSettingsOnlyTheShortcutsAndAboutAreShown) {
    MVOtherScene* other = open();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->pageviewApps, nullptr);
    EXPECT_EQ(other->pageviewBanners, nullptr);
    engine::Node* content = other->scrollView->getContainer()->getChildByName("content");
    ASSERT_NE(content, nullptr);
    // These entries do not depend on the downloaded settings, so each must be present, while the
    // header and background that belong to apps and banners must be absent.
    for (const char* name : {"draw", "settings", "rate", "about", "blog", "facebook", "twitter"})
        EXPECT_NE(content->getChildByName(name), nullptr) << name;
    EXPECT_EQ(content->getChildByName("appsHeader"), nullptr);
    EXPECT_EQ(content->getChildByName("bannerBg"), nullptr);
    other->updatePageviewApps(5.f);  // no page view: nothing happens
    other->updatePageviewBanners(5.f);
}

// One language case. The code names the test and its screenshots, and the suffix is the ending of
// the banner file names; the two differ for Chinese, "zh" against "_zh_rTW".
struct Language {
    eMVLanguage lang;
    const char* code;
    const char* suffix;
};

// Joins the fixture to the parameter, so every language runs with the same set-up and tear-down.
class OtherScreenLanguage : public OtherScreen, public testing::WithParamInterface<Language> {};

// Builds the screen from the full sample in one language and compares each page with the parsed
// settings, then looks for overflowing text at both ends of the page.
TEST_P(OtherScreenLanguage, AppsAndBannersShowTheDownloadedPicturesAndTextsOfTheLanguage) {
    storeSample();
    // Has to follow storeSample(), which has just copied this picture in.
    std::filesystem::remove(writable("app1.png"));  // a picture not downloaded yet
    MVUtil::setLang(GetParam().lang);
    // The renderer is installed before the screen opens so that its frames are really drawn and
    // can be saved as pictures.
    auto renderer = engine::createOffscreenRenderer(640, 1136);
    director()->setRenderer(renderer.get());
    MVOtherScene* other = open();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->pageviewApps, nullptr);
    ASSERT_NE(other->pageviewBanners, nullptr);
    // The expected texts come from the settings parser and not from copies in the test, so the
    // sample's wording can change without an edit here.
    const MVServerSetting setting = MVServerSettingUtil::get(0);

    ASSERT_EQ(other->pageviewApps->getPageCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const engine::Node* page = other->pageviewApps->getPage(static_cast<int>(i));
        const MVServerSetting::App& app = setting.apps[i];
        // Chinese is the last branch, taken for anything that is neither Japanese nor English.
        const std::string text = GetParam().lang == eMVLanguageJapanese  ? app.textJa
                                 : GetParam().lang == eMVLanguageEnglish ? app.textEn
                                                                         : app.textZh;
        EXPECT_EQ(dynamic_cast<const engine::Label*>(page->getChildByName("text"))->getString(), text);
        // In the sample the first app is marked new and the other two recommended, so the badge
        // picture depends on the entry and not on the language.
        EXPECT_TRUE(endsWith(pictureOf(page->getChildByName("badge")),
                             i == 0 ? "other/app_new.png" : "other/app_recommend.png"));
        // The app whose file was removed keeps its page, text and badge; only the picture node is
        // left out.
        if (i == 1) {
            EXPECT_EQ(page->getChildByName("picture"), nullptr);
        } else {
            EXPECT_EQ(pictureOf(page->getChildByName("picture")),
                      writable("app" + std::to_string(i) + ".png"));
        }
    }
    ASSERT_EQ(other->pageviewBanners->getPageCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        // A banner page is itself a button and its normal state is the picture, so the path is
        // read from that renderer. For Japanese the two are banner0_ja.png and banner1_ja.png.
        const auto* banner = dynamic_cast<const engine::Button*>(other->pageviewBanners->getPage(i));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(pictureOf(banner->getNormalRenderer()),
                  writable("banner" + std::to_string(i) + GetParam().suffix + ".png"));
    }

    // Every text fits its panel and the screen, at the top of the page and at its end.
    const engine::Rect screen(0.f, 0.f, 640.f, 1136.f);
    frames(1);
    auto found = TextFit::findOverflows(other, screen);
    EXPECT_TRUE(found.empty()) << TextFit::describe(found);
    const std::filesystem::path dir = OTHER_SHOT_DIR;
    std::error_code ignored;
    // The error code keeps this call from throwing. If the directory could not be made, the
    // screenshot's own expectation fails instead.
    std::filesystem::create_directories(dir, ignored);
    EXPECT_TRUE(
        renderer->saveScreenshot((dir / (std::string("other_top_") + GetParam().code + ".png")).string()));
    // Jumps to the page's end without animation; the frame after it draws the new position before
    // texts are measured and the second picture is saved.
    other->scrollView->setContentOffset(other->scrollView->maxContainerOffset());
    frames(1);
    found = TextFit::findOverflows(other, screen);
    EXPECT_TRUE(found.empty()) << TextFit::describe(found);
    EXPECT_TRUE(
        renderer->saveScreenshot((dir / (std::string("other_end_") + GetParam().code + ".png")).string()));
    // The director was given a plain pointer to a renderer this test owns, so it has to let go
    // before the local is destroyed.
    director()->setRenderer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, OtherScreenLanguage,
                         testing::Values(Language{eMVLanguageJapanese, "ja", "_ja"},
                                         Language{eMVLanguageEnglish, "en", "_en"},
                                         Language{eMVLanguageChinese, "zh", "_zh_rTW"}),
                         [](const testing::TestParamInfo<Language>& info) {
                             // The code becomes the last part of the test's name. GoogleTest
                             // accepts only certain characters there and needs the names to
                             // differ, which the two-letter codes satisfy.
                             return std::string(info.param.code);
                         });

// Apps turn at 2, 7 and 12 seconds and banners at 5 and 10. Each check falls about 0.2 s away from
// a turn, so the rounding of frame times cannot tip it. With three apps the index runs 0, 1, 2, 0;
// with two banners it runs 0, 1, 0.
TEST_F(OtherScreen, PagesTurnEveryFiveSecondsAndWrapToTheFirst) {
    storeSample();
    MVOtherScene* other = open();
    ASSERT_NE(other, nullptr);
    engine::PageView* apps = other->pageviewApps;
    engine::PageView* banners = other->pageviewBanners;
    seconds(1.8f);
    EXPECT_EQ(apps->getCurrentPageIndex(), 0);
    seconds(0.4f);  // 2 s after building, the apps turn first
    EXPECT_EQ(apps->getCurrentPageIndex(), 1);
    EXPECT_EQ(banners->getCurrentPageIndex(), 0);
    seconds(3.f);  // 5.2 s
    EXPECT_EQ(banners->getCurrentPageIndex(), 1);
    seconds(2.f);  // 7.2 s
    EXPECT_EQ(apps->getCurrentPageIndex(), 2);
    seconds(5.f);  // 12.2 s: both past their last page
    EXPECT_EQ(apps->getCurrentPageIndex(), 0);
    EXPECT_EQ(banners->getCurrentPageIndex(), 0);
}

// With one page the next index wraps straight back to 0. The document has no apps, so their page
// view exists with zero pages and its timer must cope with having nothing to turn to.
TEST_F(OtherScreen, ASingleBannerStaysOnItsPage) {
    store().setString("UD_MV_SERVER_SETTING_JSON", "{\"banners\":[{\"link\":\"https://a.example/\"}]}");
    MVOtherScene* other = open();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->pageviewBanners->getPageCount(), 1u);
    EXPECT_EQ(other->pageviewApps->getPageCount(), 0u);
    // Long enough for the banner turns at 5 and 10 seconds and the app turns at 2 and 7; the
    // direct calls below then ask for one more of each.
    seconds(11.f);
    other->updatePageviewBanners(0.f);
    other->updatePageviewApps(0.f);
    EXPECT_EQ(other->pageviewBanners->getCurrentPageIndex(), 0);
}

TEST_F(OtherScreen, AHugeDocumentGivesOnlyThePagesThatFit) {
    // Hundreds of entries and a description of a hundred thousand letters: the screen builds the
    // kept entries and as much text as its box can show.
    std::string doc = "{\"banners\":[";
    // The comma goes before every entry but the first, which keeps the list valid JSON.
    for (int i = 0; i < 200; ++i)
        doc += std::string(i ? "," : "") + "{\"link\":\"https://a.example/\"}";
    // Each kana takes three bytes in UTF-8, so this is 300 characters in 900 bytes. A cut at an
    // arbitrary byte would split a character.
    std::string kana;
    for (int i = 0; i < 300; ++i)
        kana += "か";
    doc += "],\"apps\":[{\"texts\":{\"en\":\"" + std::string(100000, 'w') + "\"}},{\"texts\":{\"en\":\"" +
           kana + "\"}}";
    // Starts at 2 because the two long texts are already entries 0 and 1, giving 2000 apps in all.
    for (int i = 2; i < 2000; ++i)
        doc += ",{\"type\":\"new\",\"texts\":{\"en\":\"Turnip Dash\"}}";
    doc += "]}";
    store().setString("UD_MV_SERVER_SETTING_JSON", doc);
    MVOtherScene* other = open();
    ASSERT_NE(other, nullptr);
    // The page counts must equal the parser's limits, so surplus entries are dropped before any
    // page is built for them.
    EXPECT_EQ(other->pageviewBanners->getPageCount(), MVServerSettingUtil::kMaxBanners);
    EXPECT_EQ(other->pageviewApps->getPageCount(), MVServerSettingUtil::kMaxApps);
    // A kana is as wide as two letters.
    const std::string shown[] = {std::string(MVOtherScene::kMaxAppTextWidth, 'w') + "…",
                                 kana.substr(0, MVOtherScene::kMaxAppTextWidth / 2 * 3) + "…", "Turnip Dash"};
    // The limit counts width, not bytes. If it were 40, the first text would keep 40 letters and
    // the second 20 kana, which are 60 bytes, each followed by an ellipsis. The third is short and
    // stays whole.
    for (int i = 0; i < 3; ++i) {
        auto* text = dynamic_cast<engine::Label*>(other->pageviewApps->getPage(i)->getChildByName("text"));
        ASSERT_NE(text, nullptr);
        // Compared inside EXPECT_TRUE so that a failure prints the length in bytes and not a text
        // that may be a hundred thousand letters long.
        EXPECT_TRUE(text->getString() == shown[i]) << i << ": " << text->getString().size() << " bytes";
    }
}

// Each link is tapped on its own page, and the number of browser calls shows whether it was let
// through: it must rise for https and http and stay put for the other schemes.
TEST_F(OtherScreen, OnlyWebLinksReachTheBrowserAndNeverDuringADrag) {
    store().setString("UD_MV_SERVER_SETTING_JSON",
                      "{\"banners\":[{\"link\":\"https://glimmora.example/spring\"},"
                      "{\"link\":\"javascript:alert(1)\"},{\"link\":\"file:///etc/passwd\"}],"
                      "\"apps\":[{\"link\":\"intent://x\"},{\"link\":\"http://glimmora.example/app\"}]}");
    MVOtherScene* other = open();
    ASSERT_NE(other, nullptr);
    // The page's end, where the banners are.
    other->scrollView->setContentOffset(other->scrollView->maxContainerOffset());
    frames(1);
    // Forgets what the host recorded while the scenes were opening, so that the counts below start
    // at zero.
    host->calls.clear();
    engine::PageView* banners = other->pageviewBanners;
    // The centre of the page view lies on its current page, so this taps the first banner.
    tapNode(banners);
    ASSERT_EQ(browserCalls(), 1);
    EXPECT_EQ(host->calls.back(), "openBrowser|https://glimmora.example/spring");
    // Pages 1 and 2 hold the javascript: and file: links. The frame between the page change and
    // the tap lets the new page settle under the tapped point.
    for (int page : {1, 2}) {
        banners->setCurrentPageIndex(page);
        frames(1);
        tapNode(banners);
    }
    other->pageviewApps->setCurrentPageIndex(0);
    frames(1);
    tapNode(other->pageviewApps);
    EXPECT_EQ(browserCalls(), 1) << "javascript:, file: and intent: links never reach the browser";
    // The second app has a plain http: link, which is accepted just as https: is.
    other->pageviewApps->setCurrentPageIndex(1);
    frames(1);
    tapNode(other->pageviewApps);
    EXPECT_EQ(browserCalls(), 2);

    // A drag that starts and ends on the blog button scrolls the page and opens nothing.
    engine::Node* blog = other->scrollView->getContainer()->getChildByName("content")->getChildByName("blog");
    const engine::Vec2 at = centreOf(blog);
    // The finger returns to its starting point, so start and end alone look like a tap. Only the
    // moves of 40 and 60 units in between mark it as a drag.
    auto& touches = engine::TouchDispatcher::getInstance();
    touches.touchBegan(0, at);
    touches.touchMoved(0, at + engine::Vec2(0.f, 40.f));
    touches.touchMoved(0, at + engine::Vec2(0.f, 60.f));
    touches.touchMoved(0, at);
    touches.touchEnded(0, at);
    frames(1);
    EXPECT_EQ(browserCalls(), 2);
    // Without this wait the tap could land while the page still moves, and such taps are ignored.
    seconds(2.f);  // the page comes to rest
    tapNode(blog);
    EXPECT_EQ(browserCalls(), 3) << "a plain tap opens the blog";
}

// The same button is tapped twice, once during a scroll and once at rest, so the two outcomes
// differ only by the page's movement.
TEST_F(OtherScreen, ShortcutsOpenTheDrawAndTheReviewButNotWhileThePageStillMoves) {
    MVOtherScene* other = open();
    ASSERT_NE(other, nullptr);
    engine::Node* content = other->scrollView->getContainer()->getChildByName("content");
    // A fling leaves the page gliding: a tap on the draw then does nothing.
    other->scrollView->setContentOffsetInDuration(other->scrollView->maxContainerOffset(), 1.f);
    frames(1);
    // If the page had already stopped, the next expectation would prove nothing, so the movement
    // is asserted first.
    ASSERT_TRUE(other->scrollView->isScrolling());
    tapNode(content->getChildByName("draw"));
    EXPECT_FALSE(MVLotScene::isRunning());
    // Longer than the one-second scroll, so the page is at rest before it is put back at its
    // start, where the shortcuts are.
    seconds(1.5f);
    other->scrollView->setContentOffset(other->scrollView->minContainerOffset());
    frames(1);

    tapNode(content->getChildByName("rate"));
    MVPopupReview* review = nullptr;
    // The popup is looked for among the screen's direct children, as it has to open over this
    // screen and not over the harvest scene beneath.
    for (engine::Node* child : other->getChildren())
        if (auto* found = dynamic_cast<MVPopupReview*>(child)) review = found;
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->getParent(), other);
    // Takes the popup away so that the next tap reaches the draw button.
    review->removeFromParent();
    frames(1);

    tapNode(content->getChildByName("draw"));
    EXPECT_TRUE(MVLotScene::isRunning());
    // Three scenes: the harvest, the "Other" screen and the draw on top of it.
    EXPECT_EQ(director()->getSceneStack().size(), 3u);
}

// Closing has two outcomes. With the draw made today the harvest returns and one interstitial is
// requested; with the draw due, the draw opens over the harvest and no interstitial is requested.
TEST_F(OtherScreen, ClosingReturnsToTheHarvestWithAnInterstitialOrTheDueDraw) {
    for (bool drawDue : {false, true}) {
        SCOPED_TRACE(drawDue ? "draw due" : "draw made today");
        if (drawDue) {
            // The second round needs a fresh start: the first round's scenes and singletons are
            // dropped before the store changes, so that open() builds everything from the new
            // value.
            director()->reset();
            dropSingletons();
            // Time 0 lies in 1970, so the last draw was on an earlier day and today's is due.
            store().setString("ud_mv_lot_time", "0");
            store().flush();
        }
        // Drops the first round's request, which would otherwise be counted again in the second.
        ads.clear();
        MVOtherScene* other = open();
        ASSERT_NE(other, nullptr);
        tapNode(other->getChildByName("navibar")->getChildByName("close"));
        EXPECT_EQ(MVLotScene::isRunning(), drawDue);
        EXPECT_EQ(std::count(ads.begin(), ads.end(), "showInterstitialAd"), drawDue ? 0 : 1);
        // The bottom scene must be the very harvest scene this round started, not a new one.
        EXPECT_EQ(director()->getSceneStack()[0].get(), scene);
        // The "Other" screen has left the stack in both cases: the harvest alone makes 1, the
        // harvest with the draw on top makes 2.
        EXPECT_EQ(director()->getSceneStack().size(), drawDue ? 2u : 1u);
    }
}

}  // namespace
