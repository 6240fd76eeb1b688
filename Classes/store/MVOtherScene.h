#pragma once
// The "Other" screen: shortcuts (today's draw, settings, rating the app), the maker's recommended
// apps and banners from the stored promotion settings with their downloaded pictures, and the about
// section. Pushed over the harvest scene from the tab menu; popped by its close button.
#include "Classes/services/MVServerSettingUtil.h"
#include "engine/nodes/Scene.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

class MVOtherScene : public engine::Scene, public engine::ScrollViewDelegate {
  public:
    // Seconds between page turns, and the apps' wait before their first turn.
    static constexpr float kPageInterval = 5.f;
    static constexpr float kAppsFirstDelay = 2.f;
    // An app's description is cut (with "…") past this width, counted in narrow characters (a
    // kana or ideograph counts two): about what its box holds at the smallest font the fitting
    // steps down to.
    static constexpr size_t kMaxAppTextWidth = 400;

    static MVOtherScene* create();
    bool init() override;

    void scrollViewDidScroll(engine::ScrollView* view) override;
    void update(float dt) override;
    void updatePageviewBanners(float dt);
    void updatePageviewApps(float dt);

    // Opens `url` in the browser when it is an http or https address; anything else is logged.
    static bool openLink(const std::string& url);
    // The picture of banner `index` in the current language, in the writable directory.
    static std::string bannerPicturePath(size_t index);

    // Taps on the page's buttons do nothing while the page is dragged or still moving.
    bool tapsIgnored() const;
    void onClose();

    bool isDragging = false;
    engine::ScrollView* scrollView = nullptr;
    engine::PageView* pageviewBanners = nullptr;
    engine::PageView* pageviewApps = nullptr;

  protected:
    MVOtherScene() = default;
    ~MVOtherScene() override;
    using engine::Scene::init;

  private:
    void buildNavigationBar();
    float buildShortcuts(engine::Node* content, float top);
    float buildApps(engine::Node* content, float top, const MVServerSetting& setting);
    float buildAbout(engine::Node* content, float top);
    float buildNotice(engine::Node* content, float top);
    float buildBanners(engine::Node* content, float top, const MVServerSetting& setting);

    float naviHeight_ = 0.f;
    bool movingBeforeTouch_ = false;
};
