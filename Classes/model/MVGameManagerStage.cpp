// Stages, bosses, training mode and the per-frame boss timer.
#include "Classes/model/MVGameManager.h"

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVModelHooks.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVSounds.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/Random.h"

namespace {

constexpr int kStagesPerField = 40;
constexpr double kBossTime = 20.0;
constexpr double kBigBossTime = 30.0;
constexpr int kTrainingRunsBeforeQuestion = 50;
constexpr int kTextChallengeBossAgain = 395;

}  // namespace

// Sets the three position values together, so they can't disagree; move the stage through here and
// not by assigning one of them. Stage 85 gives field 2 and index 5, both counted from 0.
void MVGameManager::stageNum(unsigned n) {
    stage = n;
    // Every field has the same number of stages, so walking the fields is a division.
    unsigned volume = static_cast<unsigned>(getStageVolume(0));
    map = static_cast<int>(n / volume);
    index = static_cast<int>(n % volume);
}

int MVGameManager::getStageVolume(int /*field*/) {
    return kStagesPerField;
}

int MVGameManager::getStageVolume() const {
    return getStageVolume(map);
}

void MVGameManager::initStageData() {
    auto& store = engine::Store::getInstance();
    int saved = store.getInt(MVSaveKey::kStageNum, 0);
    // The stage is unsigned from here on, and a negative number would wrap round to an enormous
    // stage.
    if (saved < 0) {
        engine::logWarn("MVGameManager: saved ud_mv_stage_num %d is negative; starting at stage 0", saved);
        saved = 0;
    }
    stageNum(static_cast<unsigned>(saved));
    isTrainingMode = store.getBool(MVSaveKey::kTrainingMode, false);
}

// Moves the stage in memory only; passStage is the one that also saves it.
void MVGameManager::addStage() {
    stageNum(stageNum() + 1);
}

// Training mode is stored as off along with the new stage, so a relaunch opens that stage in
// normal play.
void MVGameManager::passStage() {
    addStage();
    auto& store = engine::Store::getInstance();
    store.setInt(MVSaveKey::kStageNum, static_cast<int>(stageNum()));
    store.setBool(MVSaveKey::kTrainingMode, false);
    store.flush();
}

// Goes by isBossStage, so that flag has to be up to date before the music is reloaded. Past the
// last field the list starts again: with 20 fields, stage 800 is field 20 and plays the track of
// field 0.
std::string MVGameManager::musicTrack() const {
    if (isBossStage && !isTrainingMode) return "sound/bgm/boss.mp3";
    const size_t field = static_cast<size_t>(mapNum()) % mapTemplates.size();
    return "sound/bgm/" + mapTemplates[field].bgm;
}

// The last index of a field, 39, which also passes the every-tenth-stage boss test. Callers
// therefore ask this second, to tell the big boss from an ordinary one.
bool MVGameManager::isBigBossStage() const {
    return index == getStageVolume() - 1;
}

double MVGameManager::bossTimeFor() const {
    return isBigBossStage() ? kBigBossTime : kBossTime;
}

// Indexes 9, 19, 29 and 39 hold a boss, the last one a big boss. In training mode the same index
// loads an ordinary vegetable, so isTrainingMode must be set before the call. The boss flag is
// settled before the music is reloaded at the end, because the track depends on it.
void MVGameManager::loadStageData(bool newVegetable) {
    if (index % 10 == 9 && !isTrainingMode) {
        isBossStage = true;
        enemyMaxHp =
            getEnemyHp(static_cast<int>(stage)) * (isBigBossStage() ? getBigBossHpRate() : getBossHpRate());
        bossTimeLimit = bossTimeFor();
        bossTimeLeft = bossTimeLimit;
        trainingCount = 0;
        MVGameEvents::dispatch(MVEvent::kStartBoss);
    } else {
        isBossStage = false;
        enemyMaxHp = getEnemyHp(static_cast<int>(stage));
        // The counter moves only in training mode and for a new vegetable. Testing for equality
        // asks once, at the fiftieth; later ones count past it until an answer sets it back to 0.
        if (isTrainingMode && newVegetable && ++trainingCount == kTrainingRunsBeforeQuestion) {
            dialogPause = true;
            MVPopupData question;
            question.type = MVPopupType::kDialog;
            question.value = 0;
            question.text = MVLang::lang(kTextChallengeBossAgain);
            question.buttonCallback = [](engine::Ref* button) {
                auto* manager = MVGameManager::getInstance();
                manager->trainingCount = 0;
                // Button 1 brings the boss back. Any other answer stays in training, and the next
                // question comes after another fifty vegetables. The pause ends last, once the
                // boss is loaded.
                if (MVPopupData::pressedButtonTag(button) == 1) manager->retryBoss();
                manager->dialogPause = false;
            };
            MVGameEvents::showPopup(question);
        }
    }
    enemyHp = enemyMaxHp;
    // Only the current health is scaled and the maximum stays: with a power of 0.8, a vegetable of
    // 1000 starts at 800 of 1000.
    if (isUseSkill(MVSkill::kRain)) enemyHp *= getSkillPower(MVSkill::kRain);
    MVSounds::reloadBGM();
}

void MVGameManager::next() {
    loadStageData();
}

// The boss test must stay the same as in loadStageData, or a boss would appear with ordinary
// health or the reverse.
int MVGameManager::chooseEnemyId() const {
    const MVMapData& field = mapTemplates[static_cast<size_t>(mapNum()) % mapTemplates.size()];
    if (index % 10 == 9 && !isTrainingMode) return isBigBossStage() ? field.bigBoss : field.boss;
    return field.enemies[engine::Random::next() % field.enemies.size()];
}

// Gives up the boss fight but keeps the stage number. Training mode goes on before the stage is
// loaded; otherwise the same index would bring the boss straight back.
void MVGameManager::retireBoss() {
    isTrainingMode = true;
    isSettled = false;
    isBossStage = false;
    loadStageData();
    auto& store = engine::Store::getInstance();
    // Stored before the lost-battle event goes out, so a listener that reads the store already
    // finds training mode on.
    store.setBool(MVSaveKey::kTrainingMode, true);
    store.flush();
    MVGameEvents::dispatch(MVEvent::kLoseBossBattle);
    store.setBool(MVSaveKey::kTrainingMode, true);
    store.flush();
    if (!MVTutorialState::getInstance()->isRead(MVTutorialStep::kTraining))
        MVModel::openTutorial(MVTutorialStep::kTraining);
    MVSounds::reloadBGM();
}

// Clearing training mode first makes loadStageData take its boss branch, which also restores full
// health and a full timer.
void MVGameManager::retryBoss() {
    isTrainingMode = false;
    trainingCount = 0;
    loadStageData();
    MVSounds::playBGM("sound/bgm/boss.mp3");
}

// Gives the boss a full new time limit but doesn't load the stage, so the damage already done
// stays. Clearing isSettled lets update count down again.
void MVGameManager::continueBoss() {
    bossTimeLimit = bossTimeFor();
    bossTimeLeft = bossTimeLimit;
    isSettled = false;
    isTrainingMode = false;
}

// The skill clocks run first, so a hit from them can empty the boss's health before the timer is
// looked at. In that case the countdown stops and the fight isn't lost in the same frame.
void MVGameManager::update(float dt) {
    setSkillRecoveryDuration(dt, false);
    if (isSettled || isNowPause() || !isBossStage) return;
    // Pulled to 0 before the time ran out: the vegetable harvests it later in this frame.
    if (!(enemyHp > 0.0)) return;
    bossTimeLeft -= static_cast<double>(dt);
    if (bossTimeLeft > 0.0) return;
    bossTimeLeft = 0.0;
    // Makes the next frames return early, so the time-up popup or tutorial opens once per lost
    // fight.
    isSettled = true;
    if (MVTutorialState::getInstance()->isRead(MVTutorialStep::kBossTimeUp)) {
        MVPopupData lose;
        lose.type = MVPopupType::kLose;
        MVGameEvents::showPopup(lose);
    } else {
        MVModel::openTutorial(MVTutorialStep::kBossTimeUp);
    }
}
