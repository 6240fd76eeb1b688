/*
 * Builds the settings panel on the popup's dimmer and wires one button and two sliders straight to
 * the store and the audio engine. On opening, the switch state is read from the store, while the
 * sliders start from the volumes the audio engine is using. Later changes run through the
 * callbacks, which act at once, so there is nothing to confirm or undo. Only close() flushes the
 * store.
 */
#include "Classes/store/MVPopupSetting.h"

#include "Classes/shell/MVSaveKeys.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/Sprite.h"
#include "engine/store/Store.h"

namespace {

constexpr int kTextTitle = 257;
constexpr int kTextNotifications = 258;
constexpr int kTextBgm = 259;
constexpr int kTextEffects = 260;

constexpr float kRowLabelX = 70.f;
constexpr float kControlX = 450.f;
// A row label ends this far before its control (the button or slider is centred at x 450).
constexpr float kLabelRoom = 220.f;

const char* const kNotificationKey = MVSaveKey::kEnableNotification;

// The label is anchored at its left edge and middle, so `y` is the centre line it shares with its
// control. It starts at x 70 and is held to 220 wide, so it ends at x 290 at the latest, 160
// before the control's centre.
engine::Label* rowLabel(int row, float y) {
    engine::Label* label = MVUIHelpers::makeLabel(MVUIHelpers::text(row), 36.f, MVUIHelpers::kBrown, 0.f,
                                                  engine::TextHAlignment::CENTER);
    label->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    label->setPosition(kRowLabelX, y);
    MVUIHelpers::shrinkToBox(label, kLabelRoom, 0.f);
    return label;
}

engine::Sprite* separator(float y) {
    engine::Sprite* line = MVUIHelpers::makeSprite("ui/popup/line_brown.png");
    line->setPosition(300.f, y);
    return line;
}

}  // namespace

MVPopupSetting* MVPopupSetting::create() {
    return make<MVPopupSetting>();
}

bool MVPopupSetting::init() {
    if (!MVPopupBase::init()) return false;
    setName("MVPopupSetting");
    // Panel coordinates grow upwards, so rows are placed by their distance below the top edge: T -
    // 362 is y 378 on a panel 740 high.
    const float T = kPanelHeight;
    auto& audio = engine::AudioEngine::getInstance();

    panel = MVUIHelpers::makePanel(MVUIHelpers::kPanelWidth, T);
    panel->setName("settingPanel");
    // The panel is a child of the dimmer, so this centres it in the play area above the banner
    // strip, not in the whole screen.
    panel->setPosition(320.f, dimmer->getContentSize().height / 2.f);
    dimmer->addChild(panel);
    MVUIHelpers::addCloseButton(panel, [this](engine::Ref*) { close(); })->setName("settingClose");

    engine::Label* title = MVUIHelpers::makeLabel(MVUIHelpers::text(kTextTitle), 40.f, MVUIHelpers::kBrown,
                                                  0.f, engine::TextHAlignment::CENTER);
    title->setName("settingTitle");
    title->setPosition(300.f, T - 68.f);
    panel->addChild(title);
    engine::Sprite* picture = MVUIHelpers::makeSprite("other/img02.png");
    picture->setPosition(300.f, T - 130.f);
    panel->addChild(picture);

    panel->addChild(rowLabel(kTextNotifications, T - 362.f));
    notificationButton = engine::Button::create("map/button.png");
    notificationButton->setName("settingNotification");
    notificationButton->setSwallowTouches(true);
    notificationButton->setTitleFontSize(28.f);
    notificationButton->setTitleColor(engine::Color3B::WHITE);
    notificationButton->setPosition(engine::Vec2(kControlX, T - 362.f));
    notificationButton->addClickEventListener([this](engine::Ref*) { toggleNotification(); });
    panel->addChild(notificationButton);
    // The button was created without a title; this call gives it one and needs notificationButton
    // to be assigned already.
    refreshNotification();

    panel->addChild(separator(T - 420.f));

    panel->addChild(rowLabel(kTextBgm, T - 470.f));
    bgmSlider = engine::Slider::create("other/slider_bg_orange.png", "other/slider_progress_orange.png",
                                       "item/een.png");
    bgmSlider->setName("settingBgm");
    bgmSlider->setRange(0.f, 1.f);
    // The value is set before the callback is attached, so merely opening the popup can't write a
    // volume to the store.
    bgmSlider->setValue(audio.getBackgroundMusicVolume());
    bgmSlider->setPosition(kControlX, T - 470.f);
    bgmSlider->setValueChangedCallback([this](engine::Slider*, float value) { bgmVolumeChanged(value); });
    panel->addChild(bgmSlider);

    panel->addChild(separator(T - 521.f));

    panel->addChild(rowLabel(kTextEffects, T - 578.f));
    effectSlider = engine::Slider::create("other/slider_bg_green.png", "other/slider_progress_green.png",
                                          "item/seed.png");
    effectSlider->setName("settingEffects");
    effectSlider->setRange(0.f, 1.f);
    effectSlider->setValue(audio.getEffectsVolume());
    effectSlider->setPosition(kControlX, T - 578.f);
    effectSlider->setValueChangedCallback(
        [this](engine::Slider*, float value) { effectVolumeChanged(value); });
    panel->addChild(effectSlider);
    return true;
}

void MVPopupSetting::refreshNotification() {
    // A switch that was never stored counts as on. toggleNotification() must use the same default:
    // the first tap then stores false and the button turns from ON to OFF.
    const bool on = engine::Store::getInstance().getBool(kNotificationKey, true);
    notificationButton->setTitleText(on ? "ON" : "OFF");
}

void MVPopupSetting::toggleNotification() {
    auto& store = engine::Store::getInstance();
    store.setBool(kNotificationKey, !store.getBool(kNotificationKey, true));
    refreshNotification();
}

void MVPopupSetting::bgmVolumeChanged(float value) {
    engine::AudioEngine::getInstance().setBackgroundMusicVolume(value);
    engine::Store::getInstance().setFloat(MVSaveKey::kBgmVolume, value);
}

void MVPopupSetting::effectVolumeChanged(float value) {
    engine::AudioEngine::getInstance().setEffectsVolume(value);
    engine::Store::getInstance().setFloat(MVSaveKey::kEffectVolume, value);
}

void MVPopupSetting::close() {
    // A second tap during the closing fade ends here and does not flush again.
    if (isClosing()) return;
    engine::Store::getInstance().flush();
    closePopup();
}
