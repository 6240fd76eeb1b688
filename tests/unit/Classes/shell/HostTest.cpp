// The game's host wrappers (analytics, store, browser, ads, wallpaper) against a recording host,
// a host without any method and no host at all.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/shell/Host.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/NativeManager.h"
#include "HostTestSupport.h"
#include "tests/unit/Classes/model/ModelTestSupport.h"

namespace {

// Installs a fresh recording host for each test. The fixture keeps its own shared pointer, so the
// recorded calls stay readable after a test has put another host in its place.
class HostCalls : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        host = std::make_shared<RecordingHost>();
        glimmora::setHost(host);
    }
    void TearDown() override {
        // The current host is global, so it is cleared here to keep this recorder from receiving
        // calls made by later tests.
        glimmora::setHost(nullptr);
        ModelTest::TearDown();
    }
    std::shared_ptr<RecordingHost> host;
};

TEST_F(HostCalls, WrappersPassTheirArgumentsOn) {
    MVNativeManager::initAnalytics();
    MVNativeManager::sendScreenTracking("lot");
    // The empty label and the -1 must arrive unchanged; the empty one shows as two adjacent bars
    // in the expected line.
    MVNativeManager::sendEventTracking("gold_push_buy", "33", "", -1);
    NativeManager::openBrowser("https://example.com/help");
    NativeManager::checkIapItems();
    NativeManager::makePaymentRequest("seeds.33", 33);
    // Adds no line to the expected list, which goes straight from the payment request to
    // openContact.
    NativeManager::cancellAllLocalPush();
    MVUtil::openContact();
    MVUtil::hideSplash();
    MVUtil::addNendBanner();
    MVUtil::removeNendBanner();
    EXPECT_EQ(host->calls, (std::vector<std::string>{
                               "setupGoogleAnalytics",
                               "sendScreenGoogleAnalytics|lot",
                               "sendEventTracking|gold_push_buy|33||-1",
                               "openBrowser|https://example.com/help",
                               "checkIapItems",
                               "makePaymentRequest|seeds.33",  // the seed count stays on this side
                               "openContact",
                               "hideSplash",
                               "addNendBanner",
                               "removeNendBanner",
                           }));
}

TEST_F(HostCalls, QuestionsAnswerWhatTheHostSays) {
    // Both answers are tried, so a wrapper that returned a constant would fail one of the rounds.
    for (bool answer : {true, false}) {
        host->shareAnswer = answer;
        host->videoAnswer = answer;
        EXPECT_EQ(MVUtil::canShare(2), answer);
        EXPECT_EQ(MVUtil::canShowVideoAds(), answer);
    }
    EXPECT_EQ(host->calls.front(), "canShare|2");
}

TEST_F(HostCalls, MissingMethodsAndMissingHostAnswerFalse) {
    // A host that has none of the methods (every Host default) and then no host at all.
    glimmora::setHost(std::make_shared<glimmora::Host>());
    // Round 0 runs against the plain Host; the reset at the end of the body makes round 1 run with
    // none. The calls without an expectation only have to return.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(MVUtil::canShare(0));
        EXPECT_FALSE(MVUtil::canShowVideoAds());
        MVUtil::share(0, "text", "tmp.png");
        MVNativeManager::sendStatusLog();
        NativeManager::makePaymentRequest("seeds.10", 10);
        MVUtil::downloadWP("a.png", "b.png", true);
        glimmora::setHost(nullptr);
    }
    EXPECT_EQ(glimmora::currentHost(), nullptr);
    EXPECT_FALSE(glimmora::callHost([](glimmora::Host& h) { return h.hideSplash(); }));
    // The fixture's recorder was replaced before the first call, so anything in its list would
    // mean a wrapper had held on to the old host.
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(HostCalls, StatusLogReportsProgressInOrder) {
    gm()->stageNum(57);
    gm()->partyLvUp(3);
    gm()->partyLvUp(9);
    gm()->partyLvUp(9);  // levels do not count, friends do
    // Two skills above level 0 must report 2; adding up their levels would give 4.
    gm()->skills[0].level = 1;
    gm()->skills[4].level = 3;
    MVNativeManager::sendStatusLog();
    // Read from the model because the test does not set it. Each status line carries its number
    // twice, as label and as value.
    const std::string style = std::to_string(gm()->getUnlockedPlayerVisualLv());
    EXPECT_EQ(host->calls, (std::vector<std::string>{
                               "sendEventTracking|status_open_stage|done|57|57",
                               "sendEventTracking|status_open_style|done|" + style + "|" + style,
                               "sendEventTracking|status_open_party|done|2|2",
                               "sendEventTracking|status_open_magical|done|2|2",
                           }));
}

TEST_F(HostCalls, WallpaperOverlayIsThePairsCurrentStyle) {
    // Style 3 becomes the two-digit name lot/03.png. Passing false sends a null overlay pointer,
    // which the recorder writes as "null".
    gm()->setPlayerVisualLv(3);
    MVUtil::downloadWP("lot/wallpaper/07.png", "chara/detail/12_a_00.png", true);
    MVUtil::downloadWP("lot/wallpaper/07.png", "chara/detail/12_a_00.png", false);
    EXPECT_EQ(host->calls, (std::vector<std::string>{
                               "downloadWp|lot/wallpaper/07.png|chara/detail/12_a_00.png|lot/03.png",
                               "downloadWp|lot/wallpaper/07.png|chara/detail/12_a_00.png|null",
                           }));
}

}  // namespace
