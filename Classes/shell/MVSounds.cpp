#include "Classes/shell/MVSounds.h"

#include <map>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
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

// The same effect is not played twice within 25 ms, so a burst of taps in one frame sounds once.
// Measured on the director's frame clock rather than processor time: an idle game uses little
// processor time, which would swallow taps that are far apart for the player, and the frame clock
// is the one that tests and the scenario runner step exactly.
constexpr double kRepeatGap = 0.025;

bool preloaded = false;
std::map<std::string, double> lastPlayed;  // file name -> frame-clock time of its last play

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
    const double now = engine::Director::getInstance().getTotalTime();
    const auto last = lastPlayed.find(name);
    // A clock behind the last play means the director started over; the old time no longer counts.
    if (last != lastPlayed.end() && now >= last->second && now - last->second < kRepeatGap) return;
    engine::AudioEngine::getInstance().playEffect("sound/se/" + name, false, 1.0f, 0.0f, getSEGain(number));
    lastPlayed[name] = now;
}

float MVSounds::getSEGain(int number) {
    if (number < 0 || number >= kSoundEffectCount) return 1.0f;
    return kSoundEffects[number].gain;
}

void MVSounds::resetForNewRun() {
    preloaded = false;
    lastPlayed.clear();
}
