// The settings popup: the notification switch, the volume sliders heard at once (the silent audio
// backend records every volume call) and saved, the flush on close, and its texts in ja/en/zh.
#include <filesystem>

#include "Classes/store/MVPopupSetting.h"
#include "engine/assets/Image.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

class SettingPopupTest : public PopupTest {
  protected:
    MVPopupSetting* open() {
        MVPopupSetting* popup = MVPopupSetting::create();
        EXPECT_NE(popup, nullptr);
        layer->addChild(popup, MVPopupType::kZDefault);
        frames(1);
        return popup;
    }
    static engine::Store& store() { return engine::Store::getInstance(); }

    // Drags a slider's thumb from its middle to `fraction` of its track, as a finger does.
    void drag(engine::Slider* slider, float fraction) {
        const engine::Size size = slider->getContentSize();
        const engine::Vec2 from =
            slider->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f));
        const engine::Vec2 to =
            slider->convertToWorldSpace(engine::Vec2(size.width * fraction, size.height / 2.f));
        auto& touches = engine::TouchDispatcher::getInstance();
        touches.touchBegan(0, from);
        touches.touchMoved(0, to);
        touches.touchEnded(0, to);
    }

    std::vector<float> volumesHeard(engine::AudioCall::Kind kind) {
        std::vector<float> volumes;
        for (const engine::AudioCall& call : engine::AudioEngine::getInstance().getRecordedCalls())
            if (call.kind == kind) volumes.push_back(call.volume);
        return volumes;
    }
};

TEST_F(SettingPopupTest, NotificationSwitchTogglesAndIsStored) {
    MVPopupSetting* popup = open();
    EXPECT_EQ(popup->notificationButton->getTitleText(), "ON") << "notifications are on by default";
    tapNode(popup->notificationButton);
    EXPECT_EQ(popup->notificationButton->getTitleText(), "OFF");
    EXPECT_FALSE(store().getBool("ud_mv_enable_notification", true));
    tapNode(popup->notificationButton);
    EXPECT_EQ(popup->notificationButton->getTitleText(), "ON");
    EXPECT_TRUE(store().getBool("ud_mv_enable_notification", false));

    store().setBool("ud_mv_enable_notification", false);
    MVPopupSetting* again = open();
    EXPECT_EQ(again->notificationButton->getTitleText(), "OFF") << "a new popup shows the stored state";
}

// Dragging the music slider to 0 silences the music at once and stores it; the effects slider sets
// the effects volume; closing flushes, so the values survive a restart; a new popup starts there.
TEST_F(SettingPopupTest, SlidersSetTheVolumesHeardAndSaveThem) {
    auto& audio = engine::AudioEngine::getInstance();
    audio.setBackgroundMusicVolume(0.8f);
    audio.setEffectsVolume(1.f);
    MVPopupSetting* popup = open();
    EXPECT_FLOAT_EQ(popup->bgmSlider->getValue(), 0.8f);
    EXPECT_FLOAT_EQ(popup->effectSlider->getValue(), 1.f);
    audio.clearRecordedCalls();

    drag(popup->bgmSlider, -0.5f);  // past the left end
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.f);
    const std::vector<float> music = volumesHeard(engine::AudioCall::Kind::MusicVolume);
    ASSERT_FALSE(music.empty()) << "the backend was told";
    EXPECT_FLOAT_EQ(music.back(), 0.f);
    EXPECT_FLOAT_EQ(store().getFloat("ud_mv_bgm_volume", -1.f), 0.f) << "stored at the change";

    drag(popup->effectSlider, 0.25f);
    const float effects = audio.getEffectsVolume();
    EXPECT_NEAR(effects, 0.25f, 0.1f);
    ASSERT_FALSE(volumesHeard(engine::AudioCall::Kind::EffectsVolume).empty());
    EXPECT_FLOAT_EQ(volumesHeard(engine::AudioCall::Kind::EffectsVolume).back(), effects);
    EXPECT_FLOAT_EQ(store().getFloat("ud_mv_effect_volume", -1.f), effects);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.f) << "the other volume stays";

    tapNode(find(popup, "settingClose"));
    frames(30);
    EXPECT_EQ(popupCount(), 0u);
    engine::Store::destroyInstance();  // what a restart reads back from the disk
    EXPECT_FLOAT_EQ(store().getFloat("ud_mv_bgm_volume", -1.f), 0.f);
    EXPECT_FLOAT_EQ(store().getFloat("ud_mv_effect_volume", -1.f), effects);

    MVPopupSetting* again = open();
    EXPECT_FLOAT_EQ(again->bgmSlider->getValue(), 0.f);
    EXPECT_FLOAT_EQ(again->effectSlider->getValue(), effects);
}

TEST_F(SettingPopupTest, TextsFitInEveryLanguage) {
    for (eMVLanguage lang : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        stop();
        start(lang);
        const std::string name = langName(lang);
        MVPopupSetting* popup = open();
        frames(2);
        const auto overflows = TextFit::findOverflows(popup, engine::Rect(0, 0, 640, 1136));
        EXPECT_TRUE(overflows.empty()) << name << ":\n" << TextFit::describe(overflows);
        // Each row's label ends before the control of its row.
        for (const char* control : {"settingNotification", "settingBgm", "settingEffects"}) {
            engine::Node* node = find(popup, control);
            ASSERT_NE(node, nullptr);
            for (engine::Node* sibling : node->getParent()->getChildren()) {
                auto* label = dynamic_cast<engine::Label*>(sibling);
                if (label == nullptr || label->getPositionY() != node->getPositionY()) continue;
                EXPECT_LE(label->getBoundingBox().getMaxX(), node->getBoundingBox().getMinX())
                    << name << " " << label->getString();
            }
        }
        const std::filesystem::path shot =
            std::filesystem::path(STORE_SHOT_DIR) / ("settings-" + name + ".png");
        std::filesystem::create_directories(shot.parent_path());
        const Frame f = grab();
        EXPECT_TRUE(engine::Image::saveRGBA(shot.string(), f.rgba.data(), f.w, f.h));
    }
}

}  // namespace
