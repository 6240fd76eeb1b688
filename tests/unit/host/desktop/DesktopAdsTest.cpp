// The desktop's simulated ads in a running game: the banner of the downloaded shares in the strip,
// interstitial panels closed by their button, the stand-in video, and failures a setting injects.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Classes/boot/GameRuntime.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/services/MVAdNetworks.h"
#include "Classes/services/MVServerAddress.h"
#include "Classes/shell/MVEventNames.h"
#include "engine/base/DataDir.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "host/desktop/DesktopAdScreen.h"
#include "host/desktop/DesktopHost.h"
#include "tests/support/NodeSearch.h"
#include "tests/unit/Classes/services/AdSettingsServer.h"

namespace {

// Searches the running scene anew on each call, so null means that no node of that name is there
// now. Look a node up again after a step that may remove it, instead of keeping the old pointer.
engine::Node* onScreen(const std::string& name) {
    return testsupport::findNamed(engine::Director::getInstance().getRunningScene(), name);
}

void frames(int n) {
    for (int i = 0; i < n; ++i)
        glimmora::stepFrame();
}

// Press and release share one touch id and one point, and both go out before the next frame.
// Callers step a frame or two afterwards, before they check what the tap did.
void tap(float x, float y) {
    for (auto type : {engine::InputEvent::Type::TouchBegan, engine::InputEvent::Type::TouchEnded}) {
        engine::InputEvent e;
        e.type = type;
        e.touchId = 0;
        e.designPoint = engine::Vec2(x, y);
        engine::Director::getInstance().dispatchInputEvent(e);
    }
}

class DesktopAds : public testing::Test {
  protected:
    void TearDown() override {
        // The runtime stops first, while the HTTP client and the ad networks are still there for
        // it. The server is a fixture member and is destroyed only after this method returns, so
        // it outlives the client's shutdown. The address override and the installed networks are
        // static state that would otherwise carry over into the next test.
        glimmora::stopRuntime();
        engine::HttpClient::getInstance().shutdown();
        MVServerAddress::setOverride("");
        MVAdNetworks::install(nullptr);
    }
    // Starts the game with a desktop host whose settings come from the server in `shape`.
    void start(int lang, const std::string& shape, glimmora::DesktopHostOptions options = {}) {
        // The data folder and server address are overwritten whatever the caller passed; the other
        // options are the test's own. The host's services go in before the runtime starts, so the
        // game finds them from its first request on.
        options.dataDir = engine::dataDirectory();
        options.serverUrl = server_.base(shape);
        host_ = std::make_shared<glimmora::DesktopHost>(options);
        host_->installServices();
        glimmora::RuntimeOptions runtime;
        runtime.dataDir = engine::dataDirectory();
        runtime.noRender = true;
        runtime.lang = lang;
        ASSERT_TRUE(glimmora::startRuntime(runtime, host_));
        waitForSettings();
    }
    static void waitForSettings() {
        // The game's listener for the settings event going away is the sign that the answer was
        // handled. Frames are stepped so that the main thread can take the answer in, and the
        // short sleep gives the server real time to reply. The number of frames spent here varies,
        // so tests count their own frames from the return of this function.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (engine::EventDispatcher::getInstance().listenerCount(MVEvent::kLoadAdSettings) > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the settings never arrived";
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    AdSettingsServer server_;
    std::shared_ptr<glimmora::DesktopHost> host_;
};

TEST_F(DesktopAds, TheDrawnNetworksBannerShowsInTheStripAndLeavesWithTheApp) {
    // Has to be set before start, which already waits for the server's answer. A single entry with
    // a share of 100 leaves the draw one possible outcome, so the test needs no fixed random seed.
    server_.okBody = R"([{"pid": "97", "ad_data": [{"sid": "3", "per": "100"}]}])";
    start(0, "ok");
    engine::Node* banner = onScreen("ad_banner_i-mobile");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->getPositionY(), 0.f);
    EXPECT_EQ(banner->getContentSize().height, 100.f);
    auto* text = dynamic_cast<engine::Label*>(testsupport::findNamed(banner, "ad_banner_text"));
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->getString().find("i-mobile"), std::string::npos);
    EXPECT_EQ(onScreen("ad_banner_nend"), nullptr);

    glimmora::enterBackground();
    EXPECT_FALSE(banner->isVisible());
    glimmora::enterForeground();
    // Coming back to the foreground asks for the settings again, so the banner is looked up by
    // name afterwards rather than through the earlier pointer.
    waitForSettings();
    EXPECT_TRUE(onScreen("ad_banner_i-mobile")->isVisible());
}

TEST_F(DesktopAds, EnglishShowsNoBanner) {
    // The server does offer a full share, so a missing overlay is not the result of an empty
    // answer. The sixty frames give a late banner time to appear.
    server_.okBody = R"([{"pid": "97", "ad_data": [{"sid": "2", "per": "100"}]}])";
    start(1, "ok");
    frames(60);
    EXPECT_EQ(onScreen("ad_overlay"), nullptr);
}

TEST_F(DesktopAds, ALoadedInterstitialShowsAPanelWhoseCloseButtonReportsClosed) {
    server_.okBody = R"([{"pid": "98", "ad_data": [{"sid": "3", "per": "100"}]}])";
    glimmora::DesktopHostOptions options;
    options.adPanelsWait = true;
    start(0, "ok", options);
    auto* ads = MVAdFunc::getInstance();
    // The states seen in this test run 1 while loading, 2 when ready, 0 once shown, and 1 again
    // after the close.
    EXPECT_EQ(ads->interstitialState(3), 1);  // loads take a moment
    frames(40);
    ASSERT_EQ(ads->interstitialState(3), 2);

    MVAdFunc::showInterstitialAd();
    frames(1);
    engine::Node* panel = onScreen("ad_interstitial");
    ASSERT_NE(panel, nullptr);
    auto* text = dynamic_cast<engine::Label*>(testsupport::findNamed(panel, "ad_interstitial_text"));
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->getString().find("i-mobile"), std::string::npos);
    EXPECT_EQ(ads->interstitialState(3), 0);

    tap(320, 600);  // the panel keeps the game from the tap
    frames(1);
    EXPECT_TRUE(host_->adScreen()->interstitialShown());
    tap(580, 950);  // its close button
    frames(1);
    EXPECT_FALSE(host_->adScreen()->interstitialShown());
    EXPECT_EQ(onScreen("ad_interstitial"), nullptr);
    EXPECT_EQ(ads->interstitialState(3), 1);  // the close starts the next load
}

TEST_F(DesktopAds, AnInjectedFailureKeepsANetworkFromLoadingOrShowing) {
    server_.okBody = R"([{"pid": "97", "ad_data": [{"sid": "16", "per": "100"}]}])";
    glimmora::DesktopHostOptions options;
    options.adFailures = {"nend", "amoad"};
    start(0, "ok", options);
    frames(600);  // ten seconds of loads failing and being asked again
    auto* ads = MVAdFunc::getInstance();
    // A failing network may be between two attempts, so only the ready state is ruled out. Network
    // 3, which has no injected failure, must still become ready.
    EXPECT_NE(ads->interstitialState(2), 2);
    EXPECT_EQ(ads->interstitialState(3), 2);
    engine::Node* banner = onScreen("ad_banner_AMoAd");
    EXPECT_TRUE(banner == nullptr || !banner->isVisible());
}

TEST_F(DesktopAds, TheAdMobPanelPausesTheGameUntilItIsClosed) {
    glimmora::DesktopHostOptions options;
    options.adPanelsWait = true;
    start(1, "missing", options);
    MVAdFunc::showInterstitialAd();
    frames(1);
    ASSERT_NE(onScreen("ad_interstitial"), nullptr);
    EXPECT_TRUE(MVGameManager::getInstance()->adPause);
    tap(580, 950);
    frames(2);
    EXPECT_FALSE(MVGameManager::getInstance()->adPause);
}

TEST_F(DesktopAds, TheStandInVideoCountsDownAndThenCompletesAsTheHostDoes) {
    glimmora::DesktopHostOptions options;
    options.interactive = true;
    options.videoAdsReady = true;
    start(1, "missing", options);
    bool watched = false;
    MVAdFunc::showVideoAds([&](bool ok) { watched = ok; });
    frames(1);
    auto* countdown = dynamic_cast<engine::Label*>(onScreen("ad_video_countdown"));
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->getString(), "3");
    // With the frame before it this makes 91 frames, about 1.5 s at 60 a second. Of the 3 seconds
    // 1.5 remain, shown rounded up as 2. The next 95 frames reach 186, about 3.1 s, just past the
    // end.
    frames(90);
    EXPECT_EQ(countdown->getString(), "2");
    EXPECT_FALSE(watched);
    EXPECT_TRUE(MVGameManager::getInstance()->adPause);
    frames(95);
    EXPECT_TRUE(watched);
    EXPECT_FALSE(MVGameManager::getInstance()->adPause);
    EXPECT_EQ(onScreen("ad_video"), nullptr);
}

TEST(DesktopAdOptions, TheEnvironmentNamesTheFailuresAndTheServer) {
    setenv("GLIMMORA_AD_FAIL", "nend,,imobile", 1);
    setenv("GLIMMORA_AD_CLOSE", "tap", 1);
    setenv("GLIMMORA_SERVER_URL", "http://127.0.0.1:8000", 1);
    const auto options = glimmora::DesktopHostOptions::fromEnvironment();
    // The variables belong to the whole process, so they are removed as soon as the options are
    // read and before anything is checked. The empty item between the two commas must not become a
    // failure name.
    unsetenv("GLIMMORA_AD_FAIL");
    unsetenv("GLIMMORA_AD_CLOSE");
    unsetenv("GLIMMORA_SERVER_URL");
    EXPECT_EQ(options.adFailures, (std::set<std::string>{"nend", "imobile"}));
    EXPECT_TRUE(options.adPanelsWait);
    EXPECT_EQ(options.serverUrl, "http://127.0.0.1:8000");
}

}  // namespace
