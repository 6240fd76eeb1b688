// The small popups: the review request with its counter and version, the advices in turn, and the
// guide's three pages.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#include "Classes/shell/MVLang.h"
#include "Classes/ui/MVPopupReview.h"
#include "Classes/ui/MVPopupTips.h"
#include "Classes/ui/MVPopupTutorial.h"

namespace {

// Drives the three small popups through their real entry points, the review through
// MVUtil::funcShowReview and the other two through popup requests. What the review and the advices
// do next depends on values kept in the store, so the cases write a counter or version, trigger
// the popup, then read back both the store and the layer. Taps are followed by ten frames where a
// popup has to finish closing. The host records outgoing calls, and reviewClosed counts the event
// sent when the review closes.
class PopupSmall : public PopupTest {
  protected:
    engine::Store& store() { return engine::Store::getInstance(); }
    int reviewClosed = 0;
    engine::ListenerId closeListener = 0;
    void SetUp() override {
        PopupTest::SetUp();
        // As a first start has them, also when the cases share one process.
        store().setString("ud_mv_review_no_show", "0");
        store().setInt("ud_mv_review_count", 0);
        store().setInt("ud_mv_tips_num", 0);
        closeListener = engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kReviewPopupClose, [this](engine::EventCustom*) { ++reviewClosed; });
    }
    void TearDown() override {
        // The callback captures this fixture and must be gone before it is.
        engine::EventDispatcher::getInstance().removeEventListener(closeListener);
        PopupTest::TearDown();
    }
};

TEST_F(PopupSmall, ReviewAsksOnTheFirstOfEveryTwentyRequests) {
    // Only a count of exactly 0 shows the popup. Ordinary counts go up by one, and 19 wraps to 0,
    // so the twentieth request prepares the next showing. Counts outside 0 to 19 are reset to 0
    // without showing anything, so a damaged value costs one request at most.
    struct Case {
        int countBefore;
        bool shown;
        int countAfter;
    } cases[] = {{0, true, 1},   {1, false, 2},  {18, false, 19},
                 {19, false, 0}, {25, false, 0}, {-3, false, 0}};
    for (const Case& c : cases) {
        store().setInt("ud_mv_review_count", c.countBefore);
        EXPECT_EQ(MVUtil::funcShowReview(), c.shown) << c.countBefore;
        EXPECT_EQ(store().getInt("ud_mv_review_count"), c.countAfter) << c.countBefore;
        EXPECT_EQ(popupCount(), c.shown ? 1u : 0u) << c.countBefore;
        // Clears a shown review away, so that popupCount speaks for one case at a time.
        layer->removeAllChildren();
    }
}

TEST_F(PopupSmall, ReviewClosingLetsTheHarvestWalkOn) {
    ASSERT_TRUE(MVUtil::funcShowReview());
    // The review was added a moment ago, so it is the last child of the layer.
    MVPopupBase* review = dynamic_cast<MVPopupBase*>(layer->getChildren().back());
    ASSERT_NE(review, nullptr);
    tapNode(find(review, "close"));
    frames(10);
    EXPECT_EQ(reviewClosed, 1);
    EXPECT_EQ(popupCount(), 0u);
    EXPECT_NE(store().getString("ud_mv_review_no_show", "0"), MVPopupReview::kVersion)
        << "closing is not declining";
}

TEST_F(PopupSmall, ReviewingOrDecliningSilencesItForThisVersion) {
    for (const char* choice : {"review", "never"}) {
        store().setString("ud_mv_review_no_show", "0");
        store().setInt("ud_mv_review_count", 0);
        // Forgets calls from the earlier choice, so the browser check below can't pass on an old
        // entry.
        host->calls.clear();
        ASSERT_TRUE(MVUtil::funcShowReview()) << choice;
        tapNode(find(layer->getChildren().back(), choice));
        frames(10);
        EXPECT_EQ(store().getString("ud_mv_review_no_show"), "1.0.2") << choice;
        if (std::string(choice) == "review") {
            ASSERT_FALSE(host->calls.empty());
            // With start position 0, rfind matches only at the very beginning, so this tests for
            // the prefix and leaves the address open.
            EXPECT_EQ(host->calls.back().rfind("openBrowser|", 0), 0u) << "the store page opens";
            EXPECT_EQ(popupCount(), 1u);
        } else {
            EXPECT_EQ(popupCount(), 0u) << "\"Don't display more\" closes";
        }
        // Choosing to review leaves the popup standing. It has to go before the loop, or the final
        // count of 0 would fail.
        layer->removeAllChildren();
        for (int i = 0; i < 25; ++i) {
            // Runs through every count from 0 to 19 and then 0 to 4. Requests 0 and 20 matter
            // most: their count of 0 would show the popup if the stored version did not silence
            // it.
            store().setInt("ud_mv_review_count", i % 20);
            EXPECT_FALSE(MVUtil::funcShowReview()) << choice << " then request " << i;
        }
        EXPECT_EQ(popupCount(), 0u);
    }
    // Another version asks again.
    store().setString("ud_mv_review_no_show", "1.0.1");
    // Back to the one count that asks, so that the version alone decides the outcome.
    store().setInt("ud_mv_review_count", 0);
    EXPECT_TRUE(MVUtil::funcShowReview());
}

TEST_F(PopupSmall, ReviewBugReportOpensTheMailForm) {
    ASSERT_TRUE(MVUtil::funcShowReview());
    host->calls.clear();
    tapNode(find(layer->getChildren().back(), "report"));
    // Compares the whole list: one call, without arguments, and nothing else sent to the host.
    EXPECT_EQ(host->calls, std::vector<std::string>{"openContact"});
}

// Nobody shows the popup (no harvest layer yet): the caller is told so, and the next request asks.
TEST_F(PopupSmall, AReviewNobodyShowedIsAskedAgain) {
    engine::EventDispatcher::getInstance().removeEventListener(listener);
    EXPECT_FALSE(MVUtil::funcShowReview());
    // A shown review would have moved the count to 1. Staying at 0 keeps the turn, where counting
    // anyway would put the review off for twenty requests.
    EXPECT_EQ(store().getInt("ud_mv_review_count"), 0);
}

TEST_F(PopupSmall, AdvicesComeInTurn) {
    // Starts from the 0 stored by SetUp and goes past the third advice to show the wrap. The
    // advice texts are rows 377 to 379 in order, but the headings are not consecutive, hence the
    // choice by hand.
    const int expected[] = {0, 1, 2, 0, 1};
    for (int t : expected) {
        MVPopupBase* tips = request(MVPopupType::kTips);
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(labelText(tips, "advice"), MVLang::lang(377 + t));
        EXPECT_EQ(labelText(tips, "heading"), MVLang::lang(t == 0 ? 552 : t == 1 ? 380 : 553));
        EXPECT_EQ(labelText(tips, "header"), MVLang::lang(457) + " " + std::to_string(t + 1));
        tips->closePopup();
        frames(10);
    }
    // A damaged index still shows an advice.
    store().setInt("ud_mv_tips_num", -7);
    MVPopupBase* tips = request(MVPopupType::kTips);
    ASSERT_NE(tips, nullptr);
    EXPECT_FALSE(labelText(tips, "advice").empty());
}

TEST_F(PopupSmall, TheGuideTurnsThreePagesThenCloses) {
    int closed = 0;
    MVPopupBase* guide = request(MVPopupType::kTutorial, 0, "", nullptr, [&closed](int) { ++closed; });
    ASSERT_NE(guide, nullptr);
    struct Page {
        // Text rows expected on each page, with -1 for a label that must be absent. The first page
        // has one large heading, the others a small heading and a title. The button changes its
        // text only on the last page.
        int heading, smallHeading, title, body, button;
    } pages[] = {{402, -1, -1, 403, 385}, {-1, 404, 405, 406, 385}, {-1, 407, 408, 409, 458}};
    for (int i = 0; i < 3; ++i) {
        const Page& p = pages[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(find(guide, "heading") != nullptr, p.heading >= 0);
        if (p.heading >= 0) {
            EXPECT_EQ(labelText(guide, "heading"), MVLang::lang(p.heading));
        }
        EXPECT_EQ(find(guide, "title") != nullptr, p.title >= 0);
        if (p.title >= 0) {
            EXPECT_EQ(labelText(guide, "smallHeading"), MVLang::lang(p.smallHeading));
            EXPECT_EQ(labelText(guide, "title"), MVLang::lang(p.title));
        }
        EXPECT_EQ(labelText(guide, "body"), MVLang::lang(p.body));
        EXPECT_EQ(labelText(guide, "pageNumber"), std::to_string(i + 1) + "/3");
        auto* forward = findAs<engine::Button>(guide, "forward");
        ASSERT_NE(forward, nullptr);
        EXPECT_EQ(forward->getTitleText(), MVLang::lang(p.button));
        tapNode(forward);
        frames(1);
        // Holds after the last page's tap too: one frame later the closing fade is still running,
        // and the callback comes only in the frames after the loop.
        EXPECT_EQ(closed, 0);
    }
    frames(10);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(popupCount(), 0u);
}

}  // namespace
