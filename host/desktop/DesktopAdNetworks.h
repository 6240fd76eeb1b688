#pragma once
// The Japanese ad networks simulated on the desktop: loads answer after a short delay of game
// time, banners and interstitials appear on the DesktopAdScreen naming their network, and a
// network named in `failing` ("nend", "imobile", "amoad") fails every load and shows nothing.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Classes/services/MVAdNetworks.h"
#include "host/desktop/DesktopAdScreen.h"

namespace glimmora {

class DesktopAdNetworks : public MVAdNetworks, public std::enable_shared_from_this<DesktopAdNetworks> {
  public:
    static constexpr float kLoadSeconds = 0.5f;

    // Made shared only: the answers it schedules hold it weakly.
    static std::shared_ptr<DesktopAdNetworks> create(std::shared_ptr<DesktopAdScreen> screen,
                                                     std::set<std::string> failing);
    DesktopAdNetworks(std::shared_ptr<DesktopAdScreen> screen, std::set<std::string> failing);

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

    // The names the banners and panels carry.
    static constexpr const char* kNend = "nend";
    static constexpr const char* kIMobile = "i-mobile";
    static constexpr const char* kAMoAd = "AMoAd";

  private:
    bool fails(const char* network) const;
    void notify(IMobileEvent event, const std::string& spotId);

    std::shared_ptr<DesktopAdScreen> screen_;
    std::set<std::string> failing_;
    bool nendLoaded_ = false;
    int nendLoads_ = 0;  // a newer load makes an older answer void
    std::set<std::string> imobileLoaded_;
    std::set<std::string> imobileInline_;
    std::map<int, std::string> imobileBanners_;  // handle → spot
    int nextHandle_ = 1;
    std::map<std::pair<int, std::string>, std::function<void()>> observers_;
    std::set<std::string> amoadRegistered_;
};

}  // namespace glimmora
