#pragma once
// The ad manager: which network shows the banner and the interstitials, rewarded videos, and
// pausing ads in the background. Networks are chosen by language: Japanese uses the Japanese
// networks (nend, i-mobile, AMoAd, reached through MVAdNetworks and the host) with shares from the
// ad-settings document on the server; every other language gets AdMob interstitials from the host
// and no banner. Rewarded videos always come from the host.
//
// A process-wide singleton created on first use. Everything runs on the main thread; the settings
// download runs on the HTTP worker and its result arrives through the main-thread queue.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"

struct MVAdShare {
    int network = 0;  // JSON "sid"
    int percent = 0;  // JSON "per", 0 … 100
};

// One placement of the ad settings.
struct MVAdData {
    int placement = 0;  // JSON "pid"
    std::vector<MVAdShare> shares;
};

class MVAdFunc {
  public:
    static MVAdFunc* getInstance();
    // Forgets everything, as the end of the process does (the next getInstance starts afresh).
    static void destroyInstance();

    // 1 when the language is Japanese, else 2.
    static int getAdLang();
    static bool isAdJP();

    // Starts the ad-settings download; "ad_event_load_adsettings" follows on the main thread in
    // every case, after the settings were replaced by a good document.
    static void getAdSettingData();
    // Replaces the settings with the document's; false (settings unchanged, logged) when it is not
    // a well-formed ad-settings document.
    static bool parseAdJson(const std::string& text);
    // The network drawn for a placement by its shares; −1 when the draw falls on no share.
    static int getSSPID(int placement);

    static void reloadAd();
    static void loadInterstitialAd();
    static void resetInterstitialAd();
    static void closedInterstitialAd(int network);
    static void showInterstitialAd();
    static void showAdmobInterstitial();
    // Plays a rewarded video. `completion` runs with true once the host reports the video watched;
    // it does not run when the video never plays. The reward counts as being paid ("ud_mv_ad_movie_view")
    // from then until the next golden-seed credit, which clears it in the same store transaction.
    static void showVideoAds(std::function<void(bool)> completion);
    // At launch: a video reward that was being paid when the app ended is paid now, once, with a
    // message box of text 148.
    static void payInterruptedVideoReward();
    static void pauseAd();

    // The settings in use, the interstitial states (network → 0 idle, 1 loading, 2 loaded), whether
    // the AMoAd banner is registered and the i-mobile banner's handle.
    const std::vector<MVAdData>& settings() const { return settings_; }
    int interstitialState(int network) const;
    bool amoadRegistered() const { return amoadRegistered_; }
    int imobileBannerHandle() const { return imobileBannerHandle_; }

    // Hears the name of every operation asked of the ad manager from outside ("reloadAd", ...), as
    // it is asked: the scenario runner's dump and tests record them. One listener; nullptr removes it.
    using RequestListener = std::function<void(const std::string& operation)>;
    static void setRequestListener(RequestListener listener);

    MVAdFunc(const MVAdFunc&) = delete;
    MVAdFunc& operator=(const MVAdFunc&) = delete;

  private:
    MVAdFunc();
    ~MVAdFunc();
    void init();

    void receiveSettings(const std::string& text);
    void reload();
    void loadInterstitials();
    void loadNend();
    void loadIMobile();
    void retryLoad(int network);
    void onNendLoadResult(int status);
    void onNendShowResult(int status);
    void showInterstitial();
    void setState(int network, int state);
    void finishVideo(const std::function<void(bool)>& completion);

    std::vector<MVAdData> settings_;
    std::map<int, int> states_;
    std::map<int, int> failuresInARow_;
    bool amoadRegistered_ = false;
    int imobileBannerHandle_ = -1;
    engine::ListenerId rewardCreditListener_ = 0;
    uint64_t settingsRequest_ = 0;
};
