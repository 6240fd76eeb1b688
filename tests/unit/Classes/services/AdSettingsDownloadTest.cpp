// The ad-settings download against a loopback server: a good document, every way a download can
// go wrong, and the launch sequence around it (not held up by a slow server, the banner of the
// downloaded shares, an interrupted video reward).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "Classes/boot/MVNativeBridge.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/services/MVServerAddress.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/MessageBox.h"
#include "tests/unit/Classes/services/AdSettingsServer.h"
#include "tests/unit/Classes/services/AdTestSupport.h"
#include "tests/unit/Classes/shell/HostTestSupport.h"

namespace {

// Runs frames (with a game) or the main-thread queue (without) until `done`, for at most 15 s.
template <class Done>
bool pumpUntil(Done done) {
    // A steady clock is used so that a change of the system time can neither cut the wait short
    // nor stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The answer to a download is handed over on the main thread. Without a running game no
        // frame would do that, so the queue is run directly.
        if (glimmora::runtimeStarted())
            glimmora::stepFrame();
        else
            engine::MainThreadQueue::getInstance().runPending();
        // Leaves the server's and the client's threads some time between two checks.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Fixture with a loopback server, recording ad networks and a recording host. It counts the
// announcements of loaded settings and collects log lines of level Warn and above, so that a test
// can tell both that a download has ended and whether it was complained about.
class AdSettingsDownload : public testing::Test {
  protected:
    void SetUp() override {
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            // Lines may be logged from another thread, so `problems_` is only touched under this
            // lock, here and in problemCount().
            std::lock_guard<std::mutex> lock(logMutex_);
            if (level >= engine::LogLevel::Warn) problems_.push_back(line);
        });
        MVAdNetworks::install(ads_);
        glimmora::setHost(host_);
        engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kLoadAdSettings, [this](engine::EventCustom*) { ++announced_; });
    }
    void TearDown() override {
        // The game and the HTTP client are stopped first, while the recording objects they may
        // still call are in place. The log sink points to this fixture and is taken off last.
        glimmora::stopRuntime();
        auto& http = engine::HttpClient::getInstance();
        http.shutdown();
        // The client is shared by the whole test program, so a timeout shortened by one test must
        // not reach the next.
        http.setTotalTimeout(engine::HttpClient::kDefaultTotalTimeout);
        MVServerAddress::setOverride("");
        MVAdNetworks::install(nullptr);
        glimmora::setHost(nullptr);
        MVAdFunc::destroyInstance();
        engine::setLogSink(nullptr);
    }
    size_t problemCount() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return problems_.size();
    }
    // True means only that the end of the download was announced, not that its settings were
    // usable; the caller checks those. The shape becomes part of the server's address and chooses
    // the answer.
    bool fetch(const std::string& shape) {
        MVServerAddress::setOverride(server_.base(shape));
        // Remembered before the request starts, so that only a new announcement ends the wait.
        const int before = announced_;
        MVAdFunc::getAdSettingData();
        return pumpUntil([&] { return announced_ > before; });
    }

    AdSettingsServer server_;
    std::shared_ptr<RecordingAdNetworks> ads_ = std::make_shared<RecordingAdNetworks>();
    std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
    int announced_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> problems_;
};

TEST_F(AdSettingsDownload, AGoodDocumentReplacesTheSettingsIsKeptAndIsAnnounced) {
    ASSERT_TRUE(fetch("ok"));
    EXPECT_EQ(announced_, 1);
    const auto& s = MVAdFunc::getInstance()->settings();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].placement, 97);
    EXPECT_EQ(s[0].shares[0].network, 3);
    // The text is kept exactly as it was received.
    EXPECT_EQ(engine::Store::getInstance().getString("ad_saved_ad_settings"), server_.okBody);
    EXPECT_EQ(problemCount(), 0u);
}

TEST_F(AdSettingsDownload, TheProjectsSampleDocumentIsAGoodOne) {
    ASSERT_TRUE(fetch("sample"));
    const auto& s = MVAdFunc::getInstance()->settings();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].placement, 97);
    EXPECT_EQ(s[0].shares.size(), 3u);
    EXPECT_EQ(s[1].placement, 98);
}

TEST_F(AdSettingsDownload, AFailedOrUnusableDownloadKeepsTheEarlierSettingsAndIsLogged) {
    engine::HttpClient::getInstance().setTotalTimeout(1.0);  // the stall ends well before the server's
    const char* kShapes[] = {"missing",   "broken",      "stall",    "half",       "notjson",
                             "pidnumber", "pernegative", "perabove", "adnotarray", "huge"};
    // Network 16 marks the earlier settings; the good document carries network 3, so the two
    // cannot be confused.
    const std::string earlier = R"([{"pid": "97", "ad_data": [{"sid": "16", "per": "100"}]}])";
    for (const char* shape : kShapes) {
        SCOPED_TRACE(shape);
        // Settings and saved text are put back for every shape, so damage done by one bad download
        // cannot hide in the next round.
        ASSERT_TRUE(MVAdFunc::parseAdJson(earlier));
        engine::Store::getInstance().setString("ad_saved_ad_settings", earlier);
        const size_t problemsBefore = problemCount();
        const int announcedBefore = announced_;
        ASSERT_TRUE(fetch(shape));
        EXPECT_EQ(announced_, announcedBefore + 1);  // start-up hears of it in every case
        const auto& s = MVAdFunc::getInstance()->settings();
        ASSERT_EQ(s.size(), 1u);
        ASSERT_EQ(s[0].shares.size(), 1u);
        EXPECT_EQ(s[0].shares[0].network, 16);
        EXPECT_EQ(engine::Store::getInstance().getString("ad_saved_ad_settings"), earlier);
        // The count is compared with the one taken before, as the problems of all shapes gather in
        // the same list.
        EXPECT_GT(problemCount(), problemsBefore);
    }
}

TEST_F(AdSettingsDownload, OnlyWebAddressesServeTheSettings) {
    const struct {
        const char* url;
        bool web;
    } kCases[] = {
        {"https://settings.example/glimmora", true},
        {"HTTP://127.0.0.1:8080", true},
        {"file:///etc", false},
        {"ftp://host/x", false},
        {"https://", false},
        {"https:///path", false},
        {"https://host/a b", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(MVServerAddress::isWebAddress(c.url), c.web);
        MVServerAddress::setOverride(c.url);
        // Setting an address that is no web address leaves the base empty, so no request can be
        // built on it.
        EXPECT_EQ(MVServerAddress::base().empty(), !c.web);
    }
    // Both slashes at the end are dropped before the document's name is joined on with a single
    // one.
    MVServerAddress::setOverride("http://127.0.0.1:1/root//");
    EXPECT_EQ(MVServerAddress::documentUrl("daruravar_a_ad1.0.0.json"),
              "http://127.0.0.1:1/root/daruravar_a_ad1.0.0.json");
}

// --- around the launch ---

class AdLaunch : public AdSettingsDownload {
  protected:
    // Language 0 is Japanese and 1 English. The server address has to be set before this call,
    // since the launch itself asks for the settings.
    void start(int lang) {
        glimmora::RuntimeOptions options;
        // Each start uses the same data directory, so a second start in one test finds what the
        // first one saved.
        options.dataDir = engine::dataDirectory();
        options.noRender = true;
        options.lang = lang;
        ASSERT_TRUE(glimmora::startRuntime(options, host_));
    }
    // The launch listens for the settings and takes its listener off once they are announced. A
    // count of 0 therefore means that the launch has gone on to the ads.
    static size_t settingsListeners() {
        return engine::EventDispatcher::getInstance().listenerCount(MVEvent::kLoadAdSettings);
    }
};

TEST_F(AdLaunch, ASlowServerDoesNotHoldUpTheLaunch) {
    MVServerAddress::setOverride(server_.base("stall"));
    start(0);
    const size_t waiting = settingsListeners();
    ASSERT_GE(waiting, 1u);
    ASSERT_NE(dynamic_cast<MVGameScene*>(engine::Director::getInstance().getRunningScene()), nullptr);
    for (int i = 0; i < 30; ++i)
        glimmora::stepFrame();
    // Exactly the 30 frames stepped here: the start ran none of its own and no frame was lost to
    // waiting.
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), 30u);
    EXPECT_EQ(settingsListeners(), waiting);  // still waiting, while the game plays on
    EXPECT_EQ(announced_, 0);
    EXPECT_EQ(ads_->count("imobileShowInline"), 0u);

    // Lets the stalled answer end, after which the launch goes on and shows its banner once.
    server_.release();
    ASSERT_TRUE(pumpUntil([] { return settingsListeners() == 0; }));
    EXPECT_EQ(ads_->count("imobileShowInline"), 1u);
}

TEST_F(AdLaunch, JapaneseShowsTheBannerOfTheDownloadedSharesAndLoadsTheInterstitials) {
    MVServerAddress::setOverride(server_.base("ok"));  // i-mobile, 100 %
    start(0);
    ASSERT_TRUE(pumpUntil([] { return settingsListeners() == 0; }));
    EXPECT_EQ(ads_->count("imobileRegisterInlineSpot|"), 1u);
    EXPECT_EQ(ads_->count("imobileShowInline|"), 1u);
    EXPECT_EQ(ads_->count("nendCreateInterstitial|"), 1u);
    EXPECT_EQ(ads_->count("imobileRegisterFullScreenSpot|"), 1u);

    // Back from the background: the settings again, the same banner made visible, fresh loads.
    glimmora::enterBackground();
    glimmora::enterForeground();
    ASSERT_TRUE(pumpUntil([] { return settingsListeners() == 0; }));
    // The banner made at the launch is reused: the count of shown banners stays at 1 and only its
    // visibility is switched, while the interstitial is created a second time.
    EXPECT_EQ(ads_->count("imobileShowInline|"), 1u);
    EXPECT_EQ(ads_->count("imobileSetVisibility|7|true"), 1u);
    EXPECT_EQ(ads_->count("nendCreateInterstitial|"), 2u);
}

TEST_F(AdLaunch, EnglishMakesNoBannerCallAndSendsInterstitialsToTheHost) {
    MVServerAddress::setOverride(server_.base("sample"));
    start(1);
    ASSERT_TRUE(pumpUntil([] { return settingsListeners() == 0; }));
    MVAdFunc::showInterstitialAd();
    // No ad network is touched in English, although the downloaded settings hold shares; the
    // request reaches the host instead.
    EXPECT_TRUE(ads_->calls.empty());
    EXPECT_EQ(std::count(host_->calls.begin(), host_->calls.end(), "showAdmobInterstitial"), 1);
    EXPECT_EQ(std::count_if(host_->calls.begin(), host_->calls.end(),
                            [](const std::string& c) { return c.find("NendBanner") != std::string::npos; }),
              0);
}

TEST_F(AdLaunch, AVideoRewardCutShortByAKillIsPaidOnceAtTheNextLaunch) {
    start(1);
    glimmora::stepFrame();
    bool dialogShown = false;
    // The popup's completion opens its dialog; the player never presses its button.
    MVAdFunc::showVideoAds([&](bool) { dialogShown = true; });
    // Stands for the platform's report that the video has ended. The callback runs in the frame
    // that follows.
    glimmora::bridge::callCustomEvent(MVEvent::kCompleteVideoAd);
    glimmora::stepFrame();
    ASSERT_TRUE(dialogShown);
    // The callback paid nothing, so this is the amount without the reward.
    const double gold = MVGameManager::getInstance()->gold;

    glimmora::stopRuntime();  // killed: nothing more is flushed
    // Shown messages are recorded across launches, so the list is emptied to make the one counted
    // below belong to the new launch.
    engine::MessageBox::clearShown();
    start(1);
    // The launch finds the reward still owed, adds the 1 gold and tells the player in a message.
    EXPECT_EQ(MVGameManager::getInstance()->gold, gold + 1);
    ASSERT_EQ(engine::MessageBox::getShown().size(), 1u);
    EXPECT_EQ(engine::MessageBox::getShown()[0].message, MVLang::lang(148));

    // A third launch shows that the debt was struck off together with the payment: the gold stays
    // at one more and no message appears.
    glimmora::stopRuntime();
    engine::MessageBox::clearShown();
    start(1);
    EXPECT_EQ(MVGameManager::getInstance()->gold, gold + 1);
    EXPECT_TRUE(engine::MessageBox::getShown().empty());
}

TEST_F(AdLaunch, AVideoRewardPaidBeforeAKillIsNotPaidAgain) {
    start(1);
    glimmora::stepFrame();
    // Here the callback pays the reward itself, so nothing is owed when the game stops.
    MVAdFunc::showVideoAds([](bool) { MVGameManager::getInstance()->addGold(1); });
    glimmora::bridge::callCustomEvent(MVEvent::kCompleteVideoAd);
    glimmora::stepFrame();
    // Already includes the reward. The next launch has to show the same amount, which also proves
    // that the paid gold was saved before the stop.
    const double gold = MVGameManager::getInstance()->gold;
    glimmora::stopRuntime();
    engine::MessageBox::clearShown();
    start(1);
    EXPECT_EQ(MVGameManager::getInstance()->gold, gold);
    EXPECT_TRUE(engine::MessageBox::getShown().empty());
}

}  // namespace
