#include "Classes/shell/MVSounds.h"

#include <ctime>
#include <map>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "engine/audio/AudioEngine.h"
#include "engine/store/Store.h"

namespace {

struct SoundEffect {
    const char* file;
    float gain;
};

const SoundEffect kSoundEffects[] = {
    {"attack.mp3", 0.9f},    {"nyu.mp3", 1.0f},         {"change.mp3", 0.7f},     {"click.mp3", 1.0f},
    {"partylvup.mp3", 1.0f}, {"openmagical.mp3", 1.0f}, {"magical_00.mp3", 1.0f}, {"coin.mp3", 0.8f},
    {"newenemy.mp3", 1.0f},  {"witch.mp3", 1.5f},
};
constexpr int kSoundEffectCount = static_cast<int>(sizeof kSoundEffects / sizeof kSoundEffects[0]);

// The same effect is not played twice within 25 ms of processor time.
constexpr std::clock_t kRepeatGap = 24999;

bool preloaded = false;
std::map<std::string, std::clock_t> lastPlayed;

const char* kNowBgmKey = "ud_mv_now_bgm_name";

}  // namespace

void MVSounds::preload() {
    engine::AudioEngine::getInstance().preloadEffect("sound/se/attack.mp3");
    auto& store = engine::Store::getInstance();
    store.setString(kNowBgmKey, "");
    store.flush();
    preloaded = true;
}

void MVSounds::playBGM(const std::string& path) {
    auto& store = engine::Store::getInstance();
    if (store.getString(kNowBgmKey, "") == path) return;
    auto& audio = engine::AudioEngine::getInstance();
    audio.stopBackgroundMusic(false);
    audio.playBackgroundMusic(path, true);
    store.setString(kNowBgmKey, path);
    store.flush();
}

void MVSounds::stopBGM() {
    engine::AudioEngine::getInstance().stopBackgroundMusic(false);
    auto& store = engine::Store::getInstance();
    store.setString(kNowBgmKey, "");
    store.flush();
}

void MVSounds::reloadBGM() {
    if (!preloaded) preload();
    auto* manager = MVGameManager::getInstance();
    if (manager->adPause) {
        stopBGM();
        return;
    }
    if (manager->isBossStage && !manager->isTrainingMode) {
        playBGM("sound/bgm/boss.mp3");
        return;
    }
    const size_t field = static_cast<size_t>(manager->mapNum()) % mapTemplates.size();
    playBGM("sound/bgm/" + mapTemplates[field].bgm);
}

void MVSounds::playSE(int number) {
    if (MVGameManager::getInstance()->adPause) return;
    if (number < 0 || number >= kSoundEffectCount) return;
    const std::string name = kSoundEffects[number].file;
    const std::clock_t now = std::clock();
    const std::clock_t last = lastPlayed.count(name) != 0 ? lastPlayed[name] : 0;
    if (!(last + kRepeatGap < now || last <= 0)) return;
    engine::AudioEngine::getInstance().playEffect("sound/se/" + name, false, 1.0f, 0.0f, getSEGain(number));
    lastPlayed[name] = now;
}

float MVSounds::getSEGain(int number) {
    if (number < 0 || number >= kSoundEffectCount) return 1.0f;
    return kSoundEffects[number].gain;
}
