#pragma once
// The game's audio: one background-music track and short sound effects. Paths are resolved through
// FileUtils. Two backends: SDL_mixer, and a silent one (no sound card, --mute, headless runs) that
// records every call so tests can check what would have sounded.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioCall {
    enum class Kind {
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
        PreloadEffect,
        PlayEffect,
        StopEffect,
        StopAllEffects,
        PauseEffects,
        ResumeEffects,
        UnloadEffect,
        EffectsVolume,
    };
    Kind kind = Kind::PlayMusic;
    std::string path;    // as the game asked for it ("sound/se/attack.mp3")
    bool found = false;  // the path resolved to a file
    bool loop = false;
    float pitch = 1.f;
    float pan = 0.f;
    float gain = 1.f;
    float volume = 0.f;        // for the volume calls: the new volume; else the volume in force
    unsigned int id = 0;       // effect id (play / stop)
    bool releaseData = false;  // StopMusic
    double time = 0.0;         // engine::Clock::nowPrecise() at the call
};

const char* audioCallKindName(AudioCall::Kind kind);

// What a backend does; AudioEngine clamps arguments and resolves paths first.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    // `fullPath` is empty when the file was not found; the backend then only records the call.
    virtual void playMusic(const std::string& path, const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual void preloadEffect(const std::string& path, const std::string& fullPath) = 0;
    // Returns the new effect's id, or 0 when nothing plays.
    virtual unsigned int playEffect(const std::string& path, const std::string& fullPath, bool loop,
                                    float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void unloadEffect(const std::string& path, const std::string& fullPath) = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // The silent backend's record of calls; nullptr for backends that really play.
    virtual const std::vector<AudioCall>* recordedCalls() const { return nullptr; }
    virtual void clearRecordedCalls() {}
};

std::unique_ptr<AudioBackend> createSilentAudioBackend();
// nullptr when no audio device can be opened.
std::unique_ptr<AudioBackend> createMixerAudioBackend();

class AudioEngine {
  public:
    enum class BackendKind { Auto, Mixer, Silent };

    static AudioEngine& getInstance();

    // Auto tries SDL_mixer and falls back to the silent backend when no device opens; Mixer does the
    // same but logs the fallback as a warning. Replacing a backend stops everything it was playing.
    // Without a call, the first use picks Auto.
    void selectBackend(BackendKind kind);
    void setBackend(std::unique_ptr<AudioBackend> backend);  // tests and hosts with their own audio
    const char* getBackendName();
    bool isSilent();

    void playBackgroundMusic(const std::string& path, bool loop = true);
    // Keeps the decoded track unless `releaseData`, so playing it again starts without a reload.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    // 0–1 (values outside are clamped; NaN counts as 0).
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    void preloadEffect(const std::string& path);
    // pitch 0.5–2 (1 = as recorded), pan −1 (left) … 1 (right), gain 0–… multiplies the effects volume.
    // Returns an id for stopEffect, or 0 when the file is missing or nothing could play.
    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f,
                            float gain = 1.f);
    void stopEffect(unsigned int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void unloadEffect(const std::string& path);
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    // Going to the background: pause the music and every effect; coming back resumes the music only
    // when it was playing when we left.
    void pauseAll();
    void resumeAll();

    // The silent backend's record (empty for a real backend).
    std::vector<AudioCall> getRecordedCalls();
    void clearRecordedCalls();

    // Stops everything and closes the device.
    void shutdown();

  private:
    AudioEngine() = default;
    AudioBackend& backend();
    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    bool musicPausedByBackground_ = false;
};

}  // namespace engine
