// The free-seed popup and the magic cat's offer: the daily share, the three-hour video and the one
// seed each pays.
#include <chrono>
#include <thread>

#include "Classes/store/MVPopupReward.h"
#include "Classes/store/MVPopupWitchAd.h"
#include "Classes/ui/MVPopupDialog.h"
#include "Classes/ui/MVShowGold.h"
#include "engine/time/Clock.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"

namespace {

// 2026-03-10 12:04:00 UTC.
constexpr int64_t kNoon = 1773144240;

// Fixture for the two popups that pay one seed. It pins the clock to a fixed UTC time so that
// waits and day changes can be tested by moving the clock, and it collects the payout events. A
// test plays the host's part: it sets the host's answers before opening a popup, then dispatches
// the events a real host would send, and the seed arrives once the thank-you dialog is answered.
class PopupReward : public PopupTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, and the clock is fixed after it, before any popup reads the
        // time.
        PopupTest::SetUp();
        engine::Clock::setTimeZone("UTC");
        engine::Clock::setNow(kNoon);
        showGold = engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kShowGold,
            [this](engine::EventCustom* e) { shown.push_back(*static_cast<ShowGold*>(e->getUserData())); });
    }
    void TearDown() override {
        engine::EventDispatcher::getInstance().removeEventListener(showGold);
        // The clock and time zone are global, so both are put back for the tests that follow.
        engine::Clock::useSystemTime();
        engine::Clock::setTimeZone("");
        PopupTest::TearDown();
    }
    MVPopupReward* open() { return dynamic_cast<MVPopupReward*>(request(MVPopupType::kReward)); }
    engine::Button* button(engine::Node* popup, const std::string& name) {
        return findAs<engine::Button>(popup, name);
    }
    // The host reports the video watched, as callCustomEvent delivers it.
    void videoDone() {
        // The reward comes before the completion, so the popup knows the video was earned by the
        // time it hears that it has ended.
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kVideoAdRewardOk);
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kCompleteVideoAd);
    }
    MVPopupDialog* dialog() {
        // A dialog that has been answered stays a child of the layer while it closes. Skipping
        // those means null stands for "no dialog waiting for an answer".
        for (engine::Node* child : layer->getChildren())
            if (auto* d = dynamic_cast<MVPopupDialog*>(child); d != nullptr && !d->isClosing()) return d;
        return nullptr;
    }
    // The assertion leaves only this helper, not the calling test, though the test is still marked
    // as failed.
    void pressDialog() {
        MVPopupDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        tapNode(find(d, "ok"));
    }
    // Compares whole lines, so arguments in the recorded call have to match as well as its name.
    size_t callsOf(const std::string& line) const {
        return size_t(std::count(host->calls.begin(), host->calls.end(), line));
    }
    // One seed, paid directly and from the middle of the 640 by 1136 screen, with none of the
    // splitting flags set.
    bool isSeed(const ShowGold& g) const {
        return g.amount == 1.0 && g.isGold && g.direct && !g.single && !g.splitTen && !g.splitTwenty &&
               g.position == engine::Vec2(320.f, 568.f);
    }

    engine::ListenerId showGold = 0;
    std::vector<ShowGold> shown;
};

// Follows one video from the tap to the payout, then checks the wait on both sides of its end. The
// time is stored when the video completes, while the seed is paid only after the dialog, so
// leaving the dialog open cannot bring the video back early.
TEST_F(PopupReward, AWatchedVideoPaysOneSeedAndTheNextWaitsThreeHours) {
    host->videoAnswer = true;
    MVPopupReward* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(MVGameManager::getInstance()->popupPause);
    tapNode(button(popup, "videoButton"));
    EXPECT_EQ(callsOf("showAdstirMediation"), 1u);
    EXPECT_TRUE(MVGameManager::getInstance()->adPause);
    EXPECT_TRUE(popup->dimmer->isVisible()) << "the popup stays while the video plays";
    videoDone();
    videoDone();  // a host reporting twice pays once
    EXPECT_FALSE(popup->dimmer->isVisible());
    // 10800 seconds are three hours; the key holds the moment the wait ends, not the moment the
    // video was watched.
    EXPECT_DOUBLE_EQ(engine::Store::getInstance().getDouble("ud_mv_reward_moviead", 0), double(kNoon + 10800))
        << "stored before the dialog is answered";
    EXPECT_TRUE(shown.empty());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(labelText(dialog(), "message"), MVLang::lang(148));
    pressDialog();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isSeed(shown[0]));
    EXPECT_TRUE(popup->isClosing());
    EXPECT_FALSE(MVGameManager::getInstance()->popupPause);
    EXPECT_FALSE(MVGameManager::getInstance()->adPause);
    frames(20);

    // Within the three hours the button is grey and names 15:04; a press does nothing.
    engine::Clock::advance(10800);
    MVPopupReward* again = open();
    ASSERT_NE(again, nullptr);
    engine::Button* video = button(again, "videoButton");
    ASSERT_NE(video, nullptr);
    // The clock now stands at the stored time itself, and that still counts as waiting: the button
    // returns only once the time has passed.
    EXPECT_FALSE(video->isEnabled());
    const std::string wait = labelText(video, "caption");
    // The text has one mark for the hour and one for the minute. 12:04 plus three hours fills in
    // "15" and "04", the minute keeping its leading zero.
    EXPECT_EQ(wait, MVUtil::replace(MVUtil::replace(MVLang::lang(374), "◯", "15"), "△", "04"));
    // Calls the method directly, past the disabled button, to show that it checks the wait itself;
    // the number of videos shown stays at one.
    again->watchVideo();
    EXPECT_EQ(callsOf("showAdstirMediation"), 1u);
    again->closeRewardPopup();
    frames(20);
    // One second later it may be watched again.
    engine::Clock::advance(1);
    MVPopupReward* later = open();
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(button(later, "videoButton")->isEnabled());
    EXPECT_EQ(labelText(button(later, "videoButton"), "caption"), MVLang::lang(372));
}

// When the host has no video ready, the popup says so and stays open. No video is requested and no
// waiting time is stored, so the player can try again at once.
TEST_F(PopupReward, NoVideoReadyShowsTheMessageAndStoresNothing) {
    host->videoAnswer = false;
    MVPopupReward* popup = open();
    ASSERT_NE(popup, nullptr);
    tapNode(button(popup, "videoButton"));
    ASSERT_EQ(engine::MessageBox::getShown().size(), 1u);
    EXPECT_EQ(engine::MessageBox::getShown()[0].message, MVLang::lang(375));
    EXPECT_EQ(engine::MessageBox::getShown()[0].title, MVLang::lang(353));
    EXPECT_EQ(callsOf("showAdstirMediation"), 0u);
    EXPECT_FALSE(engine::Store::getInstance().has("ud_mv_reward_moviead"));
    EXPECT_FALSE(popup->isClosing());
}

// The day of the last share is kept as a time stamp; in 2040 it no longer fits 32 bits.
class PopupRewardShareDay : public PopupReward, public testing::WithParamInterface<int64_t> {};

TEST_P(PopupRewardShareDay, AConfirmedTweetPaysOnceADayAndANewDayOffersItAgain) {
    host->shareAnswer = true;
    // The parameter is 12:04, and 11 hours 55 minutes later is 23:59, one minute before the day
    // changes.
    engine::Clock::setNow(GetParam() + 11 * 3600 + 55 * 60);  // 23:59
    MVPopupReward* popup = open();
    ASSERT_NE(popup, nullptr);
    engine::Button* share = button(popup, "shareButton");
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(share->isVisible());
    EXPECT_TRUE(share->isEnabled());
    tapNode(share);
    // The composed picture, written on a worker and announced on a later frame, goes to Twitter
    // with the tweet's text.
    bool shared = false;
    // The worker runs in real time, not in frames, so the loop alternates a frame with a short
    // sleep. It stops as soon as the share call appears and gives up after 5000 rounds.
    for (int i = 0; i < 5000 && !shared; ++i) {
        frames(1);
        for (const std::string& call : host->calls)
            shared |= call.rfind("share|0|" + MVLang::lang(544), 0) == 0;
        if (!shared) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(shared);
    EXPECT_TRUE(shown.empty()) << "nothing is paid before the host confirms";
    // Stands in for the host's confirmation; the tap alone has paid nothing up to here.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShareBonusGet);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(labelText(dialog(), "message"), MVLang::lang(149));
    pressDialog();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isSeed(shown[0]));
    EXPECT_EQ(callsOf("sendEventTracking|reward_share_twitter|done||-1"), 1u);
    EXPECT_EQ(engine::Store::getInstance().getString("ud_mv_reward_share", ""),
              std::to_string(engine::Clock::now()));
    // A second confirmation reaches no popup and pays nothing.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShareBonusGet);
    EXPECT_EQ(dialog(), nullptr);
    frames(20);

    MVPopupReward* today = open();
    ASSERT_NE(today, nullptr);
    // It is still 23:59 of the same day, so the share is used up and the caption changes with it.
    EXPECT_FALSE(button(today, "shareButton")->isEnabled());
    EXPECT_EQ(labelText(button(today, "shareButton"), "caption"), MVLang::lang(542));
    today->closeRewardPopup();
    frames(20);
    // One minute is enough, because the rule compares calendar days and does not wait for 24
    // hours.
    engine::Clock::advance(60);  // 00:00 the next day
    MVPopupReward* tomorrow = open();
    ASSERT_NE(tomorrow, nullptr);
    EXPECT_TRUE(button(tomorrow, "shareButton")->isEnabled());
}
// 2026-03-10 and 2040-06-01, each at 12:04 UTC.
INSTANTIATE_TEST_SUITE_P(Years, PopupRewardShareDay, testing::Values(kNoon, int64_t{2222165040}));

// The button exists but is hidden when the host cannot share. Closing without using either offer
// must release the pause and leave both keys absent, not merely empty.
TEST_F(PopupReward, WithoutTwitterTheShareButtonIsHiddenAndClosingChangesNoKey) {
    host->shareAnswer = false;
    MVPopupReward* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(button(popup, "shareButton")->isVisible());
    tapNode(find(popup, "close"));
    EXPECT_TRUE(popup->isClosing());
    EXPECT_FALSE(MVGameManager::getInstance()->popupPause);
    auto& store = engine::Store::getInstance();
    EXPECT_FALSE(store.has("ud_mv_reward_share"));
    EXPECT_FALSE(store.has("ud_mv_reward_moviead"));
}

// Two rounds follow each other without the clock moving. Both must pay, which shows that this
// offer neither checks nor starts the three-hour wait of the free-seed popup.
TEST_F(PopupReward, TheMagicCatsVideoPaysASeedWithNoWaitOfItsOwn) {
    host->videoAnswer = true;
    for (int round = 0; round < 2; ++round) {
        auto* popup = dynamic_cast<MVPopupWitchAd*>(request(MVPopupType::kWitchAd));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(MVGameManager::getInstance()->popupPause);
        tapNode(find(popup, "videoButton"));
        videoDone();
        EXPECT_FALSE(popup->dimmer->isVisible());
        pressDialog();
        // The payouts are kept across rounds, so the count is 1 after the first and 2 after the
        // second.
        EXPECT_EQ(shown.size(), size_t(round + 1));
        EXPECT_TRUE(isSeed(shown.back()));
        EXPECT_TRUE(popup->isClosing());
        EXPECT_FALSE(MVGameManager::getInstance()->popupPause);
        frames(20);
    }
    EXPECT_EQ(callsOf("sendEventTracking|ad_witch_watch|done||-1"), 2u);
    EXPECT_EQ(callsOf("showAdstirMediation"), 2u);
    // The free-seed popup's key stays unset, so watching here does not use up the video there.
    EXPECT_FALSE(engine::Store::getInstance().has("ud_mv_reward_moviead"));
}

}  // namespace
