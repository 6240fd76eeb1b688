/*
 * Fetches the ad settings, draws a network from them by percentage, and runs banners,
 * interstitials and rewarded videos. A downloaded document passes a size check and a parser before
 * it replaces settings_, which getSSPID reads for each draw. The nend and i-mobile interstitials
 * each move through idle, loading and loaded in states_, and loads start from idle. Network
 * banners and interstitials are for Japanese; other languages get an AdMob interstitial from the
 * host. A finished video sets a saved flag that stays set until its seed is credited.
 */
#include "Classes/services/MVAdFunc.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "Classes/model/MVGameManager.h"
#include "Classes/services/MVAdConfig.h"
#include "Classes/services/MVAdNetworks.h"
#include "Classes/services/MVServerAddress.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVResetOrder.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Random.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/MessageBox.h"

namespace {

using MVAdConfig::kNetworkAMoAd;
using MVAdConfig::kNetworkIMobile;
using MVAdConfig::kNetworkNend;

constexpr int kTextVideoRewardPaid = 148;
// receiveSettings writes the last document that could be parsed under this key, as the raw text.
constexpr const char* kSavedSettingsKey = "ad_saved_ad_settings";
constexpr const char* kMovieViewKey = MVSaveKey::kAdMovieView;
// An ad-settings document is a few hundred bytes; anything this large is not one.
constexpr size_t kMaxSettingsBytes = 64 * 1024;
// A network whose loads keep failing is asked again at once the first time, then after waits that
// double up to a minute, so a network that is down is not asked every frame.
constexpr float kLongestRetryWaitSeconds = 60.f;

// Load states of an interstitial. loadInterstitials starts a load from kIdle only, so a network
// left in kLoading or kLoaded is not asked again.
enum { kIdle = 0, kLoading = 1, kLoaded = 2 };

MVAdFunc* instance = nullptr;

// A static inside a function is built on first use, so the listener can be set or asked for at any
// time, whatever order the program's globals start in.
MVAdFunc::RequestListener& requestListener() {
    static MVAdFunc::RequestListener listener;
    return listener;
}

void record(const char* operation) {
    engine::logInfo("MVAdFunc::%s", operation);
    if (requestListener()) requestListener()(operation);
}

// A decimal number held in a JSON string ("97"), as the settings write every number.
bool readNumberText(const nlohmann::json& object, const char* key, int& out) {
    // Leaves three outcomes: a missing key gives 0 and true, valid text gives its number and true,
    // and everything else gives false. A placement without "pid" therefore becomes placement 0.
    auto it = object.find(key);
    if (it == object.end()) {
        out = 0;  // a missing number reads as "0"
        return true;
    }
    if (!it->is_string()) return false;
    const std::string& text = it->get_ref<const std::string&>();
    // Ten characters are enough for INT_MAX, 2147483647; longer text is refused before any
    // conversion.
    if (text.empty() || text.size() > 10) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A minus counts only as the first of several characters: "-5" passes, while "-" and "5-"
        // are refused. Spaces and a plus sign, which strtol would accept, are refused as well.
        if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-' && text.size() > 1)) return false;
    }
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Ten digits can still be too large. "9999999999" fails the INT_MAX test where long has 64
    // bits, and sets errno where it has 32.
    if (errno != 0 || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// The settings in a document, or false with the reason when it is not an ad-settings document.
bool readSettings(const std::string& text, std::vector<MVAdData>& out, std::string& why) {
    // With exceptions switched off, bad text gives a discarded value instead of a throw. The
    // returns below use the comma operator: they store the reason in why and then return false.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return why = "not JSON", false;
    if (!doc.is_array()) return why = "not a JSON array", false;
    std::vector<MVAdData> settings;
    for (const nlohmann::json& entry : doc) {
        if (!entry.is_object()) return why = "a placement that is not an object", false;
        MVAdData data;
        if (!readNumberText(entry, "pid", data.placement))
            return why = "\"pid\" is not a number in a string", false;
        auto shares = entry.find("ad_data");
        // A placement without "ad_data" is kept with an empty list of shares, and getSSPID then
        // answers -1 for it.
        if (shares != entry.end()) {
            if (!shares->is_array()) return why = "\"ad_data\" is not an array", false;
            for (const nlohmann::json& item : *shares) {
                if (!item.is_object()) return why = "a share that is not an object", false;
                MVAdShare share;
                if (!readNumberText(item, "sid", share.network))
                    return why = "\"sid\" is not a number in a string", false;
                if (!readNumberText(item, "per", share.percent))
                    return why = "\"per\" is not a number in a string", false;
                if (share.percent < 0 || share.percent > 100)
                    return why = "\"per\" is outside 0 to 100", false;
                data.shares.push_back(share);
            }
        }
        settings.push_back(std::move(data));
    }
    // Assigned at the very end, so a document that turns out bad halfway leaves out as the caller
    // passed it.
    out = std::move(settings);
    return true;
}

}  // namespace

// Creates the manager on first use and registers destroyInstance, so a process reset deletes it
// and the next call builds a fresh one.
MVAdFunc* MVAdFunc::getInstance() {
    if (instance == nullptr) {
        engine::registerProcessReset("MVAdFunc", MVResetOrder::kAdFunc, &destroyInstance);
        instance = new MVAdFunc();
        instance->init();
    }
    return instance;
}

void MVAdFunc::destroyInstance() {
    delete instance;
    instance = nullptr;
}

MVAdFunc::MVAdFunc() = default;

// Ends what could still reach this object: the running request, and the retry timers and the
// credit listener, which both hold this. The other callbacks go through getInstance() or instance
// and hold no pointer.
MVAdFunc::~MVAdFunc() {
    if (settingsRequest_ != 0) engine::HttpClient::getInstance().cancel(settingsRequest_);
    if (auto* scheduler = engine::Director::getInstance().getScheduler())
        scheduler->unscheduleAllForTarget(this);
    if (rewardCreditListener_ != 0)
        engine::EventDispatcher::getInstance().removeEventListener(rewardCreditListener_);
}

// nend and i-mobile are the two networks with interstitials here, so they alone get an entry.
// AMoAd is used for banners.
void MVAdFunc::init() {
    states_[kNetworkNend] = kIdle;
    states_[kNetworkIMobile] = kIdle;
}

int MVAdFunc::getAdLang() {
    return MVUtil::getLang() == eMVLanguageJapanese ? 1 : 2;
}

bool MVAdFunc::isAdJP() {
    return getAdLang() == 1;
}

// A network without an entry counts as idle. That includes -1, the answer of a draw that chose
// nobody, so showInterstitial can pass its draw in unchecked.
int MVAdFunc::interstitialState(int network) const {
    auto it = states_.find(network);
    return it == states_.end() ? kIdle : it->second;
}

void MVAdFunc::setState(int network, int state) {
    states_[network] = state;
}

// --- the settings ---

void MVAdFunc::getAdSettingData() {
    record("getAdSettingData");
    MVAdFunc* self = getInstance();
    const std::string url = MVServerAddress::documentUrl(MVAdConfig::kSettingsDocument);
    if (url.empty()) {
        // Like any failed request: the event still follows, on the main thread, so start-up goes on.
        engine::logError("ERROR : %s", "no ad-settings server is configured in this build");
        // Posted and not sent at once, so the event comes after this call has returned, as it
        // would with a real request.
        engine::MainThreadQueue::getInstance().post(
            [] { engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kLoadAdSettings); });
        return;
    }
    // A return to the foreground while an older request still waits: the newer one decides.
    if (self->settingsRequest_ != 0) engine::HttpClient::getInstance().cancel(self->settingsRequest_);
    self->settingsRequest_ =
        engine::HttpClient::getInstance().get(url, [](const engine::HttpResponse& response) {
            // The id is cleared first, because this request is over and must not be cancelled
            // later. The event follows on success and on failure, after the settings are in place,
            // so a listener can draw from them straight away.
            MVAdFunc* manager = getInstance();
            manager->settingsRequest_ = 0;
            if (!response.succeeded()) {
                engine::logError("ERROR : %s", response.error.c_str());
                manager->receiveSettings("");
            } else {
                manager->receiveSettings(response.bodyText());
            }
            engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kLoadAdSettings);
        });
}

// Empty text, the sign of a failed request, and text of more than 65536 bytes leave both settings_
// and the stored copy as they were.
void MVAdFunc::receiveSettings(const std::string& text) {
    if (text.empty()) return;
    if (text.size() > kMaxSettingsBytes) {
        engine::logError("MVAdFunc: the ad settings are %zu bytes, more than %zu; the earlier ones stay",
                         text.size(), kMaxSettingsBytes);
        return;
    }
    // Only a document that is used is kept as the last one received.
    if (!parseAdJson(text)) return;
    auto& store = engine::Store::getInstance();
    store.setString(kSavedSettingsKey, text);
    store.flush();
}

// Replaces the settings as a whole or not at all. It does not touch the store, so the caller
// decides whether the text is kept.
bool MVAdFunc::parseAdJson(const std::string& text) {
    std::vector<MVAdData> settings;
    std::string why;
    if (!readSettings(text, settings, why)) {
        engine::logError("MVAdFunc::parseAdJson: %s; the earlier ad settings stay", why.c_str());
        return false;
    }
    getInstance()->settings_ = std::move(settings);
    return true;
}

// Draws a network for a placement, or -1 when the placement is unknown, has no shares or the draw
// falls beyond them. If a placement is listed twice, the first entry counts.
int MVAdFunc::getSSPID(int placement) {
    const auto& settings = getInstance()->settings_;
    auto it = std::find_if(settings.begin(), settings.end(),
                           [placement](const MVAdData& d) { return d.placement == placement; });
    if (it == settings.end() || it->shares.empty()) return -1;
    const int draw = static_cast<int>(engine::Random::next() % 100);
    // Each share owns exactly its percentage of the 100 draws: 50 % is draws 0-49, and a share of
    // 0 % is never drawn.
    int sum = 0;
    for (const MVAdShare& share : it->shares) {
        sum += share.percent;
        // The comparison is strict because draws start at 0. With shares of 50 and 30, a draw of
        // 49 takes the first, 50 to 79 the second, and 80 to 99 pass the loop and answer -1.
        if (sum > draw) return share.network;
    }
    return -1;
}

// --- banners ---

void MVAdFunc::reloadAd() {
    record("reloadAd");
    getInstance()->reload();
}

void MVAdFunc::reload() {
    if (!isAdJP()) return;
    const int chosen = getSSPID(MVAdConfig::kPlacementBanner);
    // Without a choice the banner on screen stays as it is; hiding starts after this line.
    if (chosen == -1) return;
    const auto ads = MVAdNetworks::current();
    // The networks not chosen are hidden before the chosen one is shown, so two banners do not
    // overlap. A handle of -1 means that no i-mobile banner has been made yet, so there is nothing
    // to hide.
    if (chosen != kNetworkNend) MVUtil::removeNendBanner();
    if (chosen != kNetworkIMobile && imobileBannerHandle_ != -1)
        ads->imobileSetVisibility(imobileBannerHandle_, false);
    if (chosen != kNetworkAMoAd) ads->amoadHide(MVAdConfig::kAMoAdBannerId);
    switch (chosen) {
        case kNetworkNend:
            MVUtil::addNendBanner();
            break;
        case kNetworkIMobile:
            // The spot is registered and shown once. After that the handle is kept, and later
            // calls switch the same banner on and off.
            if (imobileBannerHandle_ == -1) {
                ads->imobileRegisterInlineSpot(MVAdConfig::kIMobilePublisherId, MVAdConfig::kIMobileMediaId,
                                               MVAdConfig::kIMobileBannerSpotId);
                imobileBannerHandle_ = ads->imobileShowInline(MVAdConfig::kIMobileBannerSpotId, 1, 1, 0);
            } else {
                ads->imobileSetVisibility(imobileBannerHandle_, true);
            }
            break;
        case kNetworkAMoAd:
            if (!amoadRegistered_) {
                ads->amoadRegisterInline(MVAdConfig::kAMoAdBannerId, 0, 2, 3, 1, 0, 0);
                amoadRegistered_ = true;
            }
            ads->amoadShow(MVAdConfig::kAMoAdBannerId);
            break;
        default:
            // The other banners are already hidden at this point, so a network number without a
            // case leaves the banner place empty.
            engine::logWarn("MVAdFunc::reloadAd: network %d has no banner", chosen);
            break;
    }
}

// Hides the banners of all three networks but keeps the i-mobile handle and the AMoAd
// registration, so the next reloadAd can show them without registering again.
void MVAdFunc::pauseAd() {
    record("pauseAd");
    if (!isAdJP()) return;
    MVAdFunc* self = getInstance();
    const auto ads = MVAdNetworks::current();
    ads->nendPause();
    ads->nendHideBannerView();
    if (self->imobileBannerHandle_ != -1) ads->imobileSetVisibility(self->imobileBannerHandle_, false);
    ads->amoadHide(MVAdConfig::kAMoAdBannerId);
}

// --- interstitials ---

void MVAdFunc::loadInterstitialAd() {
    record("loadInterstitialAd");
    getInstance()->loadInterstitials();
}

// Can be called at any time: a network that is loading or loaded is skipped.
void MVAdFunc::loadInterstitials() {
    if (!isAdJP()) return;
    if (interstitialState(kNetworkNend) == kIdle) loadNend();
    if (interstitialState(kNetworkIMobile) == kIdle) loadIMobile();
}

void MVAdFunc::loadNend() {
    auto& events = engine::EventDispatcher::getInstance();
    // Each load adds its listeners anew, so the old ones go first. Otherwise a single failure
    // would be counted once per earlier load, and the retry waits would grow too fast.
    events.removeCustomEventListeners(MVEvent::kNendInterstitialLoadResult);
    events.removeCustomEventListeners(MVEvent::kNendInterstitialShowResult);
    auto status = [](engine::EventCustom* e) {
        auto* value = static_cast<engine::Value*>(e->getUserData());
        // An event without a value reads as -1. onNendLoadResult ignores that number, while
        // onNendShowResult logs it as unknown and loads again.
        return value != nullptr ? value->asInt() : -1;
    };
    events.addCustomEventListener(MVEvent::kNendInterstitialLoadResult, [status](engine::EventCustom* e) {
        getInstance()->onNendLoadResult(status(e));
    });
    events.addCustomEventListener(MVEvent::kNendInterstitialShowResult, [status](engine::EventCustom* e) {
        getInstance()->onNendShowResult(status(e));
    });
    // Set before the network is called, so an answer that arrives during the call is not
    // overwritten with kLoading.
    setState(kNetworkNend, kLoading);
    const auto ads = MVAdNetworks::current();
    ads->nendCreateInterstitial(MVAdConfig::kNendApiKey, MVAdConfig::kNendSpotId);
    ads->nendSetSupportedOrientations({1, 0});
}

void MVAdFunc::loadIMobile() {
    using Event = MVAdNetworks::IMobileEvent;
    const std::string spot = MVAdConfig::kIMobileFullScreenSpotId;
    setState(kNetworkIMobile, kLoading);
    const auto ads = MVAdNetworks::current();
    // As with nend, the observers of the previous load are removed first, so each report is
    // handled once.
    for (Event e : {Event::Ready, Event::Failed, Event::Closed})
        ads->imobileRemoveObserver(e, spot);
    ads->imobileAddObserver(Event::Ready, spot, [] {
        MVAdFunc* self = getInstance();
        // A successful load ends the run of failures, so the next failure is retried at once
        // again.
        self->failuresInARow_[kNetworkIMobile] = 0;
        self->setState(kNetworkIMobile, kLoaded);
    });
    ads->imobileAddObserver(Event::Failed, spot, [] {
        engine::logInfo("MVAdFunc: the i-mobile interstitial failed to load");
        getInstance()->retryLoad(kNetworkIMobile);
    });
    ads->imobileAddObserver(Event::Closed, spot, [] { closedInterstitialAd(kNetworkIMobile); });
    ads->imobileRegisterFullScreenSpot(MVAdConfig::kIMobilePublisherId, MVAdConfig::kIMobileMediaId, spot);
}

// Goes back to idle and asks again later. While it waits the network stays idle, so any other call
// of loadInterstitials may start the load sooner; the timer then finds it loading and does
// nothing.
void MVAdFunc::retryLoad(int network) {
    setState(network, kIdle);
    const int failures = ++failuresInARow_[network];
    auto* scheduler = engine::Director::getInstance().getScheduler();
    const std::string key = "ad_retry_" + std::to_string(network);
    if (failures <= 1 || scheduler == nullptr) {
        // Never from inside the network's own report: a module that answers at once would recurse.
        engine::MainThreadQueue::getInstance().post([] {
            // Tests instance and does not call getInstance(), so a retry still queued after
            // destroyInstance does not bring the manager back.
            if (instance != nullptr) instance->loadInterstitials();
        });
        return;
    }
    // The second failure in a row waits 1 << 0 = 1 second, the third 2, the fourth 4, and the
    // eighth 64, cut to 60. Limiting the shift to 6 keeps it from overflowing however long a
    // network is down.
    const float wait = std::min(kLongestRetryWaitSeconds, static_cast<float>(1 << std::min(failures - 2, 6)));
    // The key contains the network number, so the waits of nend and i-mobile run side by side and
    // do not replace each other.
    scheduler->schedule([this](float) { loadInterstitials(); }, this, 0.f, 0, wait, false, key);
}

void MVAdFunc::onNendLoadResult(int status) {
    // Status 0 is a finished load and 1 to 4 are failures; any other number leaves the state
    // unchanged.
    if (status == 0) {
        failuresInARow_[kNetworkNend] = 0;
        setState(kNetworkNend, kLoaded);
    } else if (status >= 1 && status <= 4) {
        engine::logInfo("MVAdFunc: the nend interstitial failed to load (%d)", status);
        retryLoad(kNetworkNend);
    }
}

void MVAdFunc::onNendShowResult(int status) {
    static const char* const kMeanings[] = {"shown",
                                            "already shown",
                                            "frequency not reached",
                                            "request failed",
                                            "request not made or running",
                                            "download incomplete"};
    engine::logInfo("MVAdFunc: nend interstitial show result %d (%s)", status,
                    status >= 0 && status <= 5 ? kMeanings[status] : "unknown");
    // Done for every result, shown or not: the interstitial counts as used up and the next load
    // starts at once.
    setState(kNetworkNend, kIdle);
    loadInterstitials();
}

// Forgets what is loaded or loading and asks both networks again. The failure counts stay, so a
// network that is down keeps its long waits.
void MVAdFunc::resetInterstitialAd() {
    record("resetInterstitialAd");
    MVAdFunc* self = getInstance();
    self->setState(kNetworkIMobile, kIdle);
    self->setState(kNetworkNend, kIdle);
    self->loadInterstitials();
}

// Shared end of a shown interstitial: the i-mobile observer calls it on closing, so the next one
// loads while the game goes on.
void MVAdFunc::closedInterstitialAd(int network) {
    MVAdFunc* self = getInstance();
    self->setState(network, kIdle);
    self->loadInterstitials();
}

void MVAdFunc::showInterstitialAd() {
    record("showInterstitialAd");
    getInstance()->showInterstitial();
}

void MVAdFunc::showInterstitial() {
    if (!isAdJP()) {
        showAdmobInterstitial();
        return;
    }
    int chosen = getSSPID(MVAdConfig::kPlacementInterstitial);
    if (chosen == -1) engine::logInfo("MVAdFunc::showInterstitialAd: the draw chose no network");
    // Also true for -1 and for a drawn network without interstitials. The draw is therefore a
    // preference: if its network is not ready, one that is loaded takes its place, picked at
    // random when there are two.
    if (interstitialState(chosen) != kLoaded) {
        std::vector<int> loaded;
        for (const auto& [network, state] : states_)  // ascending network numbers
            if (state == kLoaded) loaded.push_back(network);
        if (loaded.empty()) return;
        chosen = loaded[engine::Random::next() % loaded.size()];
    }
    if (chosen == kNetworkNend)
        MVAdNetworks::current()->nendShowInterstitial();
    else if (chosen == kNetworkIMobile)
        MVAdNetworks::current()->imobileShowFullScreen(MVAdConfig::kIMobileFullScreenSpotId);
    // No load starts here. The next one follows from the nend show result or from the i-mobile
    // closing report.
    setState(chosen, kIdle);
}

void MVAdFunc::showAdmobInterstitial() {
    auto& events = engine::EventDispatcher::getInstance();
    // Removed before it is added, so repeated interstitials leave one listener and not one for
    // each showing.
    events.removeCustomEventListeners(MVEvent::kCompleteShowAdI);
    events.addCustomEventListener(MVEvent::kCompleteShowAdI, [](engine::EventCustom*) {
        MVGameManager::getInstance()->adPause = false;
    });
    auto* game = MVGameManager::getInstance();
    // Remembered because the game may already be paused for another ad. If the host shows nothing,
    // no completion event will lift the pause, so the old value is put back.
    const bool wasPaused = game->adPause;
    game->adPause = true;
    if (!glimmora::callHost([](glimmora::Host& host) { return host.showAdmobInterstitial(); })) {
        game->adPause = wasPaused;  // no interstitial on screen
        engine::logInfo("MVAdFunc: the host shows no AdMob interstitial");
    }
}

// --- rewarded videos ---

void MVAdFunc::showVideoAds(std::function<void(bool)> completion) {
    record("showVideoAds");
    auto* game = MVGameManager::getInstance();
    MVSounds::stopBGM();
    game->adPause = true;
    auto& events = engine::EventDispatcher::getInstance();
    // Listeners of an earlier video go first, so its completion is not run, and paid, for this
    // one.
    events.removeCustomEventListeners(MVEvent::kCompleteVideoAd);
    events.removeCustomEventListeners(MVEvent::kVideoAdRewardOk);
    events.addCustomEventListener(MVEvent::kCompleteVideoAd, [completion](engine::EventCustom*) {
        getInstance()->finishVideo(completion);
    });
    if (!glimmora::callHost([](glimmora::Host& host) { return host.showAdstirMediation(); })) {
        // No video can play: leave nothing paused or silent behind.
        engine::logInfo("MVAdFunc: the host plays no rewarded video");
        events.removeCustomEventListeners(MVEvent::kCompleteVideoAd);
        game->adPause = false;
        MVSounds::reloadBGM();
    }
}

void MVAdFunc::finishVideo(const std::function<void(bool)>& completion) {
    auto& events = engine::EventDispatcher::getInstance();
    // One video, one reward: a second completion from the host finds nobody to pay.
    events.removeCustomEventListeners(MVEvent::kCompleteVideoAd);
    auto& store = engine::Store::getInstance();
    // Written to disk before anything is paid. From here on a kill leaves the flag set, and
    // payInterruptedVideoReward finds it.
    store.setBool(kMovieViewKey, true);
    store.flush();
    // If the credit of an earlier video is still awaited, its listener is replaced, so
    // rewardCreditListener_ holds the one id the destructor has to remove.
    if (rewardCreditListener_ != 0) events.removeEventListener(rewardCreditListener_);
    // The reward is paid when the next seed is credited (the popups let it fly to the counter): the
    // flag is cleared just before that credit is saved, so both are written in one transaction and a
    // kill at any moment pays the seed exactly once, now or at the next launch.
    rewardCreditListener_ = events.addCustomEventListener(MVEvent::kGetGold, [this](engine::EventCustom*) {
        // Not flushed here: the flag has to reach the disk together with the credit, whose own
        // save follows this event.
        engine::Store::getInstance().setBool(kMovieViewKey, false);
        engine::EventDispatcher::getInstance().removeEventListener(rewardCreditListener_);
        rewardCreditListener_ = 0;
    });
    // Lifted before completion runs, so the reward is handed out in a game that is no longer
    // paused for the ad.
    MVGameManager::getInstance()->adPause = false;
    if (completion) {
        completion(true);
    } else if (rewardCreditListener_ != 0) {
        // Nobody pays this video: nothing is owed.
        events.removeEventListener(rewardCreditListener_);
        rewardCreditListener_ = 0;
        store.setBool(kMovieViewKey, false);
        store.flush();
    }
    MVSounds::reloadBGM();
}

void MVAdFunc::payInterruptedVideoReward() {
    auto& store = engine::Store::getInstance();
    // A flag still set means that a video was finished but its seed not credited. It is cleared
    // below, so a second call pays nothing.
    if (!store.getBool(kMovieViewKey, false)) return;
    engine::MessageBox::show(MVLang::lang(kTextVideoRewardPaid), "");
    // Cleared without a flush: the credit's own flush writes both together.
    store.setBool(kMovieViewKey, false);
    MVGameManager::getInstance()->addGold(1);
    store.flush();
}

// Replaces the previous listener. An empty function switches the reports off, since record tests
// it before calling; the log line is written either way.
void MVAdFunc::setRequestListener(RequestListener listener) {
    requestListener() = std::move(listener);
}
