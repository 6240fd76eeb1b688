#pragma once
// The host activity as native code sees it: one method per static method of `AppActivity` that the
// game calls. Every method returns true when the host carried the call out and false when the host
// lacks the method (the call is then skipped, as a missing Java method would be). Methods with a
// result deliver it through their out-parameter, which is left untouched when they return false.
//
// With no host set (currentHost() == nullptr) every call is skipped; callHost() below handles that
// case. A host never dispatches a completion (share done, video done, purchase) from inside the call
// itself: it answers later through glimmora::bridge (MVNativeBridge.h), as a real activity would.
#include <memory>
#include <string>

namespace glimmora {

class Host {
  public:
    virtual ~Host() = default;

    // Analytics.
    virtual bool setupGoogleAnalytics() { return false; }
    virtual bool sendScreenGoogleAnalytics(const std::string& screen) {
        (void)screen;
        return false;
    }
    virtual bool sendEventTracking(const std::string& category, const std::string& action,
                                   const std::string& label, int value) {
        (void)category, (void)action, (void)label, (void)value;
        return false;
    }

    // Sharing: target 0 Twitter, 1 Facebook, 2 LINE.
    virtual bool canShare(int target, bool& result) {
        (void)target, (void)result;
        return false;
    }
    virtual bool share(int target, const std::string& text, const std::string& imagePath) {
        (void)target, (void)text, (void)imagePath;
        return false;
    }

    virtual bool openContact() { return false; }
    virtual bool canShowVideoAds(bool& result) {
        (void)result;
        return false;
    }
    // overlayPath == nullptr stands for the Java null (no pair overlay).
    virtual bool downloadWp(const std::string& backgroundPath, const std::string& characterPath,
                            const std::string* overlayPath) {
        (void)backgroundPath, (void)characterPath, (void)overlayPath;
        return false;
    }
    virtual bool hideSplash() { return false; }
    virtual bool addNendBanner() { return false; }
    virtual bool removeNendBanner() { return false; }
    virtual bool openBrowser(const std::string& url) {
        (void)url;
        return false;
    }

    // In-app purchases: the host answers checkIapItems with onIapCallback and a finished purchase
    // with addGold (see MVNativeBridge.h).
    virtual bool checkIapItems() { return false; }
    virtual bool makePaymentRequest(const std::string& productId) {
        (void)productId;
        return false;
    }

    // Ads.
    virtual bool showAdmobInterstitial() { return false; }
    virtual bool showAdstirMediation() { return false; }
    virtual bool AdStoreTrack() { return false; }
};

// Installs the host every later call goes to; nullptr removes it. Thread-safe.
void setHost(std::shared_ptr<Host> host);
// The current host or nullptr. The pointer stays valid until the next setHost.
Host* currentHost();
// The current host, shared: safe to keep across a setHost from another thread.
std::shared_ptr<Host> currentHostShared();

// Runs call(host) on the current host and returns its answer; false when no host is set.
//     bool ready = false;
//     callHost([&](Host& h) { return h.canShowVideoAds(ready); });
template <class Call>
bool callHost(Call&& call) {
    std::shared_ptr<Host> host = currentHostShared();
    return host ? static_cast<bool>(call(*host)) : false;
}

}  // namespace glimmora
