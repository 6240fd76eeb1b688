#include "Classes/shell/MVSounds.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "Classes/shell/MVResetOrder.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVServiceHooks.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/ProcessReset.h"
#include "engine/director/Director.h"
#include "engine/store/Store.h"

namespace {

struct SoundEffect {
    const char* file;
    float gain;
    const char* path;  // "sound/se/" + file, spelled out so that a play builds no string
};

const SoundEffect kSoundEffects[] = {
    {"attack.mp3", 0.9f, "sound/se/attack.mp3"},
    {"nyu.mp3", 1.0f, "sound/se/nyu.mp3"},
    {"change.mp3", 0.7f, "sound/se/change.mp3"},
    {"click.mp3", 1.0f, "sound/se/click.mp3"},
    {"partylvup.mp3", 1.0f, "sound/se/partylvup.mp3"},
    {"openmagical.mp3", 1.0f, "sound/se/openmagical.mp3"},
    {"magical_00.mp3", 1.0f, "sound/se/magical_00.mp3"},
    {"coin.mp3", 0.8f, "sound/se/coin.mp3"},
    {"newenemy.mp3", 1.0f, "sound/se/newenemy.mp3"},
    {"witch.mp3", 1.5f, "sound/se/witch.mp3"},
};
constexpr int kSoundEffectCount = static_cast<int>(sizeof kSoundEffects / sizeof kSoundEffects[0]);
static_assert(kSoundEffectCount == MVSound::kCount, "one row per numbered effect");

// The same effect is not played twice within 25 ms, so a burst of taps in one frame sounds once.
// Measured on the director's frame clock rather than processor time: an idle game uses little
// processor time, which would swallow taps that are far apart for the player, and the frame clock
// is the one that tests and the scenario runner step exactly.
constexpr double kRepeatGap = 0.025;

bool preloaded = false;
// Frame-clock time of each effect's last play (by number: each number is its own file); a negative
// time means never.
double lastPlayed[kSoundEffectCount] = {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
[[maybe_unused]] const bool kResetRegistered =
    (engine::registerProcessReset("MVSounds", MVResetOrder::kSounds, &MVSounds::resetForNewRun), true);

const char* kNowBgmKey = MVSaveKey::kNowBgmName;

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
    const MVServiceHooks& game = MVServices::hooks();
    if (game.adShowing && game.adShowing()) {
        stopBGM();
        return;
    }
    if (game.musicTrack) playBGM(game.musicTrack());
}

void MVSounds::playSE(int number) {
    const MVServiceHooks& game = MVServices::hooks();
    if (game.adShowing && game.adShowing()) return;
    if (number < 0 || number >= kSoundEffectCount) return;
    const double now = engine::Director::getInstance().getTotalTime();
    const double last = lastPlayed[number];
    // A clock behind the last play means the director started over; the old time no longer counts.
    if (last >= 0.0 && now >= last && now - last < kRepeatGap) return;
    static const std::string kPaths[kSoundEffectCount] = {
        kSoundEffects[0].path, kSoundEffects[1].path, kSoundEffects[2].path, kSoundEffects[3].path,
        kSoundEffects[4].path, kSoundEffects[5].path, kSoundEffects[6].path, kSoundEffects[7].path,
        kSoundEffects[8].path, kSoundEffects[9].path};
    engine::AudioEngine::getInstance().playEffect(kPaths[number], false, 1.0f, 0.0f, getSEGain(number));
    lastPlayed[number] = now;
}

float MVSounds::getSEGain(int number) {
    if (number < 0 || number >= kSoundEffectCount) return 1.0f;
    return kSoundEffects[number].gain;
}

void MVSounds::resetForNewRun() {
    preloaded = false;
    std::fill(std::begin(lastPlayed), std::end(lastPlayed), -1.0);
}
