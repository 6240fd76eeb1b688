// The native methods the host calls: purchases, products, language, host events and the three
// notification queries, against a fresh game.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Classes/boot/MVNativeBridge.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Log.h"
#include "engine/time/MainThreadQueue.h"
#include "tests/unit/Classes/model/ModelTestSupport.h"

namespace {

namespace bridge = glimmora::bridge;

// Fixture for the bridge tests: ModelTest supplies the game, the store and the recorded events,
// and this class adds the log lines, sorted by level, so a test can check what a refused call
// reports as well as what it changes.
class Bridge : public ModelTest {
  protected:
    // The base sets up first and the queue is drained next, so that a later runPending() delivers
    // just what the test queued. The log sink goes in last, which keeps lines logged by these
    // earlier steps out of the two vectors.
    void SetUp() override {
        ModelTest::SetUp();
        engine::MainThreadQueue::getInstance().runPending();  // nothing left over from earlier work
        listenTo({"mv_event_complete_buy", "mv_event_load_shop_item"});
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            // Warnings and anything more severe share one list; the other takes Info lines alone.
            if (level >= engine::LogLevel::Warn) warnings.push_back(line);
            if (level == engine::LogLevel::Info) infos.push_back(line);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it is taken out before the base tears down and before
        // the vectors it writes to are destroyed.
        engine::setLogSink(nullptr);
        ModelTest::TearDown();
    }

    // Joins id and price into one string per row, so a single comparison checks the pairing, the
    // order and the number of rows.
    static std::vector<std::string> products() {
        std::vector<std::string> out;
        for (const MVShopData& item : gm()->shopItems)
            out.push_back(item.productId + "=" + item.priceText);
        return out;
    }

    // Starts at 1, so entry 0 is left as it is. Passing an index outside the table spares nobody.
    void hireAllBut(int spared) {
        for (int i = 1; i < gm()->partyCount; ++i)
            if (i != spared) gm()->partyLvUp(i);
    }

    std::vector<std::string> warnings;
    std::vector<std::string> infos;
};

// --- purchases ---

TEST_F(Bridge, AddGoldCreditsSavesAndCompletesThePurchase) {
    bridge::addGold(33);
    EXPECT_DOUBLE_EQ(gm()->gold, 33);
    // Restarting before reading the balance again shows that the credit came back from the save
    // and not from memory. The events recorded before the restart are still there for the checks
    // below.
    restart();
    EXPECT_DOUBLE_EQ(gm()->gold, 33) << "the credit is saved at once";
    ASSERT_EQ(eventNames(), (std::vector<std::string>{"pz_event_get_gold", "mv_event_complete_buy"}));
    EXPECT_TRUE(events[1].hasInt);
    EXPECT_EQ(events[1].value, 33);
    EXPECT_DOUBLE_EQ(events[1].goldDuring, 33) << "the store closes on a credited balance";
}

TEST_F(Bridge, AddGoldOfZeroStillCompletesThePurchase) {
    bridge::addGold(0);
    EXPECT_DOUBLE_EQ(gm()->gold, 0);
    // Unlike a real credit, zero raises no pz_event_get_gold; the completion event still comes,
    // carrying 0.
    ASSERT_EQ(eventNames(), (std::vector<std::string>{"mv_event_complete_buy"}));
    EXPECT_TRUE(events[0].hasInt);
    EXPECT_EQ(events[0].value, 0);
}

TEST_F(Bridge, ANegativeCreditTakesNoSeedsAndOffersNoStore) {
    bridge::addGold(5);
    // Drops the events of the credit of 5, so the empty check below speaks for the negative
    // amounts alone. One of these is smaller than the balance and one larger, and both must leave
    // it at 5.
    events.clear();
    bridge::addGold(-3);
    bridge::addGold(-50);
    EXPECT_DOUBLE_EQ(gm()->gold, 5);
    EXPECT_TRUE(events.empty()) << "no not-enough-seeds dialog, no completed purchase";
    EXPECT_FALSE(warnings.empty());
}

// --- products ---

TEST_F(Bridge, ProductListsReplaceEachOtherInTheHostsOrder) {
    // Cleared first, so that finding it true after the restart can only be the callback's doing.
    store().setBool("ud_mv_shop_item_load", false);
    bridge::onIapCallback({"seeds.70", "seeds.10", "seeds.33"}, {"¥720", "¥120", "¥360"});
    EXPECT_EQ(products(), (std::vector<std::string>{"seeds.70=¥720", "seeds.10=¥120", "seeds.33=¥360"}));
    bridge::onIapCallback({"seeds.450"}, {"$29.99"});
    EXPECT_EQ(products(), (std::vector<std::string>{"seeds.450=$29.99"}));
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"mv_event_load_shop_item", "mv_event_load_shop_item"}));
    restart();
    EXPECT_TRUE(store().getBool("ud_mv_shop_item_load", false)) << "the flag is flushed";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Bridge, UnevenProductArrays) {
    struct Case {
        std::vector<std::string> ids, prices, expected;
        bool warned;
    };
    // Ids and prices pair up by index as far as the shorter list goes, and a warning is due only
    // when ids are left over: three ids with one price give "a=1" and a warning, two ids with
    // three prices give two rows and none.
    const Case cases[] = {
        {{}, {}, {}, false},                                   // the store shows no rows, still announced
        {{"a", "b", "c"}, {"1"}, {"a=1"}, true},               // unpriced products are left out
        {{"a"}, {}, {}, true},                                 //
        {{"a", "b"}, {"1", "2", "3"}, {"a=1", "b=2"}, false},  // extra prices are simply unused
    };
    for (const Case& c : cases) {
        events.clear();
        warnings.clear();
        // A leftover row, so that even the empty lists have something to replace.
        gm()->shopItems.push_back({"old", "old"});
        bridge::onIapCallback(c.ids, c.prices);
        EXPECT_EQ(products(), c.expected) << c.ids.size() << " ids, " << c.prices.size() << " prices";
        EXPECT_EQ(eventNames(), (std::vector<std::string>{"mv_event_load_shop_item"}));
        EXPECT_TRUE(store().getBool("ud_mv_shop_item_load", false));
        EXPECT_EQ(!warnings.empty(), c.warned) << c.ids.size() << " ids, " << c.prices.size() << " prices";
    }
}

// --- language ---

TEST_F(Bridge, HostLanguageNumbers) {
    // 0 and 1 have languages of their own and the other numbers tried, negative included, give
    // Chinese. The closing 1 shows that this fallback does not stick.
    const std::pair<int, eMVLanguage> cases[] = {
        {0, eMVLanguageJapanese}, {1, eMVLanguageEnglish},  {5, eMVLanguageChinese},
        {2, eMVLanguageChinese},  {-1, eMVLanguageChinese}, {1, eMVLanguageEnglish},
    };
    for (const auto& [number, language] : cases) {
        bridge::setLang(number);
        EXPECT_EQ(MVUtil::getLang(), language) << "setLang(" << number << ")";
    }
}

// --- host events ---

TEST_F(Bridge, HostEventsWaitForTheMainThread) {
    std::vector<std::string> heard;
    engine::EventDispatcher::getInstance().addCustomEventListener(
        "MV_AD_COMPLETE_VIDEO_AD", [&](engine::EventCustom* event) {
            heard.push_back(event->getEventName());
            EXPECT_EQ(event->getUserData(), nullptr);
        });
    std::string name = "MV_AD_COMPLETE_VIDEO_AD";
    // The string changes before the queue runs, so the queued event must carry its own copy of the
    // name to reach the listener.
    bridge::callCustomEvent(name.c_str());
    name = "overwritten";  // the host's string is released after the call
    std::thread other([] { bridge::callCustomEvent("MV_AD_COMPLETE_VIDEO_AD"); });
    // Joined before the checks, so both calls have returned and the count of 2 does not depend on
    // thread timing.
    other.join();
    EXPECT_TRUE(heard.empty()) << "nothing runs inside the host's call";
    engine::MainThreadQueue::getInstance().runPending();
    EXPECT_EQ(heard.size(), 2u);
    ASSERT_FALSE(infos.empty());
    EXPECT_NE(infos[0].find("MV_AD_COMPLETE_VIDEO_ADの通知を発行しました！(FromAndroidNative)"),
              std::string::npos)
        << infos[0];
}

TEST_F(Bridge, ANullEventNameIsLoggedAndIgnored) {
    const size_t pending = engine::MainThreadQueue::getInstance().pendingCount();
    bridge::callCustomEvent(static_cast<const char*>(nullptr));
    EXPECT_EQ(engine::MainThreadQueue::getInstance().pendingCount(), pending);
    EXPECT_EQ(warnings.size(), 1u);
}

// --- notification queries ---

TEST_F(Bridge, SkillOkTime) {
    struct SkillState {
        int state;
        double time;
        double recovery;
    };
    struct Case {
        const char* what;
        std::vector<SkillState> skills;
        int64_t expected;
    };
    // The answer is the longest wait among the skills, in milliseconds: a recovering skill counts
    // its time, an active one its recovery, a ready one nothing. In the second case 12.5 s and 300
    // s give 300000.
    const Case cases[] = {
        {"all ready", {}, 0},
        {"recovering 12.5 s, another active with 300 s of recovery ahead",
         {{MVSkillData::kRecovering, 12.5, 60}, {MVSkillData::kActive, 4, 300}},
         300000},
        {"only recovering", {{MVSkillData::kRecovering, 12.5, 600}}, 12500},
        {"active: its remaining activation does not count", {{MVSkillData::kActive, 500, 30}}, 30000},
        {"a ready skill's leftovers do not count", {{MVSkillData::kReady, 999, 999}}, 0},
        {"milliseconds are truncated", {{MVSkillData::kRecovering, 1.0009, 0}}, 1000},
        {"a wait beyond the 64-bit range is refused", {{MVSkillData::kRecovering, 1e300, 0}}, 0},
        {"an infinite recovery is refused", {{MVSkillData::kActive, 1, HUGE_VAL}}, 0},
    };
    for (const Case& c : cases) {
        // The cases share one game, so all skills go back to ready before the listed ones are
        // filled in from the front. Recovery can stay, as a ready skill's is not counted.
        for (MVSkillData& skill : gm()->skills) {
            skill.state = MVSkillData::kReady;
            skill.time = 0;
        }
        for (size_t i = 0; i < c.skills.size(); ++i) {
            gm()->skills[i].state = c.skills[i].state;
            gm()->skills[i].time = c.skills[i].time;
            gm()->skills[i].recovery = c.skills[i].recovery;
        }
        EXPECT_EQ(bridge::getSkillOkTime(), c.expected) << c.what;
    }
}

TEST_F(Bridge, CanOpenPartyTimeWaitsForTheFirstUnhiredFriend) {
    const double perSecond = gm()->getBackgroundCoin(1.0);
    // The income is the divisor below, so the test stops here if it is zero.
    ASSERT_GT(perSecond, 0.0);
    gm()->setNowCoin(100);
    // Friend 1 costs 500 to hire.
    EXPECT_EQ(bridge::getCanOpenPartyTime(), static_cast<int64_t>(400 / perSecond * 1000));
    // The same income figure is used after this, so the second expectation also relies on hiring
    // friend 1 leaving it unchanged.
    gm()->partyLvUp(1);
    gm()->setNowCoin(500);
    const double nextCost = gm()->getPartyData(2).lvUpCost;
    // With 500 coins in hand, a dearer next friend guarantees a wait above zero.
    ASSERT_GT(nextCost, 500);
    EXPECT_EQ(bridge::getCanOpenPartyTime(), static_cast<int64_t>((nextCost - 500) / perSecond * 1000))
        << "the next friend in table order, not the one just hired";
}

TEST_F(Bridge, CanOpenPartyTimeLimits) {
    hireAllBut(30);
    const double cost = gm()->getPartyData(30).lvUpCost;
    // Read after the hiring, so the balances below are worked out from the income the game has by
    // then.
    const double perSecond = gm()->getBackgroundCoin(1.0);

    // Half a second short of a day: 86399.5 s is 86399500 ms, with 1 ms allowed for floating-point
    // rounding.
    gm()->setNowCoin(cost - 86399.5 * perSecond);
    EXPECT_NEAR(static_cast<double>(bridge::getCanOpenPartyTime()), 86399500.0, 1.0);
    // One percent past a day, about 87264 s, keeps rounding from tipping the wait back under the
    // limit.
    gm()->setNowCoin(cost - 86400.0 * 1.01 * perSecond);
    EXPECT_EQ(bridge::getCanOpenPartyTime(), 0) << "a day or more is not worth a notification";
    gm()->setNowCoin(cost);
    EXPECT_EQ(bridge::getCanOpenPartyTime(), 0) << "already affordable";
    EXPECT_FALSE(bridge::isAllPartyOpened());

    gm()->partyLvUp(30);
    // With no coins nothing is affordable, so the zero here comes from having nobody left to hire.
    gm()->setNowCoin(0);
    EXPECT_EQ(bridge::getCanOpenPartyTime(), 0) << "nobody left to hire";
    EXPECT_TRUE(bridge::isAllPartyOpened());
}

TEST_F(Bridge, IsAllPartyOpenedNeedsEveryFriend) {
    EXPECT_FALSE(bridge::isAllPartyOpened());
    // A single gap in the middle of the table must be enough to keep the answer false.
    hireAllBut(17);
    EXPECT_FALSE(bridge::isAllPartyOpened());
    gm()->partyLvUp(17);
    EXPECT_TRUE(bridge::isAllPartyOpened());
}

}  // namespace
