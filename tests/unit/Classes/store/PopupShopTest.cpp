// The seed store: rows from the host's product list, purchases handed to the host and credited by
// addGold, and the store's listeners going with it.
#include <algorithm>

#include "Classes/boot/MVNativeBridge.h"
#include "Classes/store/MVPopupShop.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"

namespace {

// The helpers drive the store from both ends: product lists come in through the bridge callback,
// and what the store asks of the host is read back from its recorded calls.
class PopupShop : public PopupTest {
  protected:
    // Product i gets the id "seeds.i" and a price one higher, so deliver(3) ends with seeds.2 at
    // "$3.99". Row, id and price therefore never share a number by accident.
    void deliver(size_t count) {
        std::vector<std::string> ids, prices;
        for (size_t i = 0; i < count; ++i) {
            ids.push_back("seeds." + std::to_string(i));
            prices.push_back("$" + std::to_string(i + 1) + ".99");
        }
        glimmora::bridge::onIapCallback(ids, prices);
    }
    MVPopupShop* open() { return dynamic_cast<MVPopupShop*>(request(MVPopupType::kShop)); }
    // rfind with position 0 matches only at the start of the call. "makePaymentRequest|seeds.1"
    // would also count seeds.10, so the lists must stay below eleven products.
    size_t callsOf(const std::string& prefix) const {
        return size_t(std::count_if(host->calls.begin(), host->calls.end(),
                                    [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    engine::Button* buyButton(MVPopupShop* shop, int row) {
        // A row without a cell gives nullptr, and so does a child that is not a Button, so callers
        // can assert on the result.
        engine::TableViewCell* cell = shop->tableView->cellAtIndex(row);
        return cell != nullptr ? dynamic_cast<engine::Button*>(cell->getChildByName("button")) : nullptr;
    }
    // The default of -1 keeps a balance that was never stored apart from a stored 0.
    double storedGold() const { return engine::Store::getInstance().getDouble("ud_mv_gold_count", -1); }
};

TEST_F(PopupShop, RowsShowTheFixedSeedCountsAndTheHostsPrices) {
    // The list has to arrive before the store opens; otherwise checkIapItems would be called, as
    // the next test shows.
    deliver(7);
    MVPopupShop* shop = open();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(MVGameManager::getInstance()->popupPause);
    EXPECT_EQ(callsOf("sendEventTracking|open_gold_shop|done||-1"), 1u);
    EXPECT_EQ(callsOf("checkIapItems"), 0u) << "the list of this run is already here";
    ASSERT_EQ(shop->cellCount, 7);
    const int counts[] = {10, 33, 70, 150, 280, 450, 0};
    for (int row = 0; row < 7; ++row) {
        // Asking the shop itself for the cell reaches all seven rows, whether or not the table has
        // scrolled to them.
        engine::TableViewCell* cell = shop->tableCellAtIndex(shop->tableView.get(), row);
        ASSERT_NE(cell, nullptr) << row;
        auto* count = dynamic_cast<engine::Label*>(cell->getChildByTag(101));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getString(), "×" + std::to_string(counts[row])) << row;
        auto* button = dynamic_cast<engine::Button*>(cell->getChildByName("button"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTitleText(), "$" + std::to_string(row + 1) + ".99");
        EXPECT_EQ(button->getTag(), row);
    }
    // The seventh row sells its product although it shows no count.
    shop->buy(6);
    EXPECT_EQ(callsOf("makePaymentRequest|seeds.6"), 1u);
    // The event carries the row's seed count: 0 for the seventh row here, 33 when the second row
    // is bought below.
    EXPECT_EQ(callsOf("sendEventTracking|gold_push_buy|0||-1"), 1u);
}

TEST_F(PopupShop, WithoutAListTheStoreAsksTheHostAndFillsWhenItAnswers) {
    MVPopupShop* shop = open();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->cellCount, 0);
    EXPECT_EQ(callsOf("checkIapItems"), 1u);
    // The answer reaches the store that is already open: its rows go from 0 to 3 without a new
    // request.
    deliver(3);
    EXPECT_EQ(shop->cellCount, 3);
    ASSERT_NE(buyButton(shop, 2), nullptr);
    EXPECT_EQ(buyButton(shop, 2)->getTitleText(), "$3.99");
    shop->closeShop();
    frames(20);
    // The flag is set now: a second opening in this run does not ask again.
    ASSERT_NE(open(), nullptr);
    // The count runs from the start of the test, so 1 means the second opening added no call.
    EXPECT_EQ(callsOf("checkIapItems"), 1u);
}

TEST_F(PopupShop, APurchaseIsCreditedByAddGoldAndClosesTheStoreOnce) {
    deliver(6);
    int closed = 0;
    // The callback holds a reference to the local counter, so the close has to finish inside this
    // test; the later frames(20) sees to that.
    MVPopupBase* popup = request(MVPopupType::kShop, 0, "", nullptr, [&closed](int) { ++closed; });
    auto* shop = dynamic_cast<MVPopupShop*>(popup);
    ASSERT_NE(shop, nullptr);
    // Two rows pressed before the host answers: only one listener of this store is left.
    tapNode(buyButton(shop, 0));
    tapNode(buyButton(shop, 1));
    EXPECT_EQ(callsOf("makePaymentRequest|seeds.0"), 1u);
    EXPECT_EQ(callsOf("makePaymentRequest|seeds.1"), 1u);
    EXPECT_EQ(callsOf("sendEventTracking|gold_push_buy|33||-1"), 1u);
    EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount(MVEvent::kCompleteBuy), 1u);
    EXPECT_TRUE(MVGameManager::getInstance()->popupPause);

    glimmora::bridge::addGold(33);
    EXPECT_DOUBLE_EQ(MVGameManager::getInstance()->gold, 33.0);
    EXPECT_DOUBLE_EQ(storedGold(), 33.0);
    EXPECT_TRUE(shop->isClosing());
    EXPECT_FALSE(MVGameManager::getInstance()->popupPause);
    // The listener goes with the first report, before the closing frames have run, which is why
    // the second report below finds nothing to close.
    EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount(MVEvent::kCompleteBuy), 0u);
    glimmora::bridge::addGold(10);  // a late second report credits, and closes nothing more
    frames(20);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(popupCount(), 0u);
    // Both reports are credited: 33 + 10.
    EXPECT_DOUBLE_EQ(MVGameManager::getInstance()->gold, 43.0);
}

TEST_F(PopupShop, ARefusedPurchaseCreditsNothingAndTheStoreStaysUsable) {
    deliver(6);
    MVPopupShop* shop = open();
    ASSERT_NE(shop, nullptr);
    tapNode(buyButton(shop, 2));
    frames(30);  // the host never reports: cancelled
    EXPECT_FALSE(shop->isClosing());
    EXPECT_DOUBLE_EQ(MVGameManager::getInstance()->gold, 0.0);
    EXPECT_TRUE(MVGameManager::getInstance()->popupPause);
    // The unanswered first purchase does not block the next one.
    tapNode(buyButton(shop, 1));
    EXPECT_EQ(callsOf("makePaymentRequest|seeds.1"), 1u);
    // Rows beyond a list that shrank are not bought.
    deliver(2);
    // After deliver(2) only rows 0 and 1 exist. The call is made directly because row 3 no longer
    // has a product behind it to tap.
    shop->buy(3);
    EXPECT_EQ(callsOf("makePaymentRequest|seeds.3"), 0u);
}

TEST_F(PopupShop, ClosingWhilePendingLeavesTheLateSeedsCreditedWithNoStore) {
    deliver(6);
    MVPopupShop* shop = open();
    ASSERT_NE(shop, nullptr);
    tapNode(buyButton(shop, 1));
    engine::Node* close = find(shop, "close");
    tapNode(close);
    EXPECT_EQ(callsOf("sendEventTracking|gold_close_not_buy|done||-1"), 1u);
    // The pause ends with the tap itself, not with the end of the closing frames.
    EXPECT_FALSE(MVGameManager::getInstance()->popupPause);
    frames(20);
    EXPECT_EQ(popupCount(), 0u);
    // No store is left to hear this, so the manager's balance and the stored one must both come
    // from addGold alone.
    glimmora::bridge::addGold(33);
    EXPECT_DOUBLE_EQ(MVGameManager::getInstance()->gold, 33.0);
    EXPECT_DOUBLE_EQ(storedGold(), 33.0);
}

}  // namespace
