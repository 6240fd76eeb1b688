// The acorn and golden-seed balances, their events and the not-enough-seeds dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/shell/MVLang.h"
#include "ModelTestSupport.h"
#include "engine/nodes/Node.h"

namespace {

// Drives the two currencies through the shared game manager and checks three things that must
// agree after each step: the field in memory, the key in the store and the events the fixture
// recorded. A gain is announced while the old balance is still readable, and spending is silent.
// Tests clear the events after their own preparation, so that later counts cover just the step
// under test.
class Balance : public ModelTest {};

TEST_F(Balance, CoinRiseRaisesGetCoinBeforeTheBalanceChanges) {
    gm()->setNowCoin(120);
    ASSERT_EQ(eventsNamed("pz_event_get_coin").size(), 1u);
    EXPECT_DOUBLE_EQ(eventsNamed("pz_event_get_coin")[0].coinDuring, 0);
    EXPECT_DOUBLE_EQ(gm()->coin, 120);
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_coin_count", -1), 120);

    events.clear();
    // setNowCoin takes the new total, not a difference: 120 - 20 passes 100. addGold below takes
    // the signed change instead.
    gm()->setNowCoin(gm()->coin - 20);  // spending
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(gm()->coin, 100);
    // A negative total is clamped to 0 in memory and in the store alike.
    gm()->setNowCoin(-5);
    EXPECT_DOUBLE_EQ(gm()->coin, 0);
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_coin_count", -1), 0);
}

TEST_F(Balance, NaNNeverReachesNorWipesTheAcorns) {
    gm()->setNowCoin(500);
    events.clear();
    // NaN compares false with everything, so a plain "below zero" clamp would let it through. The
    // call has to leave the 500 untouched.
    gm()->setNowCoin(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(gm()->coin, 500);
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_coin_count", -1), 500);
    EXPECT_TRUE(events.empty());
}

TEST_F(Balance, DamagedSavedBalancesReadAsZero) {
    store().setDouble("ud_mv_coin_count", std::numeric_limits<double>::quiet_NaN());
    store().setDouble("ud_mv_gold_count", -40);
    // The bad values bypass the setters and are flushed, so that the restarted model meets them
    // while loading.
    store().flush();
    restart();
    EXPECT_DOUBLE_EQ(gm()->coin, 0);
    EXPECT_DOUBLE_EQ(gm()->gold, 0);
}

TEST_F(Balance, GoldGainsAndSpends) {
    EXPECT_TRUE(gm()->addGold(10));
    ASSERT_EQ(eventsNamed("pz_event_get_gold").size(), 1u);
    EXPECT_DOUBLE_EQ(eventsNamed("pz_event_get_gold")[0].goldDuring, 0);  // raised before the change
    EXPECT_DOUBLE_EQ(gm()->gold, 10);
    events.clear();
    EXPECT_TRUE(gm()->addGold(-10));
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(gm()->gold, 0);
    EXPECT_TRUE(gm()->addGold(0));  // nothing to pay still succeeds
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_gold_count", -1), 0);
    restart();
    EXPECT_DOUBLE_EQ(gm()->gold, 0);
}

TEST_F(Balance, NotEnoughGoldIsRefusedWithTheStoreOffer) {
    gm()->addGold(2);
    events.clear();
    // 2 - 3 would go below zero, so nothing is deducted, not even the 2 that are there.
    EXPECT_FALSE(gm()->addGold(-3));
    EXPECT_DOUBLE_EQ(gm()->gold, 2);
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_gold_count", -1), 2);
    ASSERT_EQ(popups().size(), 1u);
    MVPopupData dialog = popups()[0];
    EXPECT_EQ(dialog.type, 5);
    EXPECT_EQ(dialog.value, 0);
    EXPECT_EQ(dialog.text, MVLang::lang(522));
    ASSERT_TRUE(dialog.buttonCallback);

    events.clear();
    engine::Node* cancel = engine::Node::create();
    // The callback tells the buttons apart by the node's tag: 0 closes without a follow-up, 1
    // opens popup type 4.
    cancel->setTag(0);
    dialog.buttonCallback(cancel);
    EXPECT_TRUE(popups().empty());
    engine::Node* buy = engine::Node::create();
    buy->setTag(1);
    dialog.buttonCallback(buy);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].type, 4);

    EXPECT_FALSE(gm()->addGold(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(gm()->gold, 2);
}

}  // namespace
