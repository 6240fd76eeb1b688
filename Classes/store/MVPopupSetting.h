#pragma once
// The settings popup of the "Other" screen: the notification switch and the music and sound-effect
// volumes. Volumes take effect and are stored at every change; closing flushes the store.
// It has no popup type: the "Other" screen adds MVPopupSetting::create() over itself.
#include "Classes/ui/MVPopupBase.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

class MVPopupSetting : public MVPopupBase {
  public:
    static constexpr float kPanelHeight = 740.f;

    static MVPopupSetting* create();
    bool init() override;

    void bgmVolumeChanged(float value);
    void effectVolumeChanged(float value);
    // Negates the stored switch and shows its new state on the button.
    void toggleNotification();
    // Flushes the store, then closes the popup.
    void close();

    engine::Scale9Sprite* panel = nullptr;
    engine::Button* notificationButton = nullptr;
    engine::Slider* bgmSlider = nullptr;
    engine::Slider* effectSlider = nullptr;

  protected:
    friend class MVPopupBase;
    MVPopupSetting() = default;

  private:
    void refreshNotification();
};
