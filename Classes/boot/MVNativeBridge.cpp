#include "Classes/boot/MVNativeBridge.h"

#include <algorithm>
#include <cmath>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"

namespace glimmora::bridge {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Seconds to milliseconds for the notification queries; anything that is not a positive finite
// wait means "nothing to wait for".
int64_t toMilliseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
    const double milliseconds = seconds * 1000.0;
    // A wait beyond the 64-bit range cannot be converted, and no host could schedule it.
    if (!(milliseconds < 9.2e18)) {
        engine::logWarn("notification wait of %g s is out of range; nothing to wait for", seconds);
        return 0;
    }
    return static_cast<int64_t>(milliseconds);
}

}  // namespace

void callCustomEvent(const char* name) {
    if (name == nullptr) {
        engine::logWarn("callCustomEvent: the host sent no event name; ignored");
        return;
    }
    callCustomEvent(std::string(name));
}

void callCustomEvent(const std::string& name) {
    engine::logInfo("%sの通知を発行しました！(FromAndroidNative)", name.c_str());
    engine::MainThreadQueue::getInstance().post(
        [name] { engine::EventDispatcher::getInstance().dispatchCustomEvent(name); });
}

void addGold(int amount) {
    // A purchase never takes seeds away: a negative credit would spend the player's seeds and
    // offer to sell more, so it is refused here.
    if (amount < 0) {
        engine::logWarn("addGold: refusing a negative purchase credit of %d seeds", amount);
        return;
    }
    MVGameManager::getInstance()->addGold(static_cast<double>(amount));
    engine::Value bought(amount);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kCompleteBuy, &bought);
}

void setLang(int language) {
    MVUtil::setLang(MVUtil::languageFromHost(language));
}

int64_t getSkillOkTime() {
    double longest = 0.0;
    for (const MVSkillData& skill : MVGameManager::getInstance()->skills) {
        // An active skill still has its whole recovery ahead of it.
        if (skill.state == MVSkillData::kRecovering) longest = std::max(longest, skill.time);
        if (skill.state == MVSkillData::kActive) longest = std::max(longest, skill.recovery);
    }
    return toMilliseconds(longest);
}

int64_t getCanOpenPartyTime() {
    MVGameManager* manager = MVGameManager::getInstance();
    for (const MVPartyData& entry : manager->getPartyList(true)) {
        if (entry.level != 0) continue;
        const double cost = MVGameManager::getPartyLvUpCost(entry.costBase, 0);
        const double shortfall = cost - manager->coin;
        if (!(shortfall > 0.0)) return 0;
        const double perSecond = manager->getBackgroundCoin(1.0);
        if (!(perSecond > 0.0)) return 0;  // nothing is earned in the background
        const double seconds = shortfall / perSecond;
        return seconds < kSecondsPerDay ? toMilliseconds(seconds) : 0;
    }
    return 0;
}

bool isAllPartyOpened() {
    for (const MVPartyData& entry : MVGameManager::getInstance()->getPartyList(true)) {
        if (entry.level <= 0) return false;
    }
    return true;
}

void onIapCallback(const std::vector<std::string>& ids, const std::vector<std::string>& prices) {
    if (prices.size() < ids.size()) {
        engine::logWarn(
            "onIapCallback: %zu product ids but only %zu prices; the %zu unpriced products are left out",
            ids.size(), prices.size(), ids.size() - prices.size());
    }
    MVGameManager* manager = MVGameManager::getInstance();
    manager->shopItems.clear();
    const size_t count = std::min(ids.size(), prices.size());
    for (size_t i = 0; i < count; ++i) {
        MVShopData item;
        item.priceText = prices[i];
        item.productId = ids[i];
        manager->shopItems.push_back(item);
    }
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kLoadShopItem);
    auto& store = engine::Store::getInstance();
    store.setBool(MVSaveKey::kShopItemLoad, true);
    store.flush();
}

}  // namespace glimmora::bridge
