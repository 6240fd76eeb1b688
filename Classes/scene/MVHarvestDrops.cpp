/*
 * Turns payouts into coins and treasures on the harvest layer and decides when the magic cat flies
 * in. A coin request is checked, given a number of coins and split among them; a treasure is
 * checked by kind and amount, then dropped as one node. The cat runs on a clock kept for the whole
 * process: its last visit is read from the save once, on the first check that gets past the stage
 * and pause tests, and written back at each visit. A reset clears that clock, so the next such
 * check reads the save again.
 */
#include "Classes/scene/MVHarvestDrops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVBonusChara.h"
#include "Classes/scene/MVCoin.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVTreasure.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVResetOrder.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/ui/MVShowGold.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/nodes/Sprite.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"

namespace MVHarvestDrops {

namespace {

constexpr int kTreasureZ = 72;
constexpr int kCatZ = 73;
constexpr unsigned kCatFromStage = 21;
constexpr const char* kCatTimeKey = MVSaveKey::kBonusCharaTime;

// The cat's clock, read from the save on the first check of the process.
struct CatClock {
    bool loaded = false;
    int64_t lastAppearance = 0;
    int64_t interval = 0;
};

CatClock& catClock() {
    static CatClock clock;
    // The first use of the clock also registers its reset, and the static makes that happen just
    // once; the comma expression is there to give the initializer a value.
    static const bool registered =
        (engine::registerProcessReset("MVHarvestDrops", MVResetOrder::kHarvestDrops, &MVHarvestDrops::reset),
         true);
    (void)registered;
    return clock;
}

// The remainder is 0, 1 or 2, so the result is 300, 305 or 310. It is not saved: a new process
// draws again and measures from the saved visit.
int64_t drawInterval() {
    return 300 + 5 * (engine::Random::rand() % 3);
}

// The saved time of the last visit; a damaged one counts as never (NaN, negative) or as now (ahead
// of the clock), so the cat neither comes every second nor stays away for years.
int64_t savedAppearance(int64_t now) {
    const double saved = engine::Store::getInstance().getDouble(kCatTimeKey, 0.0);
    // NaN needs its own test because ordering comparisons with it are false. After both checks the
    // value lies between 0 and now, which keeps the cast to an integer below well defined.
    if (std::isnan(saved) || saved < 0.0) {
        engine::logWarn("MVHarvestDrops: damaged %s (%f); the cat counts as never seen", kCatTimeKey, saved);
        return 0;
    }
    if (saved > static_cast<double>(now)) {
        engine::logWarn("MVHarvestDrops: %s (%f) lies ahead of the clock; counted from now", kCatTimeKey,
                        saved);
        return now;
    }
    return static_cast<int64_t>(saved);
}

const char* coinStateName(MVCoin::State state) {
    switch (state) {
        case MVCoin::kBouncing:
            return "bouncing";
        case MVCoin::kWaiting:
            return "waiting";
        case MVCoin::kFlying:
            return "flying";
        case MVCoin::kPaid:
            break;
    }
    return "paid";
}

const char* catStateName(MVBonusChara::State state) {
    switch (state) {
        case MVBonusChara::kFlyingIn:
            return "flyingIn";
        case MVBonusChara::kHovering:
            return "hovering";
        case MVBonusChara::kLeaving:
            return "leaving";
        case MVBonusChara::kHidden:
            break;
    }
    return "hidden";
}

}  // namespace

// The order of the rules matters: seeds ignore the split flags, and single beats both of them.
// Seeds give one coin per whole seed, so 7.9 gives 7, 0.5 gives none and 250 gives 100; the limit
// is tested before the cast, so a huge amount cannot overflow int. Acorns give at least one coin,
// even for an amount of 0.
int coinCount(const ShowGold& request) {
    const double amount = request.amount;
    if (request.isGold) return amount >= kMaxCoinsPerRequest ? kMaxCoinsPerRequest : static_cast<int>(amount);
    if (request.single) return 1;
    if (request.splitTen) return amount >= 10.0 ? 10 : 1;
    if (request.splitTwenty) return 20;
    return amount >= 10.0 ? 3 + engine::Random::rand() % 3 : 1;
}

void showGold(engine::Node* layer, const ShowGold& request) {
    const double amount = request.amount;
    if (layer == nullptr) {
        engine::logWarn("MVHarvestDrops::showGold: no layer for the coins of %f", amount);
        return;
    }
    // coinCount relies on this test: NaN would fail its limit check and reach the cast to int.
    if (!std::isfinite(amount) || amount < 0.0) {
        engine::logWarn("MVHarvestDrops::showGold: ignoring a payout of %f %s", amount,
                        request.isGold ? "seeds" : "acorns");
        return;
    }
    const int count = coinCount(request);
    if (count <= 0) return;  // less than one seed

    // Seeds pay whole seeds: one per coin, or an even share of the whole part when folded.
    const double seeds = std::floor(amount);
    const double seedsEach = std::floor(seeds / count);
    // Seeds left by the division go one each to the first coins. For 250.5 there are 100 coins and
    // 250 whole seeds: 2 each with 50 left, so 50 coins carry 3 and 50 carry 2, which is 250
    // again.
    double seedsLeft = seeds - seedsEach * count;

    // A position of exactly (0, 0) means that the request names no place.
    const engine::Vec2 spawn = request.position == engine::Vec2(0, 0)
                                   ? engine::Vec2(100.f, Glimmora::ad_height + 580.f)
                                   : request.position;
    for (int i = 0; i < count; ++i) {
        MVCoin* coin = MVCoin::spawn(layer, request.isGold, request.direct, spawn);
        if (coin == nullptr) return;
        coin->amount = amount / count;
        if (request.isGold) {
            coin->seeds = seedsEach + (seedsLeft >= 1.0 ? 1.0 : 0.0);
            if (seedsLeft >= 1.0) seedsLeft -= 1.0;
        }
        if (!request.direct) coin->startAnimation(spawn);
    }
}

void showTreasure(engine::Node* layer, const TreasureDrop& drop) {
    if (layer == nullptr) {
        engine::logWarn("MVHarvestDrops::showTreasure: no layer for the treasure");
        return;
    }
    const bool paysAmount = drop.kind == MVTreasure::kAcorns || drop.kind == MVTreasure::kSeeds;
    if (drop.kind < 0 || drop.kind >= MVTreasure::kKindCount) {
        engine::logWarn("MVHarvestDrops::showTreasure: no treasure of kind %d", drop.kind);
        return;
    }
    // Acorns and seeds are the kinds that pay an amount; the others are dropped whatever their
    // amount holds.
    if (paysAmount && (!std::isfinite(drop.amount) || drop.amount < 0.0)) {
        engine::logWarn("MVHarvestDrops::showTreasure: ignoring a treasure of %f", drop.amount);
        return;
    }
    MVTreasure* treasure = MVTreasure::create();
    if (treasure == nullptr) return;
    treasure->amount = drop.amount;
    treasure->kind = drop.kind;
    layer->addChild(treasure, kTreasureZ);
    treasure->startAnimation(drop.position);
}

// The cat pointer is passed by reference, so the cat made on the first visit reaches the caller
// and is used again on later ones.
void checkBonusChara(engine::Node* layer, MVBonusChara*& bonusChara) {
    auto* manager = MVGameManager::getInstance();
    if (layer == nullptr || manager->stageNum() < kCatFromStage || manager->isNowPause()) return;
    const int64_t now = engine::Clock::now();
    CatClock& clock = catClock();
    if (!clock.loaded) {
        clock.loaded = true;
        clock.lastAppearance = savedAppearance(now);
        clock.interval = drawInterval();
    }
    // A last visit 200 ago with an interval of 305 leaves 105 to wait. A visit that counts as
    // never has time 0, which on a normal clock brings the cat at once.
    if (now - clock.lastAppearance < clock.interval) return;

    auto* tutorial = MVTutorialManager::getInstance();
    if (!tutorial->isRead(MVTutorialStep::kMagicCat)) tutorial->open(MVTutorialStep::kMagicCat, nullptr);
    if (bonusChara == nullptr) {
        bonusChara = MVBonusChara::create();
        // Nothing on the clock has changed yet, so a cat that could not be made is tried again at
        // the next check.
        if (bonusChara == nullptr) return;
        layer->addChild(bonusChara, kCatZ);
    }
    bonusChara->appear();
    manager->bonusCharaShown = true;
    clock.lastAppearance = now;
    clock.interval = drawInterval();
    auto& store = engine::Store::getInstance();
    store.setDouble(kCatTimeKey, static_cast<double>(now));
    store.flush();
}

void updateBonusChara(MVBonusChara* bonusChara, float dt) {
    if (bonusChara != nullptr) bonusChara->updateCheck(dt);
}

nlohmann::json describe(engine::Node* layer, const MVBonusChara* bonusChara) {
    nlohmann::json coins = nlohmann::json::array();
    nlohmann::json treasures = nlohmann::json::array();
    if (layer != nullptr) {
        for (engine::Node* child : layer->getChildren()) {
            if (auto* coin = dynamic_cast<MVCoin*>(child)) {
                if (!coin->isInFlight()) continue;
                const engine::Vec2 p = coin->coinSprite->getPosition();
                coins.push_back({{"amount", coin->amount},
                                 {"isGold", coin->isGold},
                                 {"seeds", coin->isGold ? coin->seeds : 0.0},
                                 {"x", p.x},
                                 {"y", p.y},
                                 {"state", coinStateName(coin->getState())}});
            } else if (auto* treasure = dynamic_cast<MVTreasure*>(child)) {
                const engine::Vec2 p = treasure->treasureSprite->getPosition();
                treasures.push_back({{"amount", treasure->amount},
                                     {"kind", treasure->kind},
                                     {"x", p.x},
                                     {"y", p.y},
                                     {"collected", treasure->isCollected()}});
            }
        }
    }
    nlohmann::json cat = nullptr;
    if (bonusChara != nullptr) {
        const engine::Vec2 p = bonusChara->charaSprite->getPosition();
        cat = {{"state", catStateName(bonusChara->getState())},
               {"visible", bonusChara->isVisible()},
               {"stayTimer", bonusChara->stayTimer},
               {"x", p.x},
               {"y", p.y}};
    }
    // Asking for the clock does not load it, so a dump never triggers a read of the save.
    const CatClock& clock = catClock();
    nlohmann::json catClockJson = nullptr;
    if (clock.loaded) catClockJson = {{"lastAppearance", clock.lastAppearance}, {"interval", clock.interval}};
    return {{"coins", coins},
            {"coinsPooled", MVCoin::pooledCount()},
            {"treasures", treasures},
            {"bonusChara", cat},
            {"bonusCharaClock", catClockJson}};
}

void reset() {
    catClock() = CatClock{};
    MVParticleManager::resetForNewRun();
}

}  // namespace MVHarvestDrops
