#pragma once
// The host activity on a desktop: the store, sharing, analytics, the browser and wallpapers, each
// simulated with files in the data directory so a developer (or a test) can see what happened.
//
//   products.json   the store's products (written with six defaults on first use)
//   analytics.log   one JSON object per line: set-up, screens, events, ad-store tracking
//   shares/         share-NNNN-<target>.txt (the message) and .png (the picture) per share
//   wallpapers/     wallpaper-NNNN.png per download
//
// Answers come back the way a real activity sends them: through glimmora::bridge, on the main
// thread's queue, never from inside the call that asked.
#include <string>
#include <vector>

#include "Classes/shell/Host.h"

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

    // Defaults changed by GLIMMORA_VIDEO_ADS=1 and GLIMMORA_OPEN_URLS=0.
    static DesktopHostOptions fromEnvironment();
};

class DesktopHost : public Host {
  public:
    explicit DesktopHost(DesktopHostOptions options = {});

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
};

}  // namespace glimmora
