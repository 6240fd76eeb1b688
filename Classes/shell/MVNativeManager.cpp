/*
 * Forwards analytics calls to the installed host through callHost and drops its answer, so callers
 * cannot tell whether anything was sent. The status report gathers its figures from the game
 * manager and goes out through the same event call as the rest.
 */
#include "Classes/shell/MVNativeManager.h"

#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Host.h"
#include "engine/base/Log.h"

using glimmora::callHost;
using glimmora::Host;

void MVNativeManager::initAnalytics() {
    engine::logInfo("MVNativeManager::initAnalytics");
    callHost([](Host& host) { return host.setupGoogleAnalytics(); });
}

void MVNativeManager::sendScreenTracking(const std::string& screen) {
    engine::logInfo("MVNativeManager::sendScreenTracking %s", screen.c_str());
    callHost([&](Host& host) { return host.sendScreenGoogleAnalytics(screen); });
}

void MVNativeManager::sendEventTracking(const std::string& category, const std::string& action,
                                        const std::string& label, int value) {
    engine::logInfo("MVNativeManager::sendEventTracking %s / %s / %s / %d", category.c_str(), action.c_str(),
                    label.c_str(), value);
    callHost([&](Host& host) { return host.sendEventTracking(category, action, label, value); });
}

void MVNativeManager::sendStatusLog() {
    engine::logInfo("MVNativeManager::sendStatusLog");
    MVGameManager* manager = MVGameManager::getInstance();
    int learnedSkills = 0;
    for (const MVSkillData& skill : manager->skills) {
        // Level 0 marks a skill not yet learned.
        if (skill.level > 0) ++learnedSkills;
    }
    // All four figures are read before the first event goes out, so the report is one snapshot.
    const struct {
        const char* category;
        int n;
    } status[] = {
        {"status_open_stage", static_cast<int>(manager->stageNum())},
        {"status_open_style", manager->getUnlockedPlayerVisualLv()},
        {"status_open_party", static_cast<int>(manager->getPartyList(false).size())},
        {"status_open_magical", learnedSkills},
    };
    // The figure travels twice, as label text and as value: three learned skills give
    // status_open_magical / done / 3 / 3.
    for (const auto& entry : status)
        sendEventTracking(entry.category, "done", std::to_string(entry.n), entry.n);
}
