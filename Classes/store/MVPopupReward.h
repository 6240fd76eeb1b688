#pragma once
// Free golden seeds (popup type 8): one for a tweet once per calendar day, one for a video once
// every three hours. Each seed flies to the counter through "pz_event_show_gold".
#include "Classes/ui/MVPopupBase.h"
#include "engine/events/EventDispatcher.h"

class MVPopupReward : public MVPopupBase {
  public:
    static constexpr double kVideoWait = 10800.0;  // seconds between two paid videos

    static MVPopupReward* create();
    bool init() override;

    // No share has been paid on today's local date.
    static bool isShareAvailable();
    // The three hours since the last paid video have passed.
    static bool isVideoAvailable();
    // The video button's text while waiting: text 374 with the local hour and minute of `readyAt`.
    static std::string waitText(double readyAt);

    void share();
    void watchVideo();
    static void getGold();
    void closeRewardPopup();

  protected:
    friend class MVPopupBase;
    MVPopupReward() = default;
    ~MVPopupReward() override;

  private:
    void onShareBonus();
    engine::ListenerId shareListener_ = 0;
};
