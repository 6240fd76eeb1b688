// The shell's services ask the game above them only through MVServiceHooks: unset, they answer as a
// game with nothing going on; set, the sound follows what the hooks say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/boot/ProcessState.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVServiceHooks.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "engine/audio/AudioEngine.h"

namespace {

using Kind = engine::AudioCall::Kind;

// Audio calls are recorded instead of heard, so the tests judge the sound by that record. State is
// reset on both sides of a test because the services and the audio engine are shared by the
// process.
class ServiceHooks : public testing::Test {
  protected:
    void SetUp() override {
        glimmora::resetProcessState();
        audio().selectBackend(engine::AudioEngine::BackendKind::Silent);
        // Comes last, so the record holds only calls made by the test itself.
        audio().clearRecordedCalls();
    }
    void TearDown() override { glimmora::resetProcessState(); }

    static engine::AudioEngine& audio() { return engine::AudioEngine::getInstance(); }
    // Keeps the order of the calls and gives an empty list when there are none of this kind.
    static std::vector<std::string> played(Kind kind) {
        std::vector<std::string> out;
        for (const auto& call : audio().getRecordedCalls())
            if (call.kind == kind) out.push_back(call.path);
        return out;
    }
};

TEST_F(ServiceHooks, UnsetTheServicesGoOnWithoutTheGame) {
    // Empty hooks name no track, so no music starts, yet the click still sounds. The log and
    // download calls only have to return.
    MVServices::setHooks({});
    MVSounds::reloadBGM();
    MVSounds::playSE(MVSound::kClick);
    MVNativeManager::sendStatusLog();
    MVUtil::downloadWP("lot/wallpaper/07.png", "chara/detail/12_a_00.png", true);
    EXPECT_TRUE(played(Kind::PlayMusic).empty());
    EXPECT_EQ(played(Kind::PlayEffect), std::vector<std::string>{"sound/se/click.mp3"});
}

TEST_F(ServiceHooks, SoundPlaysTheTrackTheGameNamesAndFallsSilentDuringAnAd) {
    bool ad = false;
    MVServiceHooks hooks;
    // The flag is captured by reference, so changing it below changes the hook's answer without
    // another setHooks.
    hooks.adShowing = [&ad] { return ad; };
    hooks.musicTrack = [] { return std::string("sound/bgm/03.mp3"); };
    MVServices::setHooks(hooks);
    MVSounds::reloadBGM();
    EXPECT_EQ(played(Kind::PlayMusic), std::vector<std::string>{"sound/bgm/03.mp3"});

    ad = true;
    // Drops the earlier PlayMusic, so what follows counts only calls made during the ad.
    audio().clearRecordedCalls();
    MVSounds::reloadBGM();
    MVSounds::playSE(MVSound::kClick);
    EXPECT_TRUE(played(Kind::PlayMusic).empty());
    EXPECT_TRUE(played(Kind::PlayEffect).empty());
    EXPECT_EQ(played(Kind::StopMusic).size(), 1u);
}

}  // namespace
