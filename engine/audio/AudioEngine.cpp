/*
 * Cleans up arguments, resolves paths and forwards each call to a single backend. No setup is
 * needed: backend() chooses one on first use, and does so again if a call follows shutdown. The
 * volumes are kept here too, so a replacement backend starts at the levels in force. pauseAll and
 * resumeAll share musicPausedByBackground_, which is also cleared when music is started, stopped
 * or resumed directly and when the backend changes.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

float clampUnit(float v) {
    // NaN is the one value unequal to itself. std::clamp would let it through, because its
    // comparisons with NaN are all false.
    if (!(v == v)) return 0.f;  // NaN
    return std::clamp(v, 0.f, 1.f);
}

// Missing files are logged once by FileUtils; we return "" so the backend only records the call.
// The full path each sound resolved to under the search paths of that generation: an effect played
// at every tap finds its file without searching the disk again.
struct Resolved {
    std::string full;
    uint64_t generation = 0;
};
std::unordered_map<std::string, Resolved>& resolvedPaths() {
    static auto* paths = new std::unordered_map<std::string, Resolved>();  // outlives late callers
    return *paths;
}

// Returns a reference to kNone or into the map. Later insertions do not move map entries, but
// resolving the same path under a new generation overwrites the string, so callers should use it
// at once rather than keep it.
const std::string& resolve(const std::string& path) {
    static const std::string kNone;
    if (path.empty()) return kNone;
    const FileUtils& files = FileUtils::getInstance();
    const uint64_t generation = files.getSearchGeneration();
    auto& paths = resolvedPaths();
    if (auto it = paths.find(path); it != paths.end() && it->second.generation == generation)
        return it->second.full;
    std::string full = files.fullPathForFilename(path);
    if (full.empty()) return kNone;  // looked for again next time: the file may yet appear
    // Reuses the entry of an older generation if there is one, so stale paths are replaced in
    // place.
    Resolved& entry = paths[path];
    entry.full = std::move(full);
    entry.generation = generation;
    return entry.full;
}

}  // namespace

const char* audioCallKindName(AudioCall::Kind kind) {
    switch (kind) {
        case AudioCall::Kind::PlayMusic:
            return "PlayMusic";
        case AudioCall::Kind::StopMusic:
            return "StopMusic";
        case AudioCall::Kind::PauseMusic:
            return "PauseMusic";
        case AudioCall::Kind::ResumeMusic:
            return "ResumeMusic";
        case AudioCall::Kind::MusicVolume:
            return "MusicVolume";
        case AudioCall::Kind::PreloadEffect:
            return "PreloadEffect";
        case AudioCall::Kind::PlayEffect:
            return "PlayEffect";
        case AudioCall::Kind::StopEffect:
            return "StopEffect";
        case AudioCall::Kind::StopAllEffects:
            return "StopAllEffects";
        case AudioCall::Kind::PauseEffects:
            return "PauseEffects";
        case AudioCall::Kind::ResumeEffects:
            return "ResumeEffects";
        case AudioCall::Kind::UnloadEffect:
            return "UnloadEffect";
        case AudioCall::Kind::EffectsVolume:
            return "EffectsVolume";
    }
    // Reached only by a value outside the enum. With no default case above, compilers can warn
    // when a new kind lacks a name.
    return "?";
}

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) {
        backend_->stopMusic(true);
        backend_->stopAllEffects();
    }
    backend_ = std::move(backend);
    // Passing null selects the silent backend, so backend_ is set whenever this method returns.
    if (!backend_) backend_ = createSilentAudioBackend();
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
    // The track that was paused belonged to the old backend, so there is nothing left for
    // resumeAll to resume.
    musicPausedByBackground_ = false;
    logInfo("audio: using the %s backend", backend_->name());
}

void AudioEngine::selectBackend(BackendKind kind) {
    std::unique_ptr<AudioBackend> chosen;
    if (kind != BackendKind::Silent) {
        chosen = createMixerAudioBackend();
        if (!chosen) {
            if (kind == BackendKind::Mixer)
                logWarn("audio: no audio device could be opened; playing silently");
            else
                logInfo("audio: no audio device; playing silently");
        }
    }
    if (!chosen) chosen = createSilentAudioBackend();
    setBackend(std::move(chosen));
}

AudioBackend& AudioEngine::backend() {
    // selectBackend and setBackend work on backend_ directly; calling backend() from them while it
    // is null would recurse.
    if (!backend_) selectBackend(BackendKind::Auto);
    return *backend_;
}

const char* AudioEngine::getBackendName() {
    return backend().name();
}
bool AudioEngine::isSilent() {
    // Keeping a record of calls is what marks a backend as silent, so one that plays sound must
    // return nullptr there.
    return backend().recordedCalls() != nullptr;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // A newly started track must not be touched by a resume still owed to the previous one.
    musicPausedByBackground_ = false;
    backend().playMusic(path, resolve(path), loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    musicPausedByBackground_ = false;
    backend().stopMusic(releaseData);
}

void AudioEngine::pauseBackgroundMusic() {
    backend().pauseMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    musicPausedByBackground_ = false;
    backend().resumeMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() {
    return backend().isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    backend().setMusicVolume(musicVolume_);
}

void AudioEngine::preloadEffect(const std::string& path) {
    backend().preloadEffect(path, resolve(path));
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // NaN is replaced before clamping, which would pass it on: pitch falls back to 1, pan to the
    // centre and gain to silence. Afterwards a pitch of 3 becomes 2 and a pan of -4 becomes -1,
    // while gain has no upper limit here.
    if (!(pitch == pitch)) pitch = 1.f;
    if (!(pan == pan)) pan = 0.f;
    if (!(gain == gain)) gain = 0.f;
    pitch = std::clamp(pitch, 0.5f, 2.f);
    pan = std::clamp(pan, -1.f, 1.f);
    gain = std::max(gain, 0.f);
    return backend().playEffect(path, resolve(path), loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(unsigned int id) {
    // 0 is what playEffect returns when nothing plays, so callers may pass its result back without
    // checking.
    if (id != 0) backend().stopEffect(id);
}
void AudioEngine::stopAllEffects() {
    backend().stopAllEffects();
}
void AudioEngine::pauseAllEffects() {
    backend().pauseAllEffects();
}
void AudioEngine::resumeAllEffects() {
    backend().resumeAllEffects();
}
void AudioEngine::unloadEffect(const std::string& path) {
    backend().unloadEffect(path, resolve(path));
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    backend().setEffectsVolume(effectsVolume_);
}

void AudioEngine::pauseAll() {
    AudioBackend& b = backend();
    // Music the player had already paused is not marked, so resumeAll leaves it paused. A second
    // pauseAll in a row finds nothing playing and keeps the mark set by the first.
    if (b.isMusicPlaying()) {
        b.pauseMusic();
        musicPausedByBackground_ = true;
    }
    b.pauseAllEffects();
}

void AudioEngine::resumeAll() {
    AudioBackend& b = backend();
    if (musicPausedByBackground_) b.resumeMusic();
    musicPausedByBackground_ = false;
    b.resumeAllEffects();
}

std::vector<AudioCall> AudioEngine::getRecordedCalls() {
    const auto* calls = backend().recordedCalls();
    return calls ? *calls : std::vector<AudioCall>{};
}

void AudioEngine::clearRecordedCalls() {
    backend().clearRecordedCalls();
}

void AudioEngine::shutdown() {
    // Tests backend_ itself, since backend() would open a device only to close it. The volumes
    // survive and apply to the next backend.
    if (!backend_) return;
    backend_->stopMusic(true);
    backend_->stopAllEffects();
    backend_.reset();
}

}  // namespace engine
