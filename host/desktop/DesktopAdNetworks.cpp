/*
 * Plays the part of three ad networks on top of a shared DesktopAdScreen, which draws the banners
 * and panels and supplies the timer. A load request queues its answer there, and showing a
 * full-screen ad uses up the load that came before it. nend results go out as custom events,
 * i-mobile results go to the observer registered for that event and spot, and AMoAd calls report
 * nothing back. Queued answers that need this object hold it weakly, so they lapse once it is
 * gone.
 */
#include "host/desktop/DesktopAdNetworks.h"

#include "Classes/shell/MVEventNames.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"

namespace glimmora {

namespace {

// nend's result codes as its module reports them.
constexpr int kNendLoaded = 0;
constexpr int kNendRequestFailed = 3;
// Equal to kNendLoaded: the event that carries the code tells a load from a show.
constexpr int kNendShown = 0;
constexpr int kNendNotRequested = 4;

void dispatchNend(const char* event, int status) {
    // The value lives in this stack frame, so a listener must not keep the pointer after the
    // dispatch.
    engine::Value value(status);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(event, &value);
}

}  // namespace

DesktopAdNetworks::DesktopAdNetworks(std::shared_ptr<DesktopAdScreen> screen, std::set<std::string> failing)
    : screen_(std::move(screen)), failing_(std::move(failing)) {}

std::shared_ptr<DesktopAdNetworks> DesktopAdNetworks::create(std::shared_ptr<DesktopAdScreen> screen,
                                                             std::set<std::string> failing) {
    // Without a shared owner weak_from_this would be empty, and the queued load answers would
    // quietly do nothing.
    return std::make_shared<DesktopAdNetworks>(std::move(screen), std::move(failing));
}

bool DesktopAdNetworks::fails(const char* network) const {
    // Looked up by short keys such as "imobile"; the displayed name kIMobile, "i-mobile", would
    // not match.
    return failing_.count(network) != 0;
}

// --- nend ---

void DesktopAdNetworks::nendPause() {
    engine::logInfo("DesktopAdNetworks: nend paused");
}

void DesktopAdNetworks::nendHideBannerView() {
    screen_->hideBanner(kNend);
}

void DesktopAdNetworks::nendCreateInterstitial(const std::string& apiKey, const std::string& spotId) {
    engine::logInfo("DesktopAdNetworks: nend interstitial %s / %s loading", apiKey.c_str(), spotId.c_str());
    nendLoaded_ = false;
    // Two loads at 0 and 0.2 seconds: the first answer falls due at 0.5, finds nendLoads_ at 2
    // instead of its own 1 and stops; the second reports at about 0.7.
    const int load = ++nendLoads_;
    screen_->after(kLoadSeconds, [weak = weak_from_this(), load] {
        auto self = weak.lock();
        if (!self || load != self->nendLoads_) return;
        if (self->fails("nend")) {
            dispatchNend(MVEvent::kNendInterstitialLoadResult, kNendRequestFailed);
            return;
        }
        // Set before the event, so a listener can show the ad from inside its handler.
        self->nendLoaded_ = true;
        dispatchNend(MVEvent::kNendInterstitialLoadResult, kNendLoaded);
    });
}

void DesktopAdNetworks::nendSetSupportedOrientations(const std::vector<int>& orientations) {
    engine::logInfo("DesktopAdNetworks: nend orientations set (%zu)", orientations.size());
}

void DesktopAdNetworks::nendShowInterstitial() {
    if (!nendLoaded_) {
        // Answered through the timer, never inside this call, and so is the success below.
        screen_->after(0.f, [] { dispatchNend(MVEvent::kNendInterstitialShowResult, kNendNotRequested); });
        return;
    }
    nendLoaded_ = false;
    screen_->showInterstitial(kNend, nullptr);
    screen_->after(0.f, [] { dispatchNend(MVEvent::kNendInterstitialShowResult, kNendShown); });
}

// --- i-mobile ---

void DesktopAdNetworks::imobileRegisterFullScreenSpot(const std::string& publisherId,
                                                      const std::string& mediaId, const std::string& spotId) {
    engine::logInfo("DesktopAdNetworks: i-mobile spot %s (%s / %s) loading", spotId.c_str(),
                    publisherId.c_str(), mediaId.c_str());
    imobileLoaded_.erase(spotId);
    screen_->after(kLoadSeconds, [weak = weak_from_this(), spotId] {
        auto self = weak.lock();
        if (!self) return;
        if (self->fails("imobile")) {
            self->notify(IMobileEvent::Failed, spotId);
            return;
        }
        self->imobileLoaded_.insert(spotId);
        self->notify(IMobileEvent::Ready, spotId);
    });
}

void DesktopAdNetworks::imobileRegisterInlineSpot(const std::string& publisherId, const std::string& mediaId,
                                                  const std::string& spotId) {
    engine::logInfo("DesktopAdNetworks: i-mobile banner spot %s (%s / %s)", spotId.c_str(),
                    publisherId.c_str(), mediaId.c_str());
    imobileInline_.insert(spotId);
}

void DesktopAdNetworks::imobileShowFullScreen(const std::string& spotId) {
    // erase both tests for a loaded ad and uses it up, so one load gives at most one panel.
    if (imobileLoaded_.erase(spotId) == 0) {
        engine::logInfo("DesktopAdNetworks: i-mobile spot %s has nothing to show", spotId.c_str());
        return;
    }
    screen_->showInterstitial(kIMobile, [weak = weak_from_this(), spotId] {
        if (auto self = weak.lock()) self->notify(IMobileEvent::Closed, spotId);
    });
}

int DesktopAdNetworks::imobileShowInline(const std::string& spotId, int, int, int) {
    if (imobileInline_.count(spotId) == 0 || fails("imobile")) {
        engine::logInfo("DesktopAdNetworks: no i-mobile banner for spot %s", spotId.c_str());
        return -1;
    }
    // Handles count up from 1, so the -1 returned above cannot be mistaken for one.
    const int handle = nextHandle_++;
    imobileBanners_[handle] = spotId;
    screen_->showBanner(kIMobile);
    return handle;
}

void DesktopAdNetworks::imobileSetVisibility(int handle, bool visible) {
    // The handle only has to be known: i-mobile has a single strip, so any known handle shows or
    // hides it for all.
    if (imobileBanners_.count(handle) == 0) return;
    if (visible)
        screen_->showBanner(kIMobile);
    else
        screen_->hideBanner(kIMobile);
}

void DesktopAdNetworks::imobileAddObserver(IMobileEvent event, const std::string& spotId,
                                           std::function<void()> observer) {
    // There is one observer for each pair of event and spot; adding another replaces it.
    observers_[{static_cast<int>(event), spotId}] = std::move(observer);
}

void DesktopAdNetworks::imobileRemoveObserver(IMobileEvent event, const std::string& spotId) {
    observers_.erase({static_cast<int>(event), spotId});
}

void DesktopAdNetworks::notify(IMobileEvent event, const std::string& spotId) {
    auto it = observers_.find({static_cast<int>(event), spotId});
    // Without an observer the event is dropped, not kept for one added later.
    if (it == observers_.end()) return;
    auto observer = it->second;  // it may replace itself
    observer();
}

// --- AMoAd ---

void DesktopAdNetworks::amoadRegisterInline(const std::string& adId, int, int, int, int, int, int) {
    amoadRegistered_.insert(adId);
}

void DesktopAdNetworks::amoadShow(const std::string& adId) {
    if (amoadRegistered_.count(adId) == 0 || fails("amoad")) {
        engine::logInfo("DesktopAdNetworks: no AMoAd banner to show");
        return;
    }
    screen_->showBanner(kAMoAd);
}

void DesktopAdNetworks::amoadHide(const std::string&) {
    screen_->hideBanner(kAMoAd);
}

}  // namespace glimmora
