#pragma once
// The ad manager: which network shows the banner and the interstitials, rewarded videos, and
// pausing ads in the background. Networks are chosen by language: Japanese uses the Japanese
// networks with shares from the ad-settings document, every other language AdMob through the host.
//
// For now only the parts start-up reaches exist: the language rule, the settings download (no
// server address is built in yet, so it ends as a failed request does: the event is raised with no
// settings) and the banner and interstitial calls, which only tell a listener that they were asked.
#include <functional>
#include <string>

class MVAdFunc {
  public:
    // 1 when the language is Japanese, else 2.
    static int getAdLang();
    static bool isAdJP();

    // Starts the ad-settings download; "ad_event_load_adsettings" follows on the main thread.
    static void getAdSettingData();
    static void reloadAd();
    static void loadInterstitialAd();
    static void resetInterstitialAd();
    static void showInterstitialAd();
    static void pauseAd();
    // Plays a rewarded video through the host's AdStir mediation; `completion` is called with true
    // once the host reports the video watched. Music and the game stand still meanwhile.
    static void showVideoAds(std::function<void(bool)> completion);

    // Hears the name of every operation asked of the ad manager ("reloadAd", ...), as it is asked:
    // the scenario runner's dump and tests record them. One listener; nullptr removes it.
    using RequestListener = std::function<void(const std::string& operation)>;
    static void setRequestListener(RequestListener listener);
};
