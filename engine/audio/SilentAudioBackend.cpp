// The backend for machines without sound: keeps the same playing state a real device would have and
// records its calls, the most recent few thousand of them: a game left running headless plays a
// sound per tap and must not grow without end.

#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {

// Produces no sound: the playback and volume calls update a few fields and are also written to
// calls_ through make and record. Effects are not tracked once started, so stopping or pausing
// them leaves only a record. Nothing here is locked, so calls must come from one thread at a time.
class SilentAudioBackend : public AudioBackend {
  public:
    const char* name() const override { return "silent"; }

    void playMusic(const std::string& path, const std::string& fullPath, bool loop) override {
        AudioCall c = make(AudioCall::Kind::PlayMusic, path, fullPath);
        c.loop = loop;
        c.volume = musicVolume_;
        record(c);
        musicPath_ = path;
        // An empty fullPath stands for a file that was not found: the call is recorded with found
        // false, nothing plays, and the music before it no longer counts as playing either.
        musicPlaying_ = !fullPath.empty();
        musicPaused_ = false;
    }
    void stopMusic(bool releaseData) override {
        // musicPath_ survives a stop, so a later pause, resume or stop is still recorded under the
        // last music asked for.
        AudioCall c = make(AudioCall::Kind::StopMusic, musicPath_, "");
        c.releaseData = releaseData;
        c.volume = musicVolume_;
        record(c);
        musicPlaying_ = false;
        musicPaused_ = false;
    }
    void pauseMusic() override {
        record(make(AudioCall::Kind::PauseMusic, musicPath_, ""));
        // Pausing with nothing playing is recorded but sets no flag.
        if (musicPlaying_) musicPaused_ = true;
    }
    void resumeMusic() override {
        record(make(AudioCall::Kind::ResumeMusic, musicPath_, ""));
        musicPaused_ = false;
    }
    bool isMusicPlaying() const override { return musicPlaying_ && !musicPaused_; }
    void setMusicVolume(float volume) override {
        musicVolume_ = volume;
        AudioCall c = make(AudioCall::Kind::MusicVolume, "", "");
        c.volume = volume;
        record(c);
    }

    void preloadEffect(const std::string& path, const std::string& fullPath) override {
        record(make(AudioCall::Kind::PreloadEffect, path, fullPath));
    }
    unsigned int playEffect(const std::string& path, const std::string& fullPath, bool loop, float pitch,
                            float pan, float gain) override {
        AudioCall c = make(AudioCall::Kind::PlayEffect, path, fullPath);
        c.loop = loop;
        c.pitch = pitch;
        c.pan = pan;
        c.gain = gain;
        c.volume = effectsVolume_;
        // Ids start at 1, and 0 means nothing was started. A missing file uses up no id: found,
        // missing, found gives 1, 0, 2.
        c.id = fullPath.empty() ? 0 : ++lastId_;
        record(c);
        return c.id;
    }
    void stopEffect(unsigned int id) override {
        AudioCall c = make(AudioCall::Kind::StopEffect, "", "");
        c.id = id;
        record(c);
    }
    void stopAllEffects() override { record(make(AudioCall::Kind::StopAllEffects, "", "")); }
    void pauseAllEffects() override { record(make(AudioCall::Kind::PauseEffects, "", "")); }
    void resumeAllEffects() override { record(make(AudioCall::Kind::ResumeEffects, "", "")); }
    void unloadEffect(const std::string& path, const std::string& fullPath) override {
        record(make(AudioCall::Kind::UnloadEffect, path, fullPath));
    }
    void setEffectsVolume(float volume) override {
        effectsVolume_ = volume;
        AudioCall c = make(AudioCall::Kind::EffectsVolume, "", "");
        c.volume = volume;
        record(c);
    }

    // Points at the live list: later calls extend it, and references to its entries may go stale
    // when it grows or is trimmed.
    const std::vector<AudioCall>* recordedCalls() const override { return &calls_; }
    void clearRecordedCalls() override { calls_.clear(); }

  private:
    static AudioCall make(AudioCall::Kind kind, const std::string& path, const std::string& fullPath) {
        AudioCall c;
        c.kind = kind;
        c.path = path;
        // Calls that concern no file pass an empty fullPath, so their found is false without
        // meaning a failure.
        c.found = !fullPath.empty();
        c.time = Clock::nowPrecise();
        return c;
    }

    // At 8192 entries the oldest 4096 are erased before the new one goes in, which leaves 4097.
    // The order stays oldest first.
    void record(AudioCall call) {
        // Dropping the older half at once keeps the cost of a call constant on average.
        if (calls_.size() >= 2 * kKeptCalls) calls_.erase(calls_.begin(), calls_.begin() + kKeptCalls);
        calls_.push_back(std::move(call));
    }

    static constexpr size_t kKeptCalls = 4096;
    std::vector<AudioCall> calls_;
    std::string musicPath_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    unsigned int lastId_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> createSilentAudioBackend() {
    return std::make_unique<SilentAudioBackend>();
}

}  // namespace engine
