// The ad manager against recording networks and a recording host: the settings document, the
// network draw, banners, interstitial states, the AdMob path, rewarded videos and pausing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/services/MVAdConfig.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Random.h"
#include "tests/unit/Classes/services/AdTestSupport.h"
#include "tests/unit/Classes/shell/HostTestSupport.h"

namespace {

using Event = MVAdNetworks::IMobileEvent;

// Kept as std::string so that a literal followed by + and the id concatenates in the expected
// lines below.
const std::string kAMoAd = MVAdConfig::kAMoAdBannerId;
const std::string kIMobileBanner = MVAdConfig::kIMobileBannerSpotId;
const std::string kIMobileFull = MVAdConfig::kIMobileFullScreenSpotId;

// A settings document with one placement: {network, percent} pairs in order.
std::string settingsFor(int placement, const std::vector<std::pair<int, int>>& shares) {
    // Both numbers are written as quoted strings because the parser refuses bare ones.
    // settingsFor(97, {{2, 50}}) gives [{"pid": "97", "ad_data": [{"sid": "2", "per": "50"}]}].
    std::string doc = "[{\"pid\": \"" + std::to_string(placement) + "\", \"ad_data\": [";
    for (size_t i = 0; i < shares.size(); ++i) {
        doc += (i ? ", " : "") + std::string("{\"sid\": \"") + std::to_string(shares[i].first) +
               "\", \"per\": \"" + std::to_string(shares[i].second) + "\"}";
    }
    return doc + "]}]";
}

// A seed after which the manager's next draw (random % 100) is `draw`.
uint32_t seedForDraw(int draw) {
    // Tries seeds from 0 upwards until the first number drawn fits, so draw must lie in 0 to 99 or
    // the loop finds no match. The search leaves the generator one draw past that seed, which is
    // why callers must seed again with the returned value. It also relies on the manager taking a
    // single number per choice.
    for (uint32_t s = 0;; ++s) {
        engine::Random::seed(s);
        if (static_cast<int>(engine::Random::next() % 100) == draw) return s;
    }
}

// The value lives in this stack frame, so a listener may use the pointer only while the dispatch
// runs.
void dispatchStatus(const char* event, int status) {
    engine::Value value(status);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(event, &value);
}

// The recorders are new for each test, but the language, the installed networks, the host and the
// manager are process-wide, so SetUp and TearDown have to set and clear them.
class AdManager : public testing::Test {
  protected:
    // Japanese is the starting language because the nend, i-mobile and AMoAd paths run only there;
    // tests of the other path switch with japanese(false).
    void SetUp() override {
        MVUtil::setLang(eMVLanguageJapanese);
        MVAdNetworks::install(ads_);
        glimmora::setHost(host_);
    }
    void TearDown() override {
        MVAdNetworks::install(nullptr);
        glimmora::setHost(nullptr);
        // Drops the settings, interstitial states, banner handle and the note that AMoAd is
        // registered; left over, they would change which calls the next test sees.
        MVAdFunc::destroyInstance();
    }
    void japanese(bool yes) { MVUtil::setLang(yes ? eMVLanguageJapanese : eMVLanguageEnglish); }
    // Keeps the order of the host's calls but drops those unrelated to ads, so a test can compare
    // the whole list without knowing what else the host was asked.
    std::vector<std::string> hostAdCalls() const {
        std::vector<std::string> out;
        for (const auto& c : host_->calls)
            if (c.find("Nend") != std::string::npos || c.find("Admob") != std::string::npos ||
                c.find("Adstir") != std::string::npos)
                out.push_back(c);
        return out;
    }

    // Shared ownership lets a test go on reading the recorded calls after another host or network
    // set has been installed.
    std::shared_ptr<RecordingAdNetworks> ads_ = std::make_shared<RecordingAdNetworks>();
    std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
};

// --- the settings document ---

TEST_F(AdManager, ASettingsDocumentGivesItsPlacementsAndSharesInOrder) {
    ASSERT_TRUE(MVAdFunc::parseAdJson(R"([
        {"pid": "97", "ad_data": [{"sid": "2", "per": "50"}, {"sid": "16", "per": "50"}]},
        {"pid": "98", "ad_data": [{"sid": "3"}]},
        {"ad_data": []},
        {"pid": "99"}
    ])"));
    const auto& s = MVAdFunc::getInstance()->settings();
    // Entries with a missing field are kept, not skipped, so each placement stays at its index in
    // the document: the one without "pid" is s[2] with placement 0, the one without "ad_data" is
    // s[3] with no shares.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].placement, 97);
    ASSERT_EQ(s[0].shares.size(), 2u);
    EXPECT_EQ(s[0].shares[1].network, 16);
    EXPECT_EQ(s[0].shares[1].percent, 50);
    EXPECT_EQ(s[1].shares[0].network, 3);
    EXPECT_EQ(s[1].shares[0].percent, 0);  // a missing number reads as "0"
    EXPECT_EQ(s[2].placement, 0);
    EXPECT_TRUE(s[3].shares.empty());
}

TEST_F(AdManager, ADocumentThatIsNotAnAdSettingsDocumentLeavesTheEarlierSettings) {
    // A field that is present must be a decimal string in range, unlike a missing one, which is
    // accepted. The last row holds 99999999999, above the largest 32-bit int, 2147483647, and must
    // be refused rather than wrapped.
    const struct {
        const char* what;
        const char* text;
    } kCases[] = {
        {"not JSON", "[{\"pid\": \"97\""},
        {"empty", ""},
        {"an object", R"({"pid": "97", "ad_data": []})"},
        {"pid a number", R"([{"pid": 97, "ad_data": [{"sid": "3", "per": "100"}]}])"},
        {"pid not decimal", R"([{"pid": "9x", "ad_data": []}])"},
        {"per negative", R"([{"pid": "97", "ad_data": [{"sid": "3", "per": "-1"}]}])"},
        {"per above 100", R"([{"pid": "97", "ad_data": [{"sid": "3", "per": "101"}]}])"},
        {"per a number", R"([{"pid": "97", "ad_data": [{"sid": "3", "per": 50}]}])"},
        {"sid a number", R"([{"pid": "97", "ad_data": [{"sid": 3, "per": "50"}]}])"},
        {"ad_data not an array", R"([{"pid": "97", "ad_data": {"sid": "3", "per": "50"}}])"},
        {"a share not an object", R"([{"pid": "97", "ad_data": ["3"]}])"},
        {"a placement not an object", R"([["97"]])"},
        {"a number beyond int", R"([{"pid": "99999999999", "ad_data": []}])"},
    };
    // Network 16 appears in none of the bad documents, so finding it afterwards shows that nothing
    // of them was taken over, not even the part read before the error.
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{16, 100}})));
    // The cases run one after another on the same manager, so each must leave the settings intact
    // for the next.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(MVAdFunc::parseAdJson(c.text));
        const auto& s = MVAdFunc::getInstance()->settings();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].shares[0].network, 16);
    }
}

// --- the draw ---

TEST_F(AdManager, EachShareOwnsExactlyItsPercentageOfTheDraws) {
    // The shares are laid end to end over 0 to 99: network 2 owns 0 to 49, network 3 owns 50 to 79
    // and network 16 owns 80 to 99. The cases below take both ends of each range, where an
    // off-by-one would show.
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{2, 50}, {3, 30}, {16, 20}})));
    const struct {
        int draw;
        int network;
    } kCases[] = {{0, 2}, {49, 2}, {50, 3}, {79, 3}, {80, 16}, {99, 16}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.draw);
        engine::Random::seed(seedForDraw(c.draw));
        EXPECT_EQ(MVAdFunc::getSSPID(97), c.network);
    }
}

TEST_F(AdManager, DrawsNoShareCoversGiveNoNetwork) {
    // Shares adding up to 30 %: the other 70 draws show nothing; a 0 % share is never drawn.
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{2, 0}, {3, 30}})));
    // Draw 0 must pass over the 0 % share listed first and land on network 3, which owns 0 to 29.
    // Draw 30 is the first that no share covers.
    for (int draw : {0, 29, 30, 99}) {
        SCOPED_TRACE(draw);
        engine::Random::seed(seedForDraw(draw));
        EXPECT_EQ(MVAdFunc::getSSPID(97), draw < 30 ? 3 : -1);
    }
    EXPECT_EQ(MVAdFunc::getSSPID(98), -1);  // no such placement
}

// --- banners ---

TEST_F(AdManager, TheAMoAdBannerIsRegisteredOnceAndShownEachTime) {
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{16, 100}})));
    MVAdFunc::reloadAd();
    MVAdFunc::reloadAd();
    // Registration carries the id, size, two alignments, adjust mode and position; the second
    // reload finds it done and only shows. The host is told to remove nend's banner on each
    // reload, even though none was added here.
    EXPECT_EQ(ads_->calls, (std::vector<std::string>{"amoadRegisterInline|" + kAMoAd + "|0|2|3|1|0|0",
                                                     "amoadShow|" + kAMoAd, "amoadShow|" + kAMoAd}));
    EXPECT_EQ(hostAdCalls(), (std::vector<std::string>{"removeNendBanner", "removeNendBanner"}));
}

TEST_F(AdManager, ASecondIMobileBannerReusesTheShownOne) {
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{3, 100}})));
    MVAdFunc::reloadAd();
    MVAdFunc::reloadAd();
    const std::string ids = std::string(MVAdConfig::kIMobilePublisherId) + "|" + MVAdConfig::kIMobileMediaId;
    // The first reload registers the spot and keeps the handle that imobileShowInline returns. The
    // second finds that handle and only makes the banner visible again; another imobileShowInline
    // would ask for a second banner. AMoAd is hidden both times, shown before or not.
    EXPECT_EQ(ads_->calls,
              (std::vector<std::string>{"amoadHide|" + kAMoAd,
                                        "imobileRegisterInlineSpot|" + ids + "|" + kIMobileBanner,
                                        "imobileShowInline|" + kIMobileBanner + "|1|1|0",
                                        "amoadHide|" + kAMoAd, "imobileSetVisibility|7|true"}));
    EXPECT_EQ(MVAdFunc::getInstance()->imobileBannerHandle(), 7);
}

// The network can change between two reloads, so each reload has to hide what an earlier draw may
// have left on screen.
TEST_F(AdManager, SwitchingToNendHidesTheOtherBanners) {
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{3, 100}})));
    MVAdFunc::reloadAd();
    // New settings replace the shares but not the banner handle: 7 is still known, and the hiding
    // below needs it.
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{2, 100}})));
    ads_->calls.clear();
    host_->calls.clear();
    MVAdFunc::reloadAd();
    EXPECT_EQ(ads_->calls, (std::vector<std::string>{"imobileSetVisibility|7|false", "amoadHide|" + kAMoAd}));
    EXPECT_EQ(hostAdCalls(), (std::vector<std::string>{"addNendBanner"}));
}

// Covers two separate reasons for silence. The lists are never cleared here, so the checks at the
// end also catch a call made in the first half.
TEST_F(AdManager, OtherLanguagesAndEmptySettingsMakeNoBannerCall) {
    japanese(false);
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{16, 100}})));
    MVAdFunc::reloadAd();
    MVAdFunc::loadInterstitialAd();
    MVAdFunc::pauseAd();
    japanese(true);
    // An empty array is a valid document: it parses, replaces the earlier placements and leaves
    // placement 97 without a network to draw.
    ASSERT_TRUE(MVAdFunc::parseAdJson("[]"));
    MVAdFunc::reloadAd();
    EXPECT_TRUE(ads_->calls.empty());
    EXPECT_TRUE(hostAdCalls().empty());
}

TEST_F(AdManager, PausingHidesEveryJapaneseBanner) {
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(97, {{3, 100}})));
    MVAdFunc::reloadAd();
    ads_->calls.clear();
    MVAdFunc::pauseAd();
    // i-mobile is hidden through the handle of the banner shown above, while nend and AMoAd are
    // told to hide although neither was shown in this test.
    EXPECT_EQ(ads_->calls, (std::vector<std::string>{"nendPause", "nendHideBannerView",
                                                     "imobileSetVisibility|7|false", "amoadHide|" + kAMoAd}));
}

// --- interstitials ---

TEST_F(AdManager, LoadingAsksBothNetworksAndTheirAnswersSetTheStates) {
    MVAdFunc::loadInterstitialAd();
    auto* m = MVAdFunc::getInstance();
    // Networks go by their settings numbers, 2 for nend and 3 for i-mobile. The state is 0 when
    // nothing is loaded or asked for, 1 while loading and 2 when ready to show.
    EXPECT_EQ(m->interstitialState(2), 1);
    EXPECT_EQ(m->interstitialState(3), 1);
    EXPECT_EQ(ads_->count("nendCreateInterstitial|" + std::string(MVAdConfig::kNendApiKey) + "|" +
                          MVAdConfig::kNendSpotId),
              1u);
    EXPECT_EQ(ads_->count("nendSetSupportedOrientations|1|0"), 1u);
    EXPECT_EQ(ads_->count("imobileRegisterFullScreenSpot|"), 1u);
    // One observer each for Ready, Failed and Closed, the answers these tests play through
    // report().
    EXPECT_EQ(ads_->count("imobileAddObserver|"), 3u);

    MVAdFunc::loadInterstitialAd();  // both are loading: nothing is asked again
    EXPECT_EQ(ads_->count("nendCreateInterstitial|"), 1u);
    EXPECT_EQ(ads_->count("imobileRegisterFullScreenSpot|"), 1u);

    // nend answers through the event dispatcher, with status 0 for a loaded ad, whereas i-mobile
    // answers through its observers. Both must lead to state 2.
    dispatchStatus(MVEvent::kNendInterstitialLoadResult, 0);
    EXPECT_EQ(m->interstitialState(2), 2);
    ASSERT_TRUE(ads_->report(Event::Ready, kIMobileFull));
    EXPECT_EQ(m->interstitialState(3), 2);
    dispatchStatus(MVEvent::kNendInterstitialLoadResult, 9);  // not a result the manager knows
    EXPECT_EQ(m->interstitialState(2), 2);
}

// A failure sets the state to 0 at once but only queues the new request. Asking from inside the
// answer would register observers again while one is running, and a network that fails immediately
// could recurse without end.
TEST_F(AdManager, AFailedLoadIsAskedAgainOnTheNextPassNotFromInsideTheAnswer) {
    MVAdFunc::loadInterstitialAd();
    auto* m = MVAdFunc::getInstance();
    dispatchStatus(MVEvent::kNendInterstitialLoadResult, 3);
    ASSERT_TRUE(ads_->report(Event::Failed, kIMobileFull));
    EXPECT_EQ(m->interstitialState(2), 0);
    EXPECT_EQ(m->interstitialState(3), 0);
    // Still one request: the retry is waiting in the main-thread queue.
    EXPECT_EQ(ads_->count("nendCreateInterstitial|"), 1u);
    engine::MainThreadQueue::getInstance().runPending();
    // Exactly one more request per network, although both failures came before the queue ran.
    EXPECT_EQ(ads_->count("nendCreateInterstitial|"), 2u);
    EXPECT_EQ(ads_->count("imobileRegisterFullScreenSpot|"), 2u);
    EXPECT_EQ(m->interstitialState(2), 1);
    EXPECT_EQ(m->interstitialState(3), 1);
}

// Both networks are loaded first, so only the draw for placement 98 can explain why i-mobile shows
// and nend does not.
TEST_F(AdManager, TheDrawnLoadedNetworkShowsItsInterstitial) {
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(98, {{3, 100}})));
    MVAdFunc::loadInterstitialAd();
    dispatchStatus(MVEvent::kNendInterstitialLoadResult, 0);
    ASSERT_TRUE(ads_->report(Event::Ready, kIMobileFull));
    MVAdFunc::showInterstitialAd();
    EXPECT_EQ(ads_->count("imobileShowFullScreen|" + kIMobileFull), 1u);
    EXPECT_EQ(ads_->count("nendShowInterstitial"), 0u);
    // The state falls to 0 when the ad is shown, not when it closes, so the same ad cannot be
    // shown twice.
    EXPECT_EQ(MVAdFunc::getInstance()->interstitialState(3), 0);
    // Closing it loads the next one.
    ASSERT_TRUE(ads_->report(Event::Closed, kIMobileFull));
    // One registration from the first load and one from the close. Unlike the retry after a
    // failure, this one happens without running the queue.
    EXPECT_EQ(ads_->count("imobileRegisterFullScreenSpot|"), 2u);
}

TEST_F(AdManager, ADrawnNetworkThatIsNotLoadedGivesWayToOneThatIs) {
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(98, {{3, 100}})));
    MVAdFunc::loadInterstitialAd();
    MVAdFunc::showInterstitialAd();  // nothing loaded yet: nothing shows
    EXPECT_EQ(ads_->count("imobileShowFullScreen"), 0u);
    EXPECT_EQ(ads_->count("nendShowInterstitial"), 0u);

    dispatchStatus(MVEvent::kNendInterstitialLoadResult, 0);
    // The draw still gives i-mobile, which is at state 1, so the manager falls back to nend at
    // state 2.
    MVAdFunc::showInterstitialAd();
    EXPECT_EQ(ads_->count("nendShowInterstitial"), 1u);
    EXPECT_EQ(MVAdFunc::getInstance()->interstitialState(2), 0);
    // nend's show result starts its next load.
    dispatchStatus(MVEvent::kNendInterstitialShowResult, 0);
    EXPECT_EQ(ads_->count("nendCreateInterstitial|"), 2u);
}

// At the reset nend is loaded and i-mobile still loading. A plain load would not ask i-mobile
// again, so the second request to each shows that the reset discards the states first.
TEST_F(AdManager, AResetLoadsBothNetworksAfresh) {
    MVAdFunc::loadInterstitialAd();
    dispatchStatus(MVEvent::kNendInterstitialLoadResult, 0);
    MVAdFunc::resetInterstitialAd();
    EXPECT_EQ(ads_->count("nendCreateInterstitial|"), 2u);
    EXPECT_EQ(ads_->count("imobileRegisterFullScreenSpot|"), 2u);
    EXPECT_EQ(MVAdFunc::getInstance()->interstitialState(2), 1);
}

// Outside Japanese the host shows the interstitial, so nend's 100 % share for placement 98 leads
// to no network call.
TEST_F(AdManager, OtherLanguagesGetTheirInterstitialFromTheHostAndPauseUntilItCloses) {
    japanese(false);
    ASSERT_TRUE(MVAdFunc::parseAdJson(settingsFor(98, {{2, 100}})));
    MVAdFunc::showInterstitialAd();
    EXPECT_EQ(hostAdCalls(), (std::vector<std::string>{"showAdmobInterstitial"}));
    EXPECT_TRUE(ads_->calls.empty());
    // The pause lasts until the host reports the close through kCompleteShowAdI; nothing else in
    // this test lifts it.
    EXPECT_TRUE(MVGameManager::getInstance()->adPause);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kCompleteShowAdI);
    EXPECT_FALSE(MVGameManager::getInstance()->adPause);

    glimmora::setHost(std::make_shared<glimmora::Host>());  // a host without the method
    // With no ad on screen no close event will follow, so a pause left set here would never end.
    MVAdFunc::showInterstitialAd();
    EXPECT_FALSE(MVGameManager::getInstance()->adPause);
}

// --- rewarded videos ---

TEST_F(AdManager, AWatchedVideoRunsTheCompletionOnceAndResumesTheGame) {
    std::vector<bool> completions;
    // The checks inside the completion fix an order: the pause is lifted and the owed reward
    // stored before the callback runs. Collecting the results in a vector shows how often it ran
    // as well as what it was given.
    MVAdFunc::showVideoAds([&](bool watched) {
        EXPECT_FALSE(MVGameManager::getInstance()->adPause);
        EXPECT_TRUE(engine::Store::getInstance().getBool("ud_mv_ad_movie_view"));
        completions.push_back(watched);
    });
    EXPECT_EQ(hostAdCalls(), (std::vector<std::string>{"showAdstirMediation"}));
    EXPECT_TRUE(MVGameManager::getInstance()->adPause);
    EXPECT_TRUE(completions.empty());

    auto& events = engine::EventDispatcher::getInstance();
    events.dispatchCustomEvent(MVEvent::kVideoAdRewardOk);
    events.dispatchCustomEvent(MVEvent::kCompleteVideoAd);
    events.dispatchCustomEvent(MVEvent::kCompleteVideoAd);  // a host that reports twice pays once
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(MVGameManager::getInstance()->adPause);
}

TEST_F(AdManager, TheRewardStaysOwedUntilItsSeedIsCreditedAndBothAreSavedTogether) {
    MVAdFunc::showVideoAds([](bool) {});
    // No kVideoAdRewardOk comes first, and the reward is recorded as owed all the same.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kCompleteVideoAd);
    auto& store = engine::Store::getInstance();
    EXPECT_TRUE(store.getBool("ud_mv_ad_movie_view"));

    // The fixture does not reset the gold, so the test compares against the amount found here.
    const double gold = MVGameManager::getInstance()->gold;
    MVGameManager::getInstance()->addGold(1);  // the flying seed reaches the counter
    // What a kill right now would leave on disk: both written, in one transaction.
    engine::Store::destroyInstance();
    // Dropping the store instance makes this read come from what was saved. The default of true
    // means only a stored false passes; a missing key would fail.
    EXPECT_FALSE(engine::Store::getInstance().getBool("ud_mv_ad_movie_view", true));
    EXPECT_EQ(engine::Store::getInstance().getDouble("ud_mv_gold_count"), gold + 1);

    MVGameManager::getInstance()->addGold(1);  // a later credit is no reward
    EXPECT_FALSE(engine::Store::getInstance().getBool("ud_mv_ad_movie_view", true));
}

// The owed flag stands for a completion that ran, so it must stay false both when no completion
// was given and when no video could play.
TEST_F(AdManager, AVideoWithoutCompletionOrWithoutHostOwesNothing) {
    MVAdFunc::showVideoAds(nullptr);
    // There is no callback to run here, and invoking an empty std::function would throw.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kCompleteVideoAd);
    EXPECT_FALSE(engine::Store::getInstance().getBool("ud_mv_ad_movie_view", true));

    glimmora::setHost(std::make_shared<glimmora::Host>());
    bool called = false;
    MVAdFunc::showVideoAds([&](bool) { called = true; });
    EXPECT_FALSE(MVGameManager::getInstance()->adPause);  // not left paused by a video that never plays
    // The completion must have been dropped when the host could not play the video; had it been
    // kept, this stray event would pay for a video nobody saw.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kCompleteVideoAd);
    EXPECT_FALSE(called);
}

}  // namespace
