#pragma once
// The Japanese ad networks' modules reached through JNI: every call goes to the static method of
// the same name on the app package's AdNetworks class (looked up at each call; a missing class or
// method skips the call, a Java exception is logged and cleared). The Java side reports results
// through AdNetworks' two natives, from any thread; they are handled on the main thread:
//
//   nativeNendResult(int kind, int status)       kind 0 load, 1 show: the nend result events
//   nativeImobileNotify(int event, String spot)  event 0 ready, 1 failed, 2 closed: the observers
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Classes/services/MVAdNetworks.h"

namespace glimmora::jni {

class JniAdNetworks : public MVAdNetworks {
  public:
    // The one the library installs (JNI_OnLoad); the natives deliver to it.
    static std::shared_ptr<JniAdNetworks> shared();

    void nendPause() override;
    void nendHideBannerView() override;
    void nendCreateInterstitial(const std::string& apiKey, const std::string& spotId) override;
    void nendSetSupportedOrientations(const std::vector<int>& orientations) override;
    void nendShowInterstitial() override;

    void imobileRegisterFullScreenSpot(const std::string& publisherId, const std::string& mediaId,
                                       const std::string& spotId) override;
    void imobileRegisterInlineSpot(const std::string& publisherId, const std::string& mediaId,
                                   const std::string& spotId) override;
    void imobileShowFullScreen(const std::string& spotId) override;
    int imobileShowInline(const std::string& spotId, int adType, int horizontalAlign,
                          int verticalAlign) override;
    void imobileSetVisibility(int handle, bool visible) override;
    void imobileAddObserver(IMobileEvent event, const std::string& spotId,
                            std::function<void()> observer) override;
    void imobileRemoveObserver(IMobileEvent event, const std::string& spotId) override;

    void amoadRegisterInline(const std::string& adId, int size, int horizontalAlign, int verticalAlign,
                             int adjustMode, int x, int y) override;
    void amoadShow(const std::string& adId) override;
    void amoadHide(const std::string& adId) override;

    // Runs the observer of (event, spot), if any; on the main thread.
    void notify(int event, const std::string& spotId);

  private:
    std::mutex mutex_;
    std::map<std::pair<int, std::string>, std::function<void()>> observers_;
};

}  // namespace glimmora::jni
