#include "Classes/store/MVAdFunc.h"

#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/time/MainThreadQueue.h"

namespace {

MVAdFunc::RequestListener& requestListener() {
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

void MVAdFunc::setRequestListener(RequestListener listener) {
    requestListener() = std::move(listener);
}
