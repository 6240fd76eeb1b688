#pragma once
// The host activity reached through JNI: every call looks up the static method of AppActivity by
// name and signature (nothing is cached, as the activity may be replaced), a missing class or
// method skips the call, and a Java exception is logged and cleared.
#include <jni.h>

#include "Classes/shell/Host.h"

namespace glimmora::jni {

// The JVM the library was loaded into (JNI_OnLoad); nullptr before.
JavaVM* javaVm();
void setJavaVm(JavaVM* vm);
// The calling thread's JNIEnv, attaching the thread when needed; nullptr without a JVM.
JNIEnv* currentEnv();

class JniHost : public Host {
  public:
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
};

}  // namespace glimmora::jni
