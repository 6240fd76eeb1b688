// The six skills: learning, activation, the active and recovery clocks, and their saved waits.
#include <algorithm>
#include <climits>
#include <map>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVModelHooks.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVSounds.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"

namespace {

// First ids of two runs in the text table, one entry per skill in skill order: skill 2 takes its
// name from 347 and its description from 398.
constexpr int kTextSkillName = 345;
constexpr int kTextSkillDescription = 396;
constexpr int kParticleDamage = 0;

// A damage number shows the whole part, saturated at the int range.
int damageLabelValue(double amount) {
    // Written as a negated "less than" so that a NaN, which fails every comparison, also ends here
    // and never reaches the cast.
    if (!(amount < static_cast<double>(INT_MAX))) return INT_MAX;
    if (amount < static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(amount);
}

}  // namespace

// Rebuilds the skill list from the templates, the saved levels and the saved waits. The list is
// cleared first, so a second call replaces the skills and does not append to them. A save without
// levels gets a row of zeros, written out by the flush at the end.
void MVGameManager::initSkillData() {
    auto& store = engine::Store::getInstance();
    std::string savedLevels = store.getString(MVSaveKey::kUserSkillLv, "");
    if (savedLevels.empty()) {
        savedLevels = "0,0,0,0,0,0";
        store.setString(MVSaveKey::kUserSkillLv, savedLevels);
    }
    const size_t count = skillTempletes.size();
    std::vector<int> levels = MVSaveFormat::splitIntegers(savedLevels);
    std::vector<int> waits =
        MVSaveFormat::splitIntegers(store.getString(MVSaveKey::kSkillWaitTime, "0,0,0,0,0,0"));
    // A wrong length is reported but not refused. The fitting below brings both lists to one entry
    // per skill, which the loop relies on when it indexes them.
    if (levels.size() != count || waits.size() != count) {
        engine::logWarn(
            "MVGameManager: saved skill lists hold %zu levels and %zu waits instead of %zu; "
            "missing entries read as 0",
            levels.size(), waits.size(), count);
    }
    levels = MVSaveFormat::fitted(levels, count);
    waits = MVSaveFormat::fitted(waits, count);

    skills.clear();
    for (size_t i = 0; i < count; ++i) {
        const MVSkillTemplete& row = skillTempletes[i];
        MVSkillData skill;
        skill.name = MVLang::lang(kTextSkillName + static_cast<int>(i));
        skill.description = MVLang::lang(kTextSkillDescription + static_cast<int>(i));
        skill.cost = row.cost;
        skill.duration = row.duration;
        skill.recovery = row.recovery;
        skill.index = static_cast<int>(i);
        skill.level = levels[i];
        // An activation never survives a restart: it was saved as the recovery that follows it.
        if (waits[i] > 0) {
            skill.state = MVSkillData::kRecovering;
            skill.time = waits[i];
        } else {
            skill.state = MVSkillData::kReady;
            skill.time = 0.0;
        }
        skill.isFreeStart = false;
        skills.push_back(skill);
    }
    skillCount = static_cast<int>(count);
    // One cut level per skill, in skill order. The clock and saveSkillTime index this list by
    // skill without a check of their own, so its length must match.
    waitCutLevels = MVSaveFormat::fitted(
        MVSaveFormat::splitIntegers(store.getString(MVSaveKey::kWaitTimeScale, "0,0,0,0,0,0")), count);
    for (int& level : waitCutLevels) {
        // A cut beyond the five steps would make recoveries negative.
        if (level < 0 || level > 5) {
            engine::logWarn("MVGameManager: saved wait-cut level %d is outside 0-5; clamping", level);
            level = std::clamp(level, 0, 5);
        }
    }
    store.flush();
}

// Hands out a copy, so changes to it don't reach the running skill. An unknown index gives a
// default record.
MVSkillData MVGameManager::getSkillData(int i) const {
    if (i < 0 || i >= skillCount) return MVSkillData();
    return skills[static_cast<size_t>(i)];
}

std::vector<MVSkillData> MVGameManager::getSkillList() const {
    return skills;
}

bool MVGameManager::isUseSkill(int i) const {
    if (i < 0 || i >= skillCount) return false;
    return skills[static_cast<size_t>(i)].state == MVSkillData::kActive;
}

// Raises the level without testing or taking the price, which is up to the caller. The save holds
// all levels in one string, so the whole list is written again for a single change.
void MVGameManager::skillLvUp(int i) {
    if (i < 0 || i >= skillCount) return;
    skills[static_cast<size_t>(i)].level += 1;
    std::vector<int> levels;
    for (const MVSkillData& skill : skills)
        levels.push_back(skill.level);
    auto& store = engine::Store::getInstance();
    store.setString(MVSaveKey::kUserSkillLv, MVSaveFormat::joinIntegers(levels));
    store.flush();
    MVGameEvents::dispatch(MVEvent::kAddSkill);
}

void MVGameManager::startSkill(int i, bool free) {
    if (i < 0 || i >= skillCount) return;
    MVSkillData& skill = skills[static_cast<size_t>(i)];
    // A free start skips both tests, so it also works on a skill that was never learned or is
    // still recovering.
    if (!free && !(skill.level > 0 && skill.state == MVSkillData::kReady)) return;
    // The flag stays set for the whole activation: when the time runs out, it tells the clock to
    // make the skill ready at once and leave out the recovery.
    skill.isFreeStart = free;
    skill.startSkill();
    // Saved at once as the recovery to come: a game killed during the activation never comes
    // back with the skill ready.
    saveSkillTime();
    if (i == MVSkill::kAwakening) MVSounds::playSE(MVSound::kAwakening);
}

// Ends a recovery and nothing else; a running or ready skill is left as it is. The new state isn't
// saved here, so a caller that wants it kept has to call saveSkillTime afterwards, as the clock
// does.
void MVGameManager::resetSkillWait(int i) {
    if (i < 0 || i >= skillCount) return;
    MVSkillData& skill = skills[static_cast<size_t>(i)];
    if (skill.state != MVSkillData::kRecovering) return;
    skill.state = MVSkillData::kReady;
    // A free activation goes straight from running out to this reset, without the skill-end event
    // an ordinary one sends as its recovery begins. It is sent here instead, before the flag is
    // cleared.
    if (skill.isFreeStart) MVGameEvents::dispatchInt(MVEvent::kSkillEnd, i);
    skill.isFreeStart = false;
    skill.time = 0.0;
}

// Moves every skill that isn't ready forward by the given seconds; update calls it each frame. A
// skill changes phase at most once per call and time left over is dropped: with 2 s of activation
// left, a step of 10 s starts the full recovery, not one shortened by 8 s.
void MVGameManager::setSkillRecoveryDuration(float seconds, bool atLaunch) {
    // The tutorial and the game-freezing popups stop the skill clocks; nothing else does.
    if (tutorialPause || popupPause) return;
    const double elapsed = seconds;
    for (int i = 0; i < skillCount; ++i) {
        MVSkillData& skill = skills[static_cast<size_t>(i)];
        if (skill.state == MVSkillData::kReady) continue;
        skill.time -= elapsed;

        if (i == MVSkill::kAlterEgo && skill.state == MVSkillData::kActive && !isSettled) {
            // The skill's power is its number of hits per second: a power of 4 sets the timer to
            // 0.25 s. One call lands at most one hit, however long the frame was. No hits land
            // while a boss fight is settled.
            cloneTimer -= elapsed;
            if (cloneTimer < 0.0) {
                attack(playerAtk);
                std::map<std::string, int> request = {
                    {"value", damageLabelValue(playerAtk)},
                    {"x", 100},
                    {"y", static_cast<int>(static_cast<float>(Glimmora::ad_height) + 750.0f)},
                    {"isCritical", 0},
                };
                MVModel::showParticle(kParticleDamage, request);
                cloneTimer = 1.0 / getSkillPower(MVSkill::kAlterEgo);
            }
        }

        if (skill.time > 0.0) continue;
        skill.time = 0.0;
        // An ordinary activation turns into recovery, shortened by the skill's wait cut: 600 s at
        // cut level 5 becomes 300 s.
        if (skill.state == MVSkillData::kActive && !skill.isFreeStart) {
            skill.state = MVSkillData::kRecovering;
            skill.time = skill.recovery *
                         getGoldShopValue(MVGoldShopData::kWaitCut, waitCutLevels[static_cast<size_t>(i)]);
            if (!atLaunch) MVGameEvents::dispatchInt(MVEvent::kSkillEnd, i);
            saveSkillTime();
        } else {
            // Reached by a finished recovery and by a finished free activation. The state must be
            // set to recovering first, since resetSkillWait ignores any other and a free
            // activation would stay active.
            skill.state = MVSkillData::kRecovering;
            if (!atLaunch) resetSkillWait(i);
            auto* tutorial = MVTutorialState::getInstance();
            // A launch leaves a finished wait at 0 s for the first frame to end; open the step only once.
            if (i == MVSkill::kAwakening && !tutorial->isRead(MVTutorialStep::kSkillWait) &&
                !tutorial->isReading(MVTutorialStep::kSkillWait)) {
                MVModel::openTutorial(MVTutorialStep::kSkillWait);
            }
            saveSkillTime();
        }
    }
}

// Writes one wait per skill in whole seconds, rounded down: 12.9 s is saved as 12, and less than a
// second as 0, which loads as ready.
void MVGameManager::saveSkillTime() {
    std::vector<int> waits;
    for (size_t i = 0; i < skills.size(); ++i) {
        const MVSkillData& skill = skills[i];
        int wait = 0;
        if (skill.state == MVSkillData::kRecovering && skill.time > 0.0) {
            wait = static_cast<int>(skill.time);
        } else if (skill.state == MVSkillData::kActive) {
            // Closing the game during an activation turns it into the full recovery that follows it.
            const double factor = getGoldShopValue(MVGoldShopData::kWaitCut, waitCutLevels[i]);
            // Uses the same factor as the clock does when an activation ends, so closing the game
            // midway leaves the same recovery, cut to whole seconds.
            wait = static_cast<int>(static_cast<int>(skill.recovery) * factor);
        }
        waits.push_back(wait);
    }
    auto& store = engine::Store::getInstance();
    store.setString(MVSaveKey::kSkillWaitTime, MVSaveFormat::joinIntegers(waits));
    store.flush();
}
