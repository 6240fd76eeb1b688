// Lifecycle, pause reasons and the two balances.
#include "Classes/model/MVGameManager.h"

#include <cmath>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVResetOrder.h"
#include "Classes/shell/MVSaveKeys.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"

namespace {

MVGameManager* instance = nullptr;
// Not reset by destroyInstance(), so serials never repeat within a process: the first instance
// gets 1, the one made after a simulated restart gets 2.
uint64_t instancesMade = 0;

constexpr int kTextNotEnoughGold = 522;

// A balance read from a damaged store must not poison every later sum.
double sanitizedBalance(double value, const char* key) {
    // isfinite() turns away NaN and both infinities, the second test negative balances; a saved -5
    // loads as 0.
    if (std::isfinite(value) && value >= 0.0) return value;
    engine::logWarn("MVGameManager: saved %s is not a valid balance (%f); using 0", key, value);
    return 0.0;
}

}  // namespace

MVGameManager* MVGameManager::getInstance() {
    if (instance == nullptr) {
        engine::registerProcessReset("MVGameManager", MVResetOrder::kGameManager, &destroyInstance);
        // The pointer is set before init() runs, so a getInstance() call made during loading gets
        // this object instead of starting another one.
        instance = new MVGameManager();
        instance->serial_ = ++instancesMade;
        instance->init();
    }
    return instance;
}

MVGameManager* MVGameManager::existingInstance() {
    return instance;
}

void MVGameManager::destroyInstance() {
    delete instance;
    instance = nullptr;
}

bool MVGameManager::init() {
    auto& store = engine::Store::getInstance();
    if (store.isFileUnread()) {
        // The player's save cannot be read yet: the game starts from defaults, and takes the save's
        // values when it can be read.
        store.setFileReadListener("MVGameManager", [] {
            // The listener captures no object and looks the instance up when it runs, because the
            // one that registered it may have been destroyed by then.
            if (instance == nullptr) return;
            if (instance->loading_) {
                // A reload in the middle of loadFromStore() would mix two sets of values, so only
                // a flag is set here and init() loads again once the first pass is complete.
                instance->readWhileLoading_ = true;
            } else {
                instance->reloadFromFile();
            }
        });
    }
    loading_ = true;
    loadFromStore();
    // Read in the middle of loading: nothing was earned yet, the save's values are simply taken.
    if (readWhileLoading_) loadFromStore();
    loading_ = false;
    readWhileLoading_ = false;
    // Taken after the second load, if there was one, so values that came from the save don't count
    // as gains of the session.
    launch_.coin = coin;
    launch_.gold = gold;
    launch_.playerLv = playerLv;
    launch_.partyLevels = partyLevels;
    launch_.skillLevels.clear();
    for (const MVSkillData& skill : skills)
        launch_.skillLevels.push_back(skill.level);
    launch_.waitCutLevels = waitCutLevels;
    launch_.coinScale = getCoinScaleLevel();
    launch_.time = engine::Clock::now();
    return true;
}

void MVGameManager::loadFromStore() {
    auto& store = engine::Store::getInstance();
    coin = sanitizedBalance(store.getDouble(MVSaveKey::kCoinCount, 0.0), MVSaveKey::kCoinCount);
    gold = sanitizedBalance(store.getDouble(MVSaveKey::kGoldCount, 0.0), MVSaveKey::kGoldCount);
    playerLv = store.getInt(MVSaveKey::kUserLv, 1);
    if (playerLv < 1) {
        engine::logWarn("MVGameManager: saved ud_mv_user_lv %d is below 1; using 1", playerLv);
        playerLv = 1;
    }
    criticalRate = 1;
    // Derives playerAtk from playerLv, so it has to follow the correction above; level 1 gives 1 *
    // (0 + 1) * 10 = 10.
    setPlayerLv();
    initSkillData();
    initPartyData();
    initEnemyData();
    initStageData();
    store.flush();
    // Sums the records that initPartyData() built, so it can't run before it.
    reloadParty();
}

bool MVGameManager::isNowPause() const {
    return transitionPause || popupPause || tutorialPause || adPause || dialogPause;
}

void MVGameManager::holdPopupPause() {
    // Only the first hold remembers the earlier state. With two popups up the count goes 1, 2; the
    // first release leaves 1 and the pause stays, the second reaches 0 and puts the remembered
    // value back.
    if (popupHolds_++ == 0) pauseBeforeHolds_ = popupPause;
    popupPause = true;
}

void MVGameManager::releasePopupPause() {
    if (popupHolds_ <= 0) {
        engine::logWarn("MVGameManager: a popup pause released that was not held; ignored");
        return;
    }
    if (--popupHolds_ == 0) popupPause = pauseBeforeHolds_;
}

void MVGameManager::attack(double damage) {
    enemyHp -= damage;
    // The negated test also catches NaN, which a plain "enemyHp <= 0.0" would let through.
    if (!(enemyHp > 0.0)) enemyHp = 0.0;
}

void MVGameManager::setNowCoin(double value) {
    // A NaN amount comes from a broken computation; it must neither reach nor wipe the balance.
    if (std::isnan(value)) {
        engine::logWarn("MVGameManager::setNowCoin: ignoring a NaN amount; the balance stays %f", coin);
        return;
    }
    // Raised only for a gain, and while `coin` still holds the old balance.
    if (coin < value) MVGameEvents::dispatch(MVEvent::kGetCoin);
    coin = value > 0.0 ? value : 0.0;
    auto& store = engine::Store::getInstance();
    store.setDouble(MVSaveKey::kCoinCount, coin);
    store.flush();
}

// Earns with a positive delta and spends with a negative one; false means the balance is
// unchanged. With 30 gold a delta of -50 would leave -20, so the player gets the dialog and the
// caller false, while -30 is accepted and leaves 0. Callers must check the result before handing
// over what was paid for.
bool MVGameManager::addGold(double delta) {
    if (std::isnan(delta)) {
        engine::logWarn("MVGameManager::addGold: ignoring a NaN amount");
        return false;
    }
    if (delta > 0.0) {
        MVGameEvents::dispatch(MVEvent::kGetGold);
    } else if (delta + gold < 0.0) {
        MVPopupData dialog;
        dialog.type = MVPopupType::kDialog;
        dialog.value = 0;
        dialog.text = MVLang::lang(kTextNotEnoughGold);
        dialog.buttonCallback = [](engine::Ref* button) {
            // Only the button with tag 1 leads on to the shop; any other answer ends here.
            if (MVPopupData::pressedButtonTag(button) != 1) return;
            MVPopupData shop;
            shop.type = MVPopupType::kShop;
            MVGameEvents::showPopup(shop);
        };
        MVGameEvents::showPopup(dialog);
        return false;
    }
    gold = delta + gold;
    if (gold < 0.0) gold = 0.0;
    auto& store = engine::Store::getInstance();
    store.setDouble(MVSaveKey::kGoldCount, gold);
    store.flush();
    return true;
}
