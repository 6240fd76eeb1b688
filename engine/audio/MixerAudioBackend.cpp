// Sound through SDL_mixer: one music stream, effects on mixing channels.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// Also the limit on effects sounding at once: with all 32 channels busy, a new effect is dropped
// and playEffect returns 0.
constexpr int kChannels = 32;

// The chunk points into samples rather than holding a copy, so the vector must live as long as the
// chunk and must not be resized. Moving the struct is fine, because a moved vector keeps its
// buffer.
struct PitchedChunk {
    std::vector<int16_t> samples;
    Mix_Chunk* chunk = nullptr;
};

// Decoded sounds are cached by full path and owned by the maps here; the pointers handed around
// inside the class are borrowed. Each channel remembers the id and gain of the effect last started
// on it. open must succeed before any other method is used.
class MixerAudioBackend : public AudioBackend {
  public:
    // Each stage sets its flag once passed, so the destructor undoes just the stages reached when
    // a later one fails. Missing MP3 support is only a warning, as other formats may still play.
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logInfo("audio: SDL audio unavailable: %s", SDL_GetError());
            return false;
        }
        subsystemUp_ = true;
        if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
            logWarn("audio: MP3 decoding unavailable: %s", Mix_GetError());
        mixInitDone_ = true;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            logInfo("audio: cannot open an audio device: %s", Mix_GetError());
            return false;
        }
        deviceOpen_ = true;
        Mix_AllocateChannels(kChannels);
        int freq = 0, channels = 0;
        Uint16 format = 0;
        // Asks what the mixer really runs at, because pitchedChunk reads raw samples and needs
        // their format and channel count.
        Mix_QuerySpec(&freq, &format, &channels);
        deviceFormat_ = format;
        deviceChannels_ = channels;
        // 0 marks a channel that has had no effect yet; ids start at 1.
        owner_.assign(kChannels, 0);
        gains_.assign(kChannels, 1.f);
        return true;
    }

    ~MixerAudioBackend() override {
        if (deviceOpen_) {
            // Playback stops first, and sounds are freed while the device is still open. The
            // sample buffers of pitched copies go last, with the members, after their chunks.
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            for (auto& [path, m] : music_)
                Mix_FreeMusic(m);
            for (auto& [path, c] : chunks_)
                Mix_FreeChunk(c);
            for (auto& [key, p] : pitched_)
                Mix_FreeChunk(p.chunk);
            Mix_CloseAudio();
        }
        if (mixInitDone_) Mix_Quit();
        if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "sdl_mixer"; }

    void playMusic(const std::string& path, const std::string& fullPath, bool loop) override {
        // Stops the old track even when the new file is missing, so a failed request leaves
        // silence.
        Mix_HaltMusic();
        if (fullPath.empty()) return;
        Mix_Music* m = loadMusic(fullPath);
        if (!m) return;
        // SDL_mixer counts plays for music but extra repeats for channels, so playing once is 1
        // here and 0 in playEffect; -1 loops forever in both.
        if (Mix_PlayMusic(m, loop ? -1 : 1) != 0)
            logWarn("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
    }
    void stopMusic(bool releaseData) override {
        Mix_HaltMusic();
        if (releaseData) {
            for (auto& [p, m] : music_)
                Mix_FreeMusic(m);
            music_.clear();
        }
    }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    // A paused track still counts as playing for Mix_PlayingMusic, hence the second test.
    bool isMusicPlaying() const override { return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; }
    void setMusicVolume(float volume) override {
        // Maps 0–1 to SDL_mixer's 0–128, so 0.5 becomes 64.
        Mix_VolumeMusic(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    }

    void preloadEffect(const std::string&, const std::string& fullPath) override {
        if (!fullPath.empty()) loadChunk(fullPath);
    }

    unsigned int playEffect(const std::string& path, const std::string& fullPath, bool loop, float pitch,
                            float pan, float gain) override {
        if (fullPath.empty()) return 0;
        Mix_Chunk* chunk = loadChunk(fullPath);
        if (!chunk) return 0;
        // A pitch this close to 1 uses the original chunk and saves a resampled copy.
        if (std::fabs(pitch - 1.f) > 0.005f) chunk = pitchedChunk(fullPath, chunk, pitch);
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) {
            logDebug("audio: no free channel for %s", path.c_str());
            return 0;
        }
        // A channel keeps the volume of its previous effect, so the gain is stored and applied on
        // every play.
        gains_[channel] = gain;
        applyChannelVolume(channel);
        // Equal-power panning would be nicer; this keeps the centre at full level on both sides.
        Uint8 left = static_cast<Uint8>(pan <= 0.f ? 255 : std::lround(255 * (1.f - pan)));
        Uint8 right = static_cast<Uint8>(pan >= 0.f ? 255 : std::lround(255 * (1.f + pan)));
        // Only the side away from the sound is lowered: pan 0.5 gives left 128 and right 255, pan
        // -1 gives left 255 and right 0.
        Mix_SetPanning(channel, left, right);
        owner_[channel] = ++lastId_;
        return lastId_;
    }

    void stopEffect(unsigned int id) override {
        // An id stays in owner_ after its effect ends, so the channel must also be playing. Once a
        // channel is reused its id is newer, and an old id no longer matches.
        for (int ch = 0; ch < kChannels; ++ch)
            if (owner_[ch] == id && Mix_Playing(ch)) Mix_HaltChannel(ch);
    }
    void stopAllEffects() override { Mix_HaltChannel(-1); }
    void pauseAllEffects() override { Mix_Pause(-1); }
    void resumeAllEffects() override { Mix_Resume(-1); }

    void unloadEffect(const std::string&, const std::string& fullPath) override {
        auto it = chunks_.find(fullPath);
        // Pitched copies are made only from a loaded chunk and are removed along with it, so
        // without the base there are none to look for.
        if (it == chunks_.end()) return;
        for (auto p = pitched_.begin(); p != pitched_.end();) {
            if (p->first.first == fullPath) {
                // The copy is halted and freed before erase releases the samples it plays from.
                haltChunk(p->second.chunk);
                Mix_FreeChunk(p->second.chunk);
                p = pitched_.erase(p);
            } else {
                ++p;
            }
        }
        haltChunk(it->second);
        Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }

    void setEffectsVolume(float volume) override {
        effectsVolume_ = volume;
        // Reapplied to all channels, so effects already sounding change at once, each keeping its
        // own gain.
        for (int ch = 0; ch < kChannels; ++ch)
            applyChannelVolume(ch);
    }

  private:
    // Each file is decoded once; one that cannot be is reported once (under `logKey`) and tried again
    // when next asked for.
    template <typename Sound, typename Decode>
    static Sound* decodeOnce(std::map<std::string, Sound*>& decoded, const std::string& fullPath,
                             const char* logKey, Decode decode) {
        auto it = decoded.find(fullPath);
        if (it != decoded.end()) return it->second;
        Sound* s = decode(fullPath.c_str());
        if (!s) {
            logOnce(logKey + fullPath, "audio: cannot decode " + fullPath + ": " + Mix_GetError());
            return nullptr;
        }
        // Only successes are stored, so the maps hold no null pointers.
        decoded[fullPath] = s;
        return s;
    }

    Mix_Music* loadMusic(const std::string& fullPath) {
        return decodeOnce(music_, fullPath, "audio-music:", [](const char* f) { return Mix_LoadMUS(f); });
    }

    Mix_Chunk* loadChunk(const std::string& fullPath) {
        // Despite its name, Mix_LoadWAV reads other formats too, and it converts the samples to
        // the device format, which pitchedChunk relies on.
        return decodeOnce(chunks_, fullPath, "audio-effect:", [](const char* f) { return Mix_LoadWAV(f); });
    }

    // SDL_mixer has no pitch control, so a pitched effect is a resampled copy, made once per pitch.
    Mix_Chunk* pitchedChunk(const std::string& fullPath, Mix_Chunk* base, float pitch) {
        // The resampler handles only native signed 16-bit samples; with any other format the
        // effect plays unpitched.
        if (deviceFormat_ != AUDIO_S16SYS || deviceChannels_ <= 0) return base;
        // Pitches are told apart by hundredths: 1.226 and 1.234 both give key 123 and share the
        // copy made first.
        auto key = std::make_pair(fullPath, static_cast<int>(std::lround(pitch * 100)));
        auto it = pitched_.find(key);
        if (it != pitched_.end()) return it->second.chunk;
        const auto* src = reinterpret_cast<const int16_t*>(base->abuf);
        // A frame is one sample for each channel, so 4000 bytes of stereo make 1000 frames.
        size_t frames = base->alen / (sizeof(int16_t) * deviceChannels_);
        if (frames < 2) return base;
        // Higher pitch means a shorter sound: 1000 frames become 500 at pitch 2 and 2000 at pitch
        // 0.5.
        size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
        PitchedChunk p;
        p.samples.resize(outFrames * deviceChannels_);
        for (size_t i = 0; i < outFrames; ++i) {
            // Linear interpolation: at pitch 1.5, output frame 3 falls at 4.5 and is the average
            // of source frames 4 and 5.
            double pos = static_cast<double>(i) * pitch;
            size_t i0 = std::min(static_cast<size_t>(pos), frames - 1);
            // Keeps the end inside the buffer: with 1000 frames at pitch 0.5, the last position is
            // 999.5 and both indexes become 999.
            size_t i1 = std::min(i0 + 1, frames - 1);
            double t = pos - static_cast<double>(i0);
            for (int c = 0; c < deviceChannels_; ++c) {
                double v = src[i0 * deviceChannels_ + c] * (1.0 - t) + src[i1 * deviceChannels_ + c] * t;
                p.samples[i * deviceChannels_ + c] = static_cast<int16_t>(std::lround(v));
            }
        }
        p.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(p.samples.data()),
                                    static_cast<Uint32>(p.samples.size() * sizeof(int16_t)));
        if (!p.chunk) return base;
        return pitched_.emplace(key, std::move(p)).first->second.chunk;
    }

    void haltChunk(Mix_Chunk* chunk) {
        // Mix_GetChunk can still return a chunk that has finished, so only playing channels are
        // compared.
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) Mix_HaltChannel(ch);
    }

    void applyChannelVolume(int channel) {
        // Clamped after multiplying, so a gain above 1 can make up for a low effects volume: gain
        // 3 at volume 0.25 gives 0.75, or 96 of 128.
        float v = std::clamp(gains_[channel] * effectsVolume_, 0.f, 1.f);
        Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    }

    bool subsystemUp_ = false;
    bool mixInitDone_ = false;
    bool deviceOpen_ = false;
    Uint16 deviceFormat_ = 0;
    int deviceChannels_ = 2;
    float effectsVolume_ = 1.f;
    unsigned int lastId_ = 0;
    std::vector<unsigned int> owner_;  // effect id per channel; a reused channel gets a new id
    std::vector<float> gains_;
    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::pair<std::string, int>, PitchedChunk> pitched_;
};

}  // namespace

std::unique_ptr<AudioBackend> createMixerAudioBackend() {
    auto backend = std::make_unique<MixerAudioBackend>();
    // On failure the unique_ptr destroys the half-opened backend, whose destructor undoes the
    // finished stages.
    if (!backend->open()) return nullptr;
    return backend;
}

}  // namespace engine
