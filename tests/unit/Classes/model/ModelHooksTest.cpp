// The model's calls to the screens above it go through MVModelHooks: unset, each is skipped and
// the model goes on; set, each reaches its hook once with what the screens need.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/model/MVModelHooks.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "ModelTestSupport.h"

namespace {

// Runs a table of game situations twice, first without hooks and then with hooks that write what
// they receive into calls as text. Both runs start from an empty save, so first-time calls can
// happen again in the second. The hooked run must match the expected list exactly, so a repeated
// call fails too.
class ModelHooks : public ModelTest {
  public:
    // Stops once the fight is settled; the cap of 2000 frames, about 33 s, ends the loop if that
    // does not happen. Public because the cases call it through a ModelHooks reference.
    void runOutBossTime() {
        for (int frame = 0; frame < 2000 && !gm()->isSettled; ++frame)
            gm()->update(1.0f / 60.0f);
    }

    void recordHooks() {
        MVModelHooks hooks;
        hooks.openTutorial = [this](int step) { calls.push_back("tutorial " + std::to_string(step)); };
        hooks.showParticle = [this](int type, const std::map<std::string, int>& request) {
            calls.push_back("particle " + std::to_string(type) + " " + std::to_string(request.at("value")));
        };
        hooks.openDailyDraw = [this] { calls.push_back("daily draw"); };
        MVModel::setHooks(std::move(hooks));
    }

    using ModelTest::resetEverything;
    std::vector<std::string> calls;
};

struct UpwardCall {
    const char* name;
    std::function<void(ModelHooks&)> run;
    std::vector<std::string> expected;
};

TEST_F(ModelHooks, EachUpwardCallIsSkippedWithoutItsHookAndReachesItOnceWithIt) {
    const std::vector<UpwardCall> cases = {
        {"a first lost boss fight",
         [](ModelHooks& t) {
             t.gm()->stageNum(9);
             t.gm()->loadStageData();
             t.runOutBossTime();
         },
         {"tutorial 14"}},
        {"a first retreat into training",
         [](ModelHooks& t) {
             // With this step already read, the lost fight opens no tutorial, which leaves the
             // retreat's 15 as the only call.
             MVTutorialState::getInstance()->read(MVTutorialStep::kBossTimeUp);
             t.gm()->stageNum(9);
             t.gm()->loadStageData();
             t.runOutBossTime();
             t.gm()->retireBoss();
         },
         {"tutorial 15"}},
        {"the awakening's first recharge",
         [](ModelHooks& t) {
             t.gm()->partyLvUp(1);
             t.gm()->skillLvUp(0);
             t.gm()->startSkill(0, false);
             // Each frame is longer than the 20 s activation and the 600 s recovery, so four carry
             // the skill through to its recharge.
             for (int i = 0; i < 4; ++i)
                 t.gm()->update(3600.f);
         },
         {"tutorial 13"}},
        {"the alter ego's pull",
         [](ModelHooks& t) {
             // Level 10 gives an attack of 100, the value in the expected text; one frame is
             // enough for the first pull.
             t.gm()->playerLv = 10;
             t.gm()->setPlayerLv();
             t.gm()->stageNum(40);
             t.gm()->loadStageData();
             t.gm()->skillLvUp(4);
             t.gm()->startSkill(4, false);
             t.gm()->update(1.0f / 60.0f);
         },
         {"particle 0 100"}},
        {"a new day's draw",
         [](ModelHooks& t) {
             MVTutorialState::getInstance()->read(MVTutorialStep::kSkillWait);
             // Checked in both runs: the answer must not depend on the hook being set.
             EXPECT_TRUE(t.gm()->checkLotScene());
         },
         {"daily draw"}},
    };
    for (const UpwardCall& c : cases) {
        for (const bool hooked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hooked ? " with hooks" : " without hooks"));
            resetEverything();
            calls.clear();
            if (hooked) {
                recordHooks();
            } else {
                // Empty hooks replace the recording ones that the previous case set.
                MVModel::setHooks({});
            }
            c.run(*this);
            EXPECT_EQ(calls, hooked ? c.expected : std::vector<std::string>{});
            // The model itself shows no tutorial: that is the screens' answer to the hook.
            EXPECT_EQ(MVTutorialState::getInstance()->type, -1);
        }
    }
}

}  // namespace
