/*
 * Drives the shared AudioEngine through its two backends. The silent one records calls, and the
 * tests compare those records field by field; the SDL_mixer one gets real WAV and MP3 tones, built
 * in memory by the helpers and written below the data directory. Each fixture selects its backend
 * before the body and shuts the engine down afterwards. Volumes belong to the engine and outlast a
 * backend change, so a test sets the ones it checks.
 */
#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/time/Clock.h"

namespace {

using engine::AudioCall;
using engine::AudioEngine;
namespace fs = std::filesystem;

// Creates missing parent folders, replaces a file of the same name and returns the full path to
// hand to the engine.
std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = fs::path(engine::dataDirectory()) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p.string();
}

// Low byte first, as WAV requires: 22050 is 0x5622 and is stored as 22 56.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// Mono 16-bit samples of a 440 Hz tone, at about a quarter of full scale. The count is rate times
// seconds, cut to a whole number: 22050 at 0.5 s gives 11025.
std::vector<int16_t> sineSamples(int rate, double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440.0 / rate));
    return s;
}

// Builds a 44-byte header followed by the samples. Half a second gives 11025 samples, so the data
// size is 22050 and the RIFF size 22086.
std::vector<uint8_t> wavBytes(double seconds) {
    const int rate = 22050;
    auto samples = sineSamples(rate, seconds);
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes, hence 36 for the rest of the header plus two
    // bytes per sample.
    put32(b, static_cast<uint32_t>(36 + samples.size() * 2));
    for (char c : std::string("WAVEfmt "))
        b.push_back(c);
    // The format block is 16 bytes long and its fields must come in this order: PCM, one channel,
    // sample rate, bytes per second, bytes per sample frame, bits per sample.
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, rate);
    put32(b, rate * 2);
    put16(b, 2);
    put16(b, 16);
    for (char c : std::string("data"))
        b.push_back(c);
    put32(b, static_cast<uint32_t>(samples.size() * 2));
    // The cast keeps the bit pattern of negative samples, so -1 is stored as FF FF.
    for (int16_t s : samples)
        put16(b, static_cast<uint16_t>(s));
    return b;
}

std::vector<uint8_t> mp3Bytes(double seconds) {
    const int rate = 44100;
    auto samples = sineSamples(rate, seconds);
    // The settings have to be made before lame_init_params, which applies them, and encoding can
    // start only after it.
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_init_params(lame);
    // Room for LAME's worst case, 1.25 bytes per sample plus 7200, and another 7200 for the flush.
    // Two seconds are 88200 samples, which gives 124650 bytes.
    std::vector<uint8_t> out(samples.size() * 5 / 4 + 7200 + 7200);
    // The input is mono, so the same buffer fills both channel arguments.
    int n = lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(samples.size()),
                               out.data(), static_cast<int>(out.size()));
    // The encoder holds back samples until it has whole frames; the flush writes the remainder
    // right after the first n bytes, and the buffer is then cut to n + m.
    int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    out.resize(n + m);
    return out;
}

// The two sound files are three arbitrary bytes: the silent backend reports them as found without
// needing to decode them.
class SilentAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed clock lets the tests compare the recorded times exactly.
        engine::Clock::setNow(1'700'000'000);
        AudioEngine::getInstance().selectBackend(AudioEngine::BackendKind::Silent);
        // Clearing after the backend is chosen makes index 0 the first call of the test body.
        AudioEngine::getInstance().clearRecordedCalls();
        bgm = writeFile("sound/bgm/field.mp3", {1, 2, 3});
        se = writeFile("sound/se/attack.mp3", {1, 2, 3});
    }
    void TearDown() override { AudioEngine::getInstance().shutdown(); }
    std::vector<AudioCall> calls() { return AudioEngine::getInstance().getRecordedCalls(); }
    std::string bgm, se;
};

TEST_F(SilentAudio, RecordsMusicCallsAndKeepsPlayingState) {
    auto& a = AudioEngine::getInstance();
    EXPECT_TRUE(a.isSilent());
    EXPECT_STREQ(a.getBackendName(), "silent");
    // Set before playing, because the play record carries the volume in force at that moment.
    a.setBackgroundMusicVolume(0.25f);
    a.playBackgroundMusic(bgm, true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    // Moves the stop five seconds after the start, so its record must read 1'700'000'005.
    engine::Clock::advance(5);
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());

    auto c = calls();
    // Five actions give five records; the isBackgroundMusicPlaying queries in between leave none.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].kind, AudioCall::Kind::MusicVolume);
    EXPECT_FLOAT_EQ(c[0].volume, 0.25f);
    EXPECT_EQ(c[1].kind, AudioCall::Kind::PlayMusic);
    EXPECT_EQ(c[1].path, bgm);
    EXPECT_TRUE(c[1].found);
    EXPECT_TRUE(c[1].loop);
    EXPECT_FLOAT_EQ(c[1].volume, 0.25f);
    EXPECT_DOUBLE_EQ(c[1].time, 1'700'000'000.0);
    EXPECT_EQ(c[2].kind, AudioCall::Kind::PauseMusic);
    EXPECT_EQ(c[3].kind, AudioCall::Kind::ResumeMusic);
    EXPECT_EQ(c[4].kind, AudioCall::Kind::StopMusic);
    EXPECT_FALSE(c[4].releaseData);  // data kept by default
    EXPECT_DOUBLE_EQ(c[4].time, 1'700'000'005.0);
}

TEST_F(SilentAudio, RecordsEffectsWithPitchPanGainAndIds) {
    auto& a = AudioEngine::getInstance();
    a.preloadEffect(se);
    // An id of 0 means that nothing was played, so a real effect needs a nonzero id, and a
    // distinct one for stopEffect to pick the right sound.
    unsigned first = a.playEffect(se, false, 1.0f, 0.0f, 0.9f);
    unsigned second = a.playEffect(se, true, 1.5f, -0.5f, 1.5f);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    a.stopEffect(second);
    auto c = calls();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].kind, AudioCall::Kind::PreloadEffect);
    EXPECT_EQ(c[1].kind, AudioCall::Kind::PlayEffect);
    EXPECT_EQ(c[1].path, se);
    EXPECT_FALSE(c[1].loop);
    EXPECT_FLOAT_EQ(c[1].gain, 0.9f);
    EXPECT_EQ(c[1].id, first);
    EXPECT_TRUE(c[2].loop);
    EXPECT_FLOAT_EQ(c[2].pitch, 1.5f);
    EXPECT_FLOAT_EQ(c[2].pan, -0.5f);
    // A gain above 1 is kept as given, unlike the volumes, which are limited to 1.
    EXPECT_FLOAT_EQ(c[2].gain, 1.5f);
    EXPECT_EQ(c[3].kind, AudioCall::Kind::StopEffect);
    EXPECT_EQ(c[3].id, second);
}

TEST_F(SilentAudio, ArgumentsAreClampedAndMissingFilesPlayNothing) {
    auto& a = AudioEngine::getInstance();
    a.setBackgroundMusicVolume(3.f);
    EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), 1.f);
    a.setEffectsVolume(-1.f);
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.f);
    // NaN compares false with both bounds, so a simple clamp could let it through; the volume must
    // still read 0.
    a.setEffectsVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.f);
    // Drops the volume calls, so that indexes 0 to 2 below are the three play calls.
    a.clearRecordedCalls();

    // A missing file is still recorded, with the path as it was passed and found set to false;
    // only the returned id tells the caller that nothing plays.
    EXPECT_EQ(a.playEffect("sound/se/nothing-here.mp3"), 0u);
    // Out-of-range values are recorded as limited: pitch 9 becomes 2, pan -4 becomes -1 and gain
    // -1 becomes 0.
    a.playEffect(se, false, 9.f, -4.f, -1.f);
    a.playBackgroundMusic("sound/bgm/nothing-here.mp3");
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    auto c = calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_FALSE(c[0].found);
    EXPECT_EQ(c[0].path, "sound/se/nothing-here.mp3");
    EXPECT_FLOAT_EQ(c[1].pitch, 2.f);
    EXPECT_FLOAT_EQ(c[1].pan, -1.f);
    EXPECT_FLOAT_EQ(c[1].gain, 0.f);
    EXPECT_FALSE(c[2].found);
}

TEST_F(SilentAudio, BackgroundPauseResumesOnlyMusicThatWasPlaying) {
    auto& a = AudioEngine::getInstance();
    a.playBackgroundMusic(bgm);
    a.pauseAll();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeAll();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());

    a.stopBackgroundMusic();
    a.pauseAll();
    a.resumeAll();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());  // stopped before leaving: stays stopped
}

TEST_F(SilentAudio, VolumesSurviveABackendChange) {
    auto& a = AudioEngine::getInstance();
    a.setBackgroundMusicVolume(0.3f);
    a.setEffectsVolume(0.6f);
    // Choosing the same kind again still counts as a change of backend, and both volumes must come
    // through it.
    a.selectBackend(AudioEngine::BackendKind::Silent);
    a.playEffect(se);
    auto c = calls();
    ASSERT_FALSE(c.empty());
    // Looks at the last record only, so it does not matter whether earlier volume calls are still
    // listed. The effect must carry 0.6, not the music's 0.3.
    EXPECT_FLOAT_EQ(c.back().volume, 0.6f);
    EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), 0.3f);
}

// SDL's dummy driver stands in for a sound card, so the real backend decodes and "plays" on CI.
class MixerAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be set before the backend is selected, since SDL reads it when it starts its
        // audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioEngine::getInstance().selectBackend(AudioEngine::BackendKind::Mixer);
        // Asking for the mixer can end in the silent backend when the device does not open, and
        // then these tests have nothing to check.
        if (AudioEngine::getInstance().isSilent())
            GTEST_SKIP() << "SDL_mixer could not open the dummy device";
    }
    void TearDown() override { AudioEngine::getInstance().shutdown(); }
};

TEST_F(MixerAudio, PlaysMp3AndWavMusicAndEffects) {
    auto& a = AudioEngine::getInstance();
    EXPECT_STREQ(a.getBackendName(), "sdl_mixer");
    std::string mp3 = writeFile("sound/bgm/tone.mp3", mp3Bytes(2.0));
    std::string wav = writeFile("sound/se/tone.wav", wavBytes(0.5));

    a.playBackgroundMusic(mp3);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic(mp3);  // from the kept data
    EXPECT_TRUE(a.isBackgroundMusicPlaying());

    a.preloadEffect(wav);
    // Looped, so the half-second tone cannot run out by itself before stopEffect is called.
    unsigned id = a.playEffect(wav, true, 1.f, 0.5f, 0.8f);
    EXPECT_NE(id, 0u);
    unsigned pitched = a.playEffect(wav, false, 1.5f, 0.f, 1.f);
    EXPECT_NE(pitched, 0u);
    unsigned mp3Effect = a.playEffect(mp3);
    EXPECT_NE(mp3Effect, 0u);
    a.stopEffect(id);
    // The pitched effect was not stopped, so its data may be in use when the file is unloaded; the
    // engine has to cope with that.
    a.unloadEffect(wav);
    EXPECT_TRUE(a.getRecordedCalls().empty());  // a real backend keeps no record
}

TEST_F(MixerAudio, UndecodableFilesAreRefusedQuietly) {
    auto& a = AudioEngine::getInstance();
    // The file exists but its 64 equal bytes are no sound, so the refusal comes from decoding and
    // not from the lookup.
    std::string junk = writeFile("sound/se/junk.mp3", std::vector<uint8_t>(64, 0x5a));
    EXPECT_EQ(a.playEffect(junk), 0u);
    a.playBackgroundMusic(junk);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
}

// No usable sound device (a CI machine): the automatic choice is the silent, recording backend.
TEST(AudioBackendChoice, NoDeviceFallsBackToTheSilentRecorder) {
    // SDL does not know this driver name, so opening the audio device fails on a machine with a
    // sound card too.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    // The sink refers to the local vector and is removed as soon as both selections are done.
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    auto& a = AudioEngine::getInstance();
    a.selectBackend(AudioEngine::BackendKind::Auto);
    EXPECT_TRUE(a.isSilent());
    EXPECT_STREQ(a.getBackendName(), "silent");
    a.selectBackend(AudioEngine::BackendKind::Mixer);  // asked for sound: still no crash, still silent
    engine::setLogSink(nullptr);
    EXPECT_TRUE(a.isSilent());
    EXPECT_FALSE(lines.empty());
    a.clearRecordedCalls();
    // Even a missing file leaves a record, which proves that the recorder is at work without
    // needing a sound file.
    a.playEffect("sound/se/missing.mp3");
    ASSERT_EQ(a.getRecordedCalls().size(), 1u);
    EXPECT_EQ(a.getRecordedCalls()[0].kind, AudioCall::Kind::PlayEffect);
    a.shutdown();
}

}  // namespace

// A headless game plays an effect per tap for as long as it runs: the record keeps only the
// latest calls, with the newest one always last.
TEST_F(SilentAudio, TheRecordKeepsTheLatestCallsOnly) {
    auto& a = AudioEngine::getInstance();
    unsigned last = 0;
    // 50,000 plays go far beyond the upper limit of 8192. The accepted range, rather than one
    // exact size, leaves room for dropping old records in batches.
    for (int i = 0; i < 50'000; ++i)
        last = a.playEffect(se, false, 1.0f, 0.0f, 1.0f);
    auto c = calls();
    EXPECT_GE(c.size(), 4096u);
    EXPECT_LE(c.size(), 8192u);
    EXPECT_EQ(c.back().kind, AudioCall::Kind::PlayEffect);
    // Comparing with the last returned id shows that the oldest records are the ones dropped, not
    // the newest.
    EXPECT_EQ(c.back().id, last);
}
