#pragma once
// The host activity on a desktop: the store, sharing, analytics, the browser and wallpapers, each
// simulated with files in the data directory so a developer (or a test) can see what happened.
//
//   products.json   the store's products (written with six defaults on first use)
//   analytics.log   one JSON object per line: set-up, screens, events, ad-store tracking
//   shares/         share-NNNN-<target>.txt (the message) and .png (the picture) per share; each
//                   share then completes ("mv_event_share"; a tweet also "pz_event_share_bonus_get")
//   wallpapers/     wallpaper-NNNN.png per download
//
// Ads are drawn over the game instead (DesktopAdScreen): the nend banner, the AdMob interstitial
// and the rewarded video's stand-in, with the simulated Japanese networks (DesktopAdNetworks).
//
// Answers come back the way a real activity sends them: through glimmora::bridge, on the main
// thread's queue, never from inside the call that asked.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/shell/Host.h"

class MVAdNetworks;

namespace glimmora {

struct DesktopProduct {
    std::string id;
    std::string price;  // the text on the buy button
    int seeds = 0;      // credited through addGold when bought
};

struct DesktopHostOptions {
    std::string dataDir;         // empty: the engine's data directory
    bool interactive = false;    // a window exists: purchases ask for confirmation in a message box
    bool videoAdsReady = false;  // canShowVideoAds' answer; a shown video then completes at once
    bool openUrls = true;        // let openBrowser start xdg-open (still only with a display)
    // Simulated ad networks that fail every load and show nothing: "nend", "imobile", "amoad",
    // "admob" (the host's interstitial closes at once without being shown).
    std::set<std::string> adFailures;
    // Ad panels are drawn and wait for their close button, and the stand-in video counts down,
    // even without a window (a replayed window session: the recorded taps close them).
    bool adPanelsWait = false;
    // Without a window, the answers of the confirmation box in order (true: bought); purchases
    // past the end are bought. A window session's recording keeps the player's answers here.
    std::vector<bool> purchaseAnswers;
    // In a window, told every answer the player gives in the confirmation box.
    std::function<void(bool bought)> onPurchaseAnswered;
    // The server documents' address in place of the build setting (empty: the build setting).
    std::string serverUrl;

    // Defaults changed by GLIMMORA_VIDEO_ADS=1, GLIMMORA_OPEN_URLS=0, GLIMMORA_AD_FAIL=nend,amoad,
    // GLIMMORA_AD_CLOSE=tap, GLIMMORA_PURCHASE_ANSWERS=decline,buy and
    // GLIMMORA_SERVER_URL=http://127.0.0.1:8000.
    static DesktopHostOptions fromEnvironment();
};

class DesktopAdScreen;

class DesktopHost : public Host {
  public:
    explicit DesktopHost(DesktopHostOptions options = {});
    ~DesktopHost() override;

    bool setupGoogleAnalytics() override;
    bool sendScreenGoogleAnalytics(const std::string& screen) override;
    bool sendEventTracking(const std::string& category, const std::string& action, const std::string& label,
                           int value) override;
    bool canShare(int target, bool& result) override;
    bool share(int target, const std::string& text, const std::string& imagePath) override;
    bool openContact() override;
    bool canShowVideoAds(bool& result) override;
    bool downloadWp(const std::string& backgroundPath, const std::string& characterPath,
                    const std::string* overlayPath) override;
    bool hideSplash() override;
    bool addNendBanner() override;
    bool removeNendBanner() override;
    bool openBrowser(const std::string& url) override;
    bool checkIapItems() override;
    bool makePaymentRequest(const std::string& productId) override;
    bool showAdmobInterstitial() override;
    bool showAdstirMediation() override;
    bool AdStoreTrack() override;

    // The products of products.json, writing the default list when the file does not exist. A
    // damaged file is logged and left alone, and the default list is used for this run.
    std::vector<DesktopProduct> loadProducts() const;
    static std::vector<DesktopProduct> defaultProducts();

    // True when openBrowser would hand `url` to the system browser: http or https, nothing that a
    // shell or the browser could read as more than one address.
    static bool isOpenableUrl(const std::string& url);

    const std::string& dataDir() const { return dataDir_; }
    // What stands for the ad networks' views, and the simulated Japanese networks drawing on it
    // (one per host; MVAdNetworks::install it next to the host).
    const std::shared_ptr<DesktopAdScreen>& adScreen() const { return adScreen_; }
    std::shared_ptr<MVAdNetworks> adNetworks();
    // Gives the process this host's view of the world: the server address from the options (when
    // set) and the simulated ad networks.
    void installServices();
    const DesktopHostOptions& options() const { return options_; }

  protected:
    // Starts a program without a shell and without waiting for it; argv[0] is looked up in PATH.
    virtual bool launchProgram(const std::vector<std::string>& argv);
    // Whether a graphical session exists (DISPLAY or WAYLAND_DISPLAY).
    virtual bool hasDisplay() const;
    // The purchase confirmation; true to buy. Only asked when interactive.
    virtual bool confirmPurchase(const DesktopProduct& product);

  private:
    void appendAnalytics(const std::string& jsonLine) const;
    std::string path(const std::string& name) const;

    DesktopHostOptions options_;
    std::string dataDir_;
    std::shared_ptr<DesktopAdScreen> adScreen_;
    std::shared_ptr<MVAdNetworks> adNetworks_;
    size_t purchaseAnswersUsed_ = 0;
};

}  // namespace glimmora
