/*
 * Builds two tables of callbacks and hands them to MVModel and MVServices, so that lower code can
 * reach the scene, store and game managers without including them. The callbacks look their
 * singletons up when called and keep no pointer, so they still hold after a process reset has
 * recreated those objects. A static initializer also runs the wiring, before main.
 */
#include "Classes/boot/GameWiring.h"

#include <string>
#include <utility>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVModelHooks.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/MVServiceHooks.h"
#include "Classes/store/MVLotScene.h"

namespace glimmora {

namespace {

// The kind picks the table that value indexes: 0 with value 3 gives the name of map entry 3. An
// unknown kind gives an empty name.
std::string shareName(int kind, int value) {
    MVGameManager* manager = MVGameManager::getInstance();
    switch (kind) {
        case 0:
            return manager->getMapData(value).name;
        case 1:
            return manager->getPartyData(value).name;
        case 2:
            return manager->getEnemyData(value).name;
        default:
            return "";
    }
}

std::vector<std::pair<std::string, int>> statusReport() {
    MVGameManager* manager = MVGameManager::getInstance();
    int learnedSkills = 0;
    // Level 0 means not learned: levels 0, 3 and 1 report 2.
    for (const MVSkillData& skill : manager->skills) {
        if (skill.level > 0) ++learnedSkills;
    }
    return {
        {"status_open_stage", static_cast<int>(manager->stageNum())},
        {"status_open_style", manager->getUnlockedPlayerVisualLv()},
        {"status_open_party", static_cast<int>(manager->getPartyList(false).size())},
        {"status_open_magical", learnedSkills},
    };
}

// Every process with the boot floor in it starts wired, before any test or tool touches the game.
[[maybe_unused]] const bool kWiredAtStart = (wireGame(), true);

}  // namespace

void wireGame() {
    MVModelHooks model;
    model.openTutorial = [](int step) { MVTutorialManager::getInstance()->open(step, nullptr); };
    // Without a particle manager the request is dropped.
    model.showParticle = [](int type, const std::map<std::string, int>& request) {
        if (auto* particles = MVParticleManager::getInstance()) particles->makeParticle(type, request);
    };
    // A request made while a draw is running does nothing, so draws don't stack.
    model.openDailyDraw = [] {
        if (!MVLotScene::isRunning()) MVLotScene::pushNew();
    };
    MVModel::setHooks(std::move(model));

    MVServiceHooks services;
    services.adShowing = [] { return MVGameManager::getInstance()->adPause; };
    services.musicTrack = [] { return MVGameManager::getInstance()->musicTrack(); };
    services.pairStyle = [] { return MVGameManager::getInstance()->getPlayerVisualLv(); };
    services.shareName = shareName;
    services.statusReport = statusReport;
    MVServices::setHooks(std::move(services));
}

}  // namespace glimmora
