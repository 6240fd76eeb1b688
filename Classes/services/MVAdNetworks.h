#pragma once
// The Japanese ad networks' modules (nend, i-mobile, AMoAd) as the ad manager sees them: one method
// per call it makes into them. The default does nothing, as a build without the modules would; the
// desktop host installs a simulation, libglimmora.so one that forwards to the Java side, tests a
// recorder.
//
// Results never arrive from inside a call. They come later on the main thread: nend's as the custom
// events "NEND_INTERSTITIAL_DELEGATE_LOAD_RESULT_NOTIFICATION" and "..._SHOW_RESULT_NOTIFICATION"
// (an engine::Value holding the status), i-mobile's through the observers added for a spot.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MVAdNetworks {
  public:
    virtual ~MVAdNetworks() = default;

    // --- nend (its banner itself is the host's: addNendBanner / removeNendBanner) ---
    virtual void nendPause() {}
    virtual void nendHideBannerView() {}
    virtual void nendCreateInterstitial(const std::string& apiKey, const std::string& spotId) {
        (void)apiKey, (void)spotId;
    }
    virtual void nendSetSupportedOrientations(const std::vector<int>& orientations) { (void)orientations; }
    virtual void nendShowInterstitial() {}

    // --- i-mobile ---
    enum class IMobileEvent { Ready = 0, Failed = 1, Closed = 2 };
    virtual void imobileRegisterFullScreenSpot(const std::string& publisherId, const std::string& mediaId,
                                               const std::string& spotId) {
        (void)publisherId, (void)mediaId, (void)spotId;
    }
    virtual void imobileRegisterInlineSpot(const std::string& publisherId, const std::string& mediaId,
                                           const std::string& spotId) {
        (void)publisherId, (void)mediaId, (void)spotId;
    }
    // Shows a registered full-screen spot.
    virtual void imobileShowFullScreen(const std::string& spotId) { (void)spotId; }
    // Shows a registered inline spot as a banner; the handle of the shown banner, −1 when none.
    virtual int imobileShowInline(const std::string& spotId, int adType, int horizontalAlign,
                                  int verticalAlign) {
        (void)spotId, (void)adType, (void)horizontalAlign, (void)verticalAlign;
        return -1;
    }
    virtual void imobileSetVisibility(int handle, bool visible) { (void)handle, (void)visible; }
    // One observer per (event, spot); adding again replaces it. Called on the main thread.
    virtual void imobileAddObserver(IMobileEvent event, const std::string& spotId,
                                    std::function<void()> observer) {
        (void)event, (void)spotId, (void)observer;
    }
    virtual void imobileRemoveObserver(IMobileEvent event, const std::string& spotId) {
        (void)event, (void)spotId;
    }

    // --- AMoAd ---
    virtual void amoadRegisterInline(const std::string& adId, int size, int horizontalAlign,
                                     int verticalAlign, int adjustMode, int x, int y) {
        (void)adId, (void)size, (void)horizontalAlign, (void)verticalAlign, (void)adjustMode, (void)x,
            (void)y;
    }
    virtual void amoadShow(const std::string& adId) { (void)adId; }
    virtual void amoadHide(const std::string& adId) { (void)adId; }

    // Installs the modules every later call goes to; nullptr brings back the default (no modules).
    static void install(std::shared_ptr<MVAdNetworks> networks);
    // The installed modules, never null.
    static std::shared_ptr<MVAdNetworks> current();
};
