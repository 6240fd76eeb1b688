#pragma once
// What the desktop shows in place of the ad networks' views, drawn above every scene: a banner in
// the bottom 100-point strip naming its network, an interstitial panel with a close button, and a
// stand-in rewarded video counting down. The nodes follow the scene on top of the stack, so a
// pushed scene (the world map, the story) keeps the banner.
//
// Node names, for scripts and tests: "ad_banner_<network>" (label "ad_banner_text"),
// "ad_interstitial" with "ad_interstitial_close", "ad_video" with "ad_video_countdown".
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
class Label;
class EventListenerTouchOneByOne;
}  // namespace engine

namespace glimmora {

struct DesktopAdScreenOptions {
    // A player is watching (a window): panels wait for their close button and the video counts
    // down. Without one, nothing is drawn: panels close and videos end at the next frame, so
    // scripts run on.
    bool interactive = false;
    // Panels are drawn and wait for their close button, and the video counts down, even without
    // a window (scripts and tests that look at them, replays of window sessions).
    bool panelsWait = false;
    float videoSeconds = 3.f;
};

class DesktopAdScreen {
  public:
    explicit DesktopAdScreen(DesktopAdScreenOptions options = {});
    ~DesktopAdScreen();
    DesktopAdScreen(const DesktopAdScreen&) = delete;
    DesktopAdScreen& operator=(const DesktopAdScreen&) = delete;

    void showBanner(const std::string& network);
    void hideBanner(const std::string& network);

    // One panel at a time; a second asked for while one is open is refused (false).
    bool showInterstitial(const std::string& network, std::function<void()> onClosed);
    bool interstitialShown() const;
    // As the player's tap on the close button.
    void closeInterstitial();

    // The stand-in video; `onEnd` runs when it has played (at the next frame without a window).
    void playVideo(std::function<void()> onEnd);

    // Runs `task` after `seconds` of game frames (on the main thread).
    void after(float seconds, std::function<void()> task);

    const DesktopAdScreenOptions& options() const { return options_; }
    engine::Node* root() const { return root_.get(); }

  private:
    struct Banner {
        std::string network;
        engine::RefPtr<engine::Node> node;
    };
    struct Pending {
        float left;
        std::function<void()> task;
    };
    void ensureScheduled();
    void ensureRoot();
    void tick(float dt);
    void follow();
    void endVideo();

    DesktopAdScreenOptions options_;
    engine::RefPtr<engine::Node> root_;
    std::vector<Banner> banners_;
    engine::RefPtr<engine::Node> interstitial_;
    std::function<void()> onInterstitialClosed_;
    engine::RefPtr<engine::Node> video_;
    engine::Label* countdown_ = nullptr;
    float videoLeft_ = 0.f;
    std::function<void()> onVideoEnd_;
    std::vector<Pending> pending_;
    bool scheduled_ = false;
};

}  // namespace glimmora
