// Coins: how many a payout makes, their bounce, wait and flight, and payment on arrival.
#include <cmath>
#include <limits>

#include "DropsTestSupport.h"
#include "engine/nodes/Sprite.h"

namespace {

using scenetest::HarvestTest;

// These tests call showGold on the bare layer, step frames, and read back the coins' states and
// sprites and the totals in gm().
class Coins : public HarvestTest {
  protected:
    double sharesInFlight() const {
        double sum = 0;
        for (MVCoin* coin : coinsInFlight())
            sum += coin->amount;
        return sum;
    }
};

// The order of the rules matters where several could apply: seeds win over `single`, and
// `splitTen` takes effect from an amount of ten, so nine with that flag makes one coin.
TEST_F(Coins, APayoutMakesCoinsByTheFirstRuleThatApplies) {
    struct Case {
        const char* name;
        ShowGold request;
        int fewest, most;
    };
    // Builds a request from the defaults and lets the given function set the flags the case needs.
    auto with = [](double amount, auto set) {
        ShowGold r;
        r.amount = amount;
        set(r);
        return r;
    };
    const Case cases[] = {
        {"below ten acorns", acorns(9.99), 1, 1},
        {"ten acorns", acorns(10), 3, 5},
        {"many acorns", acorns(1e9), 3, 5},
        {"single", with(500, [](ShowGold& r) { r.single = true; }), 1, 1},
        {"split ten", with(10, [](ShowGold& r) { r.splitTen = true; }), 10, 10},
        {"split ten below ten", with(9, [](ShowGold& r) { r.splitTen = true; }), 1, 1},
        {"split twenty", with(3, [](ShowGold& r) { r.splitTwenty = true; }), 20, 20},
        {"seeds: one per whole seed", seeds(5.7), 5, 5},
        {"seeds before single", with(3, [](ShowGold& r) { r.isGold = r.single = true; }), 3, 3},
        {"less than one seed", seeds(0.9), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 6; ++round) {  // the 3-5 draw takes every value
            MVHarvestDrops::showGold(layer, c.request);
            const auto coins = coinsInFlight();
            EXPECT_GE(static_cast<int>(coins.size()), c.fewest);
            EXPECT_LE(static_cast<int>(coins.size()), c.most);
            for (MVCoin* coin : coins) {
                // The amount is shared equally: ten acorns in four coins carry 2.5 each, and 5.7
                // seeds in five coins carry 1.14. For 0.9 seeds there is no coin, so the loop body
                // and its division never run.
                EXPECT_DOUBLE_EQ(coin->amount, c.request.amount / static_cast<double>(coins.size()));
                EXPECT_EQ(coin->isGold, c.request.isGold);
                EXPECT_EQ(coin->getParent(), layer);
                EXPECT_EQ(coin->getLocalZOrder(), 71);
            }
            // Cleared so that the next round counts only its own coins.
            layer->removeAllChildren();
        }
    }
}

TEST_F(Coins, AcornsPayShareTimesTheSinglePrecisionPickupMultiplierOnArrival) {
    // Level 3 of this upgrade is the 1.3 multiplier used in the expected total below.
    store().setInt("ud_mv_get_coin_scale", 3);
    gm()->setNowCoin(1000);
    MVHarvestDrops::showGold(layer, acorns(100));
    const size_t count = coinsInFlight().size();
    ASSERT_GE(count, 3u);
    for (MVCoin* coin : coinsInFlight())
        EXPECT_EQ(coin->getState(), MVCoin::kBouncing);

    // They land on the floor line and wait ten seconds from their creation, unpaid.
    seconds(1);
    for (MVCoin* coin : coinsInFlight()) {
        EXPECT_EQ(coin->getState(), MVCoin::kWaiting);
        EXPECT_GE(coin->coinSprite->getPositionY(), 100.f + 350.f - 0.01f);
    }
    // 9.9 seconds since the payout, so the coins still wait; the 0.2 seconds that follow pass the
    // ten second mark and send them off.
    seconds(8.9f);
    EXPECT_DOUBLE_EQ(gm()->coin, 1000);
    EXPECT_EQ(coinsInFlight().size(), count);
    seconds(0.2f);
    for (MVCoin* coin : coinsInFlight())
        EXPECT_EQ(coin->getState(), MVCoin::kFlying);
    EXPECT_DOUBLE_EQ(gm()->coin, 1000);

    // The flight takes one second, and the money is added when it ends, not when it begins.
    seconds(1.1f);
    EXPECT_TRUE(coinsInFlight().empty());
    // 1.3 in single precision is 1.29999995…: the payout is not a round 130.
    const double share = 100.0 / static_cast<double>(count);
    // The shares are added one by one, as the coins pay them, so that rounding builds up in the
    // same way as in the game.
    double expected = 1000;
    for (size_t i = 0; i < count; ++i)
        expected += static_cast<double>(1.3f) * share;
    EXPECT_DOUBLE_EQ(gm()->coin, expected);
    // Fails if the multiplier is ever taken in double precision, which would give a round 130 on
    // top of the 1000.
    EXPECT_NE(gm()->coin, 1130.0);
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_coin_count"), expected);
}

TEST_F(Coins, ADirectCoinFliesToItsCounterAtOnce) {
    for (bool gold : {false, true}) {
        SCOPED_TRACE(gold ? "seed" : "acorn");
        ShowGold request = gold ? seeds(1) : acorns(5);
        request.direct = true;
        request.position = engine::Vec2(300, 600);
        MVHarvestDrops::showGold(layer, request);
        ASSERT_EQ(coinsInFlight().size(), 1u);
        MVCoin* coin = coinsInFlight()[0];
        // `direct` skips the bounce and the ten second wait.
        EXPECT_EQ(coin->getState(), MVCoin::kFlying);
        EXPECT_FLOAT_EQ(coin->coinSprite->getScale(), 0.8f);
        // One frame short of the 60 frame flight: the coin is near its counter but has not paid.
        frames(59);
        // Almost at the counter of its kind, which the HUD draws at the top right.
        const engine::Vec2 counter(490.f, 1136.f - (gold ? 78.f : 34.f));
        EXPECT_LT(coin->coinSprite->getPosition().distance(counter), 40.f);
        EXPECT_DOUBLE_EQ(gold ? gm()->gold : gm()->coin, 0);
        // Frame 61 is past the end of the flight. The coin can still be read after it has paid,
        // because it stays in the layer, hidden, for reuse.
        frames(2);
        EXPECT_TRUE(coinsInFlight().empty());
        EXPECT_EQ(coin->coinSprite->getPosition(), counter);
        EXPECT_DOUBLE_EQ(gold ? gm()->gold : gm()->coin, gold ? 1 : 5);
    }
}

TEST_F(Coins, ATapInTheLastSecondOfTheWaitFliesAndPaysOnce) {
    ShowGold request = acorns(40);
    request.single = true;
    MVHarvestDrops::showGold(layer, request);
    // Half a second before the wait would end by itself, so that its end falls inside the flight
    // the tap starts.
    seconds(9.5f);
    MVCoin* coin = coinsInFlight().at(0);
    ASSERT_EQ(coin->getState(), MVCoin::kWaiting);
    tap(coin->coinSprite->getPosition() + engine::Vec2(3, -3));
    EXPECT_EQ(coin->getState(), MVCoin::kFlying);
    seconds(0.6f);  // the end of the wait passes during the flight
    EXPECT_EQ(coin->getState(), MVCoin::kFlying);
    seconds(0.5f);
    EXPECT_TRUE(coinsInFlight().empty());
    EXPECT_DOUBLE_EQ(gm()->coin, 40);
    // Long enough for another full wait and flight, so a second payment would show.
    seconds(12);
    EXPECT_DOUBLE_EQ(gm()->coin, 40);
}

TEST_F(Coins, ATapBesideACoinLeavesItWaiting) {
    ShowGold request = acorns(40);
    request.single = true;
    MVHarvestDrops::showGold(layer, request);
    seconds(1);
    MVCoin* coin = coinsInFlight().at(0);
    // 200 units above the coin is outside the area that reacts to a tap.
    tap(coin->coinSprite->getPosition() + engine::Vec2(0, 200));
    EXPECT_EQ(coin->getState(), MVCoin::kWaiting);
}

// 3.9 seeds make three coins with a share of 1.3 each, yet each pays exactly 1, and the acorn
// upgrade changes nothing: the total is 3.
TEST_F(Coins, SeedCoinsPayOneSeedEachWhateverTheirShareAndUpgrade) {
    store().setInt("ud_mv_get_coin_scale", 5);
    ShowGold request = seeds(3.9);
    request.direct = true;
    MVHarvestDrops::showGold(layer, request);
    EXPECT_EQ(coinsInFlight().size(), 3u);
    frames(30);
    EXPECT_DOUBLE_EQ(gm()->gold, 0);
    frames(31);
    EXPECT_DOUBLE_EQ(gm()->gold, 3);
    EXPECT_DOUBLE_EQ(gm()->coin, 0);
}

// Beyond the limit the coins can no longer stand for one seed each. 250 seeds in 100 coins must
// still pay 250, and 1000000.5 pays 1000000, as the part seed is dropped.
TEST_F(Coins, AHugeSeedPayoutIsFoldedIntoAHundredCoinsPayingTheExactTotal) {
    for (double total : {250.0, 1e6 + 0.5}) {
        SCOPED_TRACE(total);
        // The second total is paid on top of the first, so the gain is measured and not the
        // balance.
        const double before = gm()->gold;
        ShowGold request = seeds(total);
        request.direct = true;
        MVHarvestDrops::showGold(layer, request);
        EXPECT_EQ(coinsInFlight().size(), static_cast<size_t>(MVHarvestDrops::kMaxCoinsPerRequest));
        seconds(1.1f);
        EXPECT_TRUE(coinsInFlight().empty());
        EXPECT_DOUBLE_EQ(gm()->gold - before, std::floor(total));
    }
}

TEST_F(Coins, PayoutsThatWereNotEarnedPayNothingAndSayWhy) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ShowGold cases[] = {acorns(nan), acorns(-5), acorns(inf), seeds(nan), seeds(-3), seeds(inf)};
    for (const ShowGold& request : cases) {
        SCOPED_TRACE(request.amount);
        // Each refused request must log exactly one line of its own.
        logLines.clear();
        MVHarvestDrops::showGold(layer, request);
        EXPECT_TRUE(coinsInFlight().empty());
        EXPECT_EQ(logged("MVHarvestDrops::showGold"), 1);
    }
    // A null layer is accepted too and makes nothing.
    MVHarvestDrops::showGold(nullptr, acorns(5));
    seconds(12);
    EXPECT_DOUBLE_EQ(gm()->coin, 0);
    EXPECT_DOUBLE_EQ(gm()->gold, 0);
}

TEST_F(Coins, PaidCoinsComeBackForTheNextPayout) {
    ShowGold request = acorns(10);
    request.splitTen = true;
    request.direct = true;
    MVHarvestDrops::showGold(layer, request);
    seconds(1.1f);
    const size_t nodes = layer->getChildrenCount();
    EXPECT_EQ(MVCoin::pooledCount(), 10u);
    for (engine::Node* child : layer->getChildren())
        EXPECT_FALSE(child->isVisible());  // a paid coin is no longer seen

    // The same ten coins now start as ordinary ones, so whatever the direct flight left on them,
    // such as the hidden state and the 0.8 scale, must have been reset.
    request.direct = false;
    MVHarvestDrops::showGold(layer, request);
    EXPECT_EQ(layer->getChildrenCount(), nodes);  // no new node
    EXPECT_EQ(MVCoin::pooledCount(), 0u);
    for (MVCoin* coin : coinsInFlight()) {
        EXPECT_TRUE(coin->isVisible());
        EXPECT_EQ(coin->getState(), MVCoin::kBouncing);
        EXPECT_FLOAT_EQ(coin->coinSprite->getScale(), 1.f);
    }
    // A seed payout does not take the acorns' pictures.
    MVHarvestDrops::showGold(layer, seeds(2));
    EXPECT_EQ(layer->getChildrenCount(), nodes + 2);
    seconds(12);
    // Two payouts of ten acorns with no upgrade, and two seeds: reuse neither loses nor repeats a
    // payment.
    EXPECT_DOUBLE_EQ(gm()->coin, 20);
    EXPECT_DOUBLE_EQ(gm()->gold, 2);
}

TEST_F(Coins, TheDumpListsCoinsInFlight) {
    ShowGold request = seeds(2);
    request.position = engine::Vec2(200, 700);
    MVHarvestDrops::showGold(layer, request);
    nlohmann::json dump = MVHarvestDrops::describe(layer, nullptr);
    ASSERT_EQ(dump["coins"].size(), 2u);
    EXPECT_EQ(dump["coins"][0]["isGold"], true);
    EXPECT_EQ(dump["coins"][0]["state"], "bouncing");
    EXPECT_DOUBLE_EQ(dump["coins"][0]["x"].get<double>(), 200);
    EXPECT_TRUE(dump["bonusChara"].is_null());
    // Twelve seconds cover the ten second wait and the one second flight, so both coins have paid
    // and gone to the pool.
    seconds(12);
    dump = MVHarvestDrops::describe(layer, nullptr);
    EXPECT_TRUE(dump["coins"].empty());
    EXPECT_EQ(dump["coinsPooled"], 2);
}

}  // namespace
