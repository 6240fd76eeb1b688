// The sound manager on the silent audio backend: which track plays where, that the current track
// is never restarted, the effects' files and gains, the repeat guard and the silence during ads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/MVSounds.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/store/Store.h"

namespace {

using Kind = engine::AudioCall::Kind;

constexpr const char* kNowBgmKey = "ud_mv_now_bgm_name";
constexpr const char* kBossTrack = "sound/bgm/boss.mp3";

class Sounds : public testing::Test {
  protected:
    void SetUp() override {
        audio().selectBackend(engine::AudioEngine::BackendKind::Silent);
        audio().clearRecordedCalls();
    }
    void TearDown() override {
        engine::Director::getInstance().reset();
        MVGameManager::destroyInstance();
    }

    static engine::AudioEngine& audio() { return engine::AudioEngine::getInstance(); }
    static engine::Store& store() { return engine::Store::getInstance(); }
    static MVGameManager* gm() { return MVGameManager::getInstance(); }

    static std::vector<engine::AudioCall> calls(Kind kind) {
        std::vector<engine::AudioCall> out;
        for (const auto& call : audio().getRecordedCalls())
            if (call.kind == kind) out.push_back(call);
        return out;
    }
    static std::vector<std::string> tracksStarted() {
        std::vector<std::string> out;
        for (const auto& call : calls(Kind::PlayMusic))
            out.push_back(call.path);
        return out;
    }
    static std::vector<std::string> effectsPlayed() {
        std::vector<std::string> out;
        for (const auto& call : calls(Kind::PlayEffect))
            out.push_back(call.path);
        return out;
    }
    // The saved track name as the next run would read it: proves that it was flushed.
    static std::string savedTrackAfterRestart() {
        engine::Store::destroyInstance();
        return store().getString(kNowBgmKey, "<absent>");
    }

    // The situation reloadBGM looks at: a stage, a boss fight, training, an ad.
    static void situation(unsigned stage, bool boss = false, bool training = false, bool ad = false) {
        gm()->stageNum(stage);
        gm()->isBossStage = boss;
        gm()->isTrainingMode = training;
        gm()->adPause = ad;
    }
};

TEST_F(Sounds, TrackForEachSituation) {
    const struct {
        unsigned stage;
        bool boss, training;
        const char* track;
    } cases[] = {
        {0, false, false, "sound/bgm/00.mp3"},    // Nuvo's Fields
        {45, false, false, "sound/bgm/00.mp3"},   // Farm shares its music
        {80, false, false, "sound/bgm/01.mp3"},   // Mushroom Forest
        {200, false, false, "sound/bgm/10.mp3"},  // Space
        {799, false, false, "sound/bgm/09.mp3"},  // Sky, the last field
        {800, false, false, "sound/bgm/00.mp3"},  // field 20 comes round to field 0
        {809, true, false, kBossTrack},          {9, true, false, kBossTrack},
        {9, true, true, "sound/bgm/00.mp3"},     // training after giving up: the field's music
        {179, false, true, "sound/bgm/02.mp3"},  // Moon
    };
    for (const auto& c : cases) {
        MVSounds::stopBGM();  // each case starts from silence
        audio().clearRecordedCalls();
        situation(c.stage, c.boss, c.training);
        MVSounds::reloadBGM();
        EXPECT_EQ(tracksStarted(), std::vector<std::string>{c.track}) << "stage " << c.stage;
        const auto started = calls(Kind::PlayMusic);
        if (!started.empty()) {
            EXPECT_TRUE(started[0].loop) << "stage " << c.stage;
        }
        EXPECT_EQ(store().getString(kNowBgmKey), c.track) << "stage " << c.stage;
    }
}

TEST_F(Sounds, HarvestingOnNeverRestartsTheTrack) {
    gm()->stageNum(0);
    for (int vegetable = 0; vegetable < 5; ++vegetable) {
        gm()->loadStageData();  // every new vegetable asks for the music again
        gm()->stageNum(gm()->stageNum() + 1);
    }
    EXPECT_EQ(tracksStarted(), std::vector<std::string>{"sound/bgm/00.mp3"});
    // Switching stops the old track first, keeping its data for a later return.
    const auto stops = calls(Kind::StopMusic);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FALSE(stops[0].releaseData);
}

TEST_F(Sounds, BossFightGiveUpRetryAndWin) {
    situation(8);
    MVSounds::reloadBGM();
    situation(9, true);  // the boss enters
    MVSounds::reloadBGM();
    situation(9, false, true);  // given up: training on ordinary vegetables
    MVSounds::reloadBGM();
    MVSounds::reloadBGM();  // the next training vegetable
    gm()->isTrainingMode = false;
    MVSounds::playBGM(kBossTrack);  // the challenge again, as retryBoss does
    gm()->isBossStage = true;
    MVSounds::reloadBGM();  // harvested: the boss music stays until the next vegetable...
    situation(10);
    MVSounds::reloadBGM();  // ...and the next stage has the field's music again
    situation(40);
    MVSounds::reloadBGM();  // the next field (Farm) has the same track: not restarted
    situation(80);
    MVSounds::reloadBGM();

    EXPECT_EQ(tracksStarted(),
              (std::vector<std::string>{"sound/bgm/00.mp3", kBossTrack, "sound/bgm/00.mp3", kBossTrack,
                                        "sound/bgm/00.mp3", "sound/bgm/01.mp3"}));
    // The player's volumes are theirs: the sound manager never changes them.
    EXPECT_TRUE(calls(Kind::MusicVolume).empty());
    EXPECT_TRUE(calls(Kind::EffectsVolume).empty());
}

TEST_F(Sounds, FirstChoiceOfARunStartsItsTrackDespiteTheSavedName) {
    // The name saved by the previous run describes music that no longer plays.
    store().setString(kNowBgmKey, "sound/bgm/00.mp3");
    store().flush();
    situation(0);
    MVSounds::reloadBGM();
    EXPECT_EQ(tracksStarted(), std::vector<std::string>{"sound/bgm/00.mp3"});
    const auto preloads = calls(Kind::PreloadEffect);
    ASSERT_EQ(preloads.size(), 1u);
    EXPECT_EQ(preloads[0].path, "sound/se/attack.mp3");

    // Later choices in the same run trust the name again, and preloading happens once.
    MVSounds::reloadBGM();
    EXPECT_EQ(tracksStarted().size(), 1u);
    EXPECT_EQ(calls(Kind::PreloadEffect).size(), 1u);
    EXPECT_EQ(savedTrackAfterRestart(), "sound/bgm/00.mp3");
}

TEST_F(Sounds, ARestartInTheSameProcessChoosesAfresh) {
    situation(0);
    MVSounds::reloadBGM();
    MVSounds::playSE(0);
    // The game restarted in-process (the runner's restart): the engine's music was stopped, the
    // saved name still says 00.mp3.
    MVSounds::resetForNewRun();
    MVSounds::reloadBGM();
    MVSounds::playSE(0);  // same frame clock reading, but a new run
    EXPECT_EQ(tracksStarted(), (std::vector<std::string>{"sound/bgm/00.mp3", "sound/bgm/00.mp3"}));
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"sound/se/attack.mp3", "sound/se/attack.mp3"}));
    EXPECT_EQ(calls(Kind::PreloadEffect).size(), 2u);
}

TEST_F(Sounds, SilentWhileAnAdIsOnScreen) {
    situation(9, true);
    MVSounds::reloadBGM();
    audio().clearRecordedCalls();

    gm()->adPause = true;
    MVSounds::reloadBGM();
    ASSERT_EQ(calls(Kind::StopMusic).size(), 1u);
    EXPECT_TRUE(tracksStarted().empty());
    EXPECT_EQ(savedTrackAfterRestart(), "");
    for (int number = 0; number < 10; ++number)
        MVSounds::playSE(number);
    EXPECT_TRUE(effectsPlayed().empty());

    // The ad closes: the same track as before starts again, because it was really stopped.
    gm()->adPause = false;
    MVSounds::reloadBGM();
    EXPECT_EQ(tracksStarted(), std::vector<std::string>{kBossTrack});
    MVSounds::playSE(0);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"sound/se/attack.mp3"});
}

TEST_F(Sounds, StopBGMForgetsTheTrack) {
    MVSounds::playBGM("sound/bgm/05.mp3");
    MVSounds::stopBGM();
    EXPECT_EQ(savedTrackAfterRestart(), "");
    const auto stops = calls(Kind::StopMusic);
    ASSERT_FALSE(stops.empty());
    EXPECT_FALSE(stops.back().releaseData);
    // Asked for again, the same track starts over.
    MVSounds::playBGM("sound/bgm/05.mp3");
    EXPECT_EQ(tracksStarted(), (std::vector<std::string>{"sound/bgm/05.mp3", "sound/bgm/05.mp3"}));
}

TEST_F(Sounds, EffectFilesAndGains) {
    const struct {
        int number;
        const char* file;
        float gain;
    } cases[] = {
        {0, "attack.mp3", 0.9f},     {1, "nyu.mp3", 1.0f},       {2, "change.mp3", 0.7f},
        {3, "click.mp3", 1.0f},      {4, "partylvup.mp3", 1.0f}, {5, "openmagical.mp3", 1.0f},
        {6, "magical_00.mp3", 1.0f}, {7, "coin.mp3", 0.8f},      {8, "newenemy.mp3", 1.0f},
        {9, "witch.mp3", 1.5f},
    };
    for (const auto& c : cases) {
        audio().clearRecordedCalls();
        EXPECT_EQ(MVSounds::getSEGain(c.number), c.gain) << c.number;
        MVSounds::playSE(c.number);
        const auto played = calls(Kind::PlayEffect);
        ASSERT_EQ(played.size(), 1u) << c.number;
        EXPECT_EQ(played[0].path, std::string("sound/se/") + c.file);
        EXPECT_EQ(played[0].gain, c.gain) << c.number;
        EXPECT_FALSE(played[0].loop);
        EXPECT_EQ(played[0].pitch, 1.0f);
        EXPECT_EQ(played[0].pan, 0.0f);
    }
    audio().clearRecordedCalls();
    for (int number : {-1, 10, 1000}) {
        EXPECT_EQ(MVSounds::getSEGain(number), 1.0f) << number;
        MVSounds::playSE(number);
    }
    EXPECT_TRUE(audio().getRecordedCalls().empty());
}

TEST_F(Sounds, SameEffectAtMostOnceIn25Milliseconds) {
    auto& director = engine::Director::getInstance();
    MVSounds::playSE(0);
    MVSounds::playSE(0);  // a second tap in the same frame
    MVSounds::playSE(7);  // another effect is not held back
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"sound/se/attack.mp3", "sound/se/coin.mp3"}));

    director.stepFrames(1, 0.02f);
    MVSounds::playSE(0);  // 20 ms later
    EXPECT_EQ(effectsPlayed().size(), 2u);
    director.stepFrames(1, 0.01f);
    MVSounds::playSE(0);  // 30 ms after the first
    EXPECT_EQ(effectsPlayed().size(), 3u);
    director.stepFrames(1, 1.f / 60.f);
    MVSounds::playSE(0);  // one frame after that: too soon again
    EXPECT_EQ(effectsPlayed().size(), 3u);

    // A director started over runs its clock from 0 again; the effect is not silenced for good.
    director.reset();
    MVSounds::playSE(0);
    EXPECT_EQ(effectsPlayed().size(), 4u);
}

}  // namespace
