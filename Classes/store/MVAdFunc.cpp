#include "Classes/store/MVAdFunc.h"

#include <memory>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"

namespace {

MVAdFunc::RequestListener& requestListener() {
    // A function-local static exists from its first use, so a listener can be set without
    // depending on the order in which other files' globals are built.
    static MVAdFunc::RequestListener listener;
    return listener;
}

void record(const char* operation) {
    engine::logInfo("MVAdFunc::%s", operation);
    if (requestListener()) requestListener()(operation);
}

}  // namespace

int MVAdFunc::getAdLang() {
    return MVUtil::getLang() == eMVLanguageJapanese ? 1 : 2;
}

// The switch between the two ad worlds: nend, i-mobile and AMoAd are used only when this is true,
// and interstitials go to AdMob when it is false.
bool MVAdFunc::isAdJP() {
    return getAdLang() == 1;
}

void MVAdFunc::getAdSettingData() {
    record("getAdSettingData");
    // Without a server address the request fails at once; like any failed request it still raises
    // the event (on the main thread, never inside the caller) so that start-up goes on.
    engine::logError("ERROR : %s", "no ad-settings server is configured in this build");
    engine::MainThreadQueue::getInstance().post(
        [] { engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kLoadAdSettings); });
}

void MVAdFunc::reloadAd() {
    record("reloadAd");
}

void MVAdFunc::loadInterstitialAd() {
    record("loadInterstitialAd");
}

void MVAdFunc::resetInterstitialAd() {
    record("resetInterstitialAd");
}

void MVAdFunc::showInterstitialAd() {
    record("showInterstitialAd");
}

void MVAdFunc::pauseAd() {
    record("pauseAd");
}

void MVAdFunc::showVideoAds(std::function<void(bool)> completion) {
    record("showVideoAds");
    MVSounds::stopBGM();
    MVGameManager::getInstance()->adPause = true;
    auto& events = engine::EventDispatcher::getInstance();
    events.removeCustomEventListeners(MVEvent::kCompleteVideoAd);
    events.removeCustomEventListeners(MVEvent::kVideoAdRewardOk);
    // The mark is set before the reward is paid and cleared after: a kill in between lets the next
    // launch pay the seed.
    events.addCustomEventListener(MVEvent::kCompleteVideoAd, [](engine::EventCustom*) {
        auto& store = engine::Store::getInstance();
        store.setBool("ud_mv_ad_movie_view", true);
        store.flush();
    });
    // A host that reports the same video twice pays it once.
    auto paid = std::make_shared<bool>(false);
    events.addCustomEventListener(MVEvent::kCompleteVideoAd, [completion, paid](engine::EventCustom*) {
        MVGameManager::getInstance()->adPause = false;
        if (completion && !*paid) {
            *paid = true;
            completion(true);
        }
        MVSounds::reloadBGM();
        auto& store = engine::Store::getInstance();
        store.setBool("ud_mv_ad_movie_view", false);
        store.flush();
    });
    glimmora::callHost([](glimmora::Host& host) { return host.showAdstirMediation(); });
}

// Replaces the earlier listener; an empty function turns the reports off, since record tests it
// before calling.
void MVAdFunc::setRequestListener(RequestListener listener) {
    requestListener() = std::move(listener);
}
