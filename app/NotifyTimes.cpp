// `glimmora notify-times`: what the host's local-notification queries answer for the saved game.
#include <cstdio>
#include <cstring>
#include <string>

#include "Classes/boot/MVNativeBridge.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/shell/MVSaveKeys.h"
#include "app/Commands.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"

namespace {

void printUsage() {
    std::fprintf(stderr,
                 "usage: glimmora notify-times [--data DIR] [--json]\n"
                 "  prints getSkillOkTime, getCanOpenPartyTime and isAllPartyOpened for the saved game\n");
}

// Milliseconds below a whole second are dropped, and hours are not wrapped into days. For example
// 5025999 ms gives 5025 s, which prints as 1:23:45, and 90000000 ms prints as 25:00:00.
std::string clockText(long long milliseconds) {
    const long long seconds = milliseconds / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace

// Returns 0 once the answers are printed and 2 on a bad argument, before the save is queried.
int runNotifyTimes(int argc, char** argv) {
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            // The pre-increment takes the folder name and makes the loop step over it. When --data
            // is the last argument the condition above fails, so it is reported as an unknown
            // argument.
            engine::setDataDirectory(argv[++i]);
        } else {
            std::fprintf(stderr, "glimmora notify-times: unknown argument \"%s\"\n", argv[i]);
            printUsage();
            return 2;
        }
    }
    // Only the answers go to stdout; the game's own log lines would get in a script's way.
    engine::setLogLevel(engine::LogLevel::Warn);

    const long long skills = static_cast<long long>(glimmora::bridge::getSkillOkTime());
    const long long party = static_cast<long long>(glimmora::bridge::getCanOpenPartyTime());
    const bool allHired = glimmora::bridge::isAllPartyOpened();
    // With no saved choice the fallback true applies, so notifications count as on.
    const bool enabled = engine::Store::getInstance().getBool(MVSaveKey::kEnableNotification, true);
    // What the desktop host would schedule: a reminder per wait still running, none at all once the
    // player has switched notifications off in the settings popup.
    const bool remindSkills = enabled && skills > 0;
    // A positive wait is not enough here: with the whole party hired there is nobody left to
    // remind about.
    const bool remindParty = enabled && party > 0 && !allHired;
    if (json) {
        // Joined by hand from fixed words and integers, so nothing needs escaping. With skills at
        // 60000 and no party reminder the list holds one object and no comma; with neither it
        // stays empty and prints as [].
        std::string scheduled;
        if (remindSkills) scheduled += "{\"kind\": \"skills\", \"inMs\": " + std::to_string(skills) + "}";
        if (remindParty) {
            if (!scheduled.empty()) scheduled += ", ";
            scheduled += "{\"kind\": \"party\", \"inMs\": " + std::to_string(party) + "}";
        }
        std::printf(
            "{\"getSkillOkTime\": %lld, \"getCanOpenPartyTime\": %lld, \"isAllPartyOpened\": %s, "
            "\"notificationsEnabled\": %s, \"scheduled\": [%s]}\n",
            skills, party, allHired ? "true" : "false", enabled ? "true" : "false", scheduled.c_str());
    } else {
        std::printf("getSkillOkTime      %lld ms (%s)%s\n", skills, clockText(skills).c_str(),
                    skills == 0 ? "  every skill is ready" : "");
        std::printf("getCanOpenPartyTime %lld ms (%s)%s\n", party, clockText(party).c_str(),
                    party == 0 ? "  nothing to wait for" : "");
        std::printf("isAllPartyOpened    %s\n", allHired ? "true" : "false");
        std::printf("notifications       %s (ud_mv_enable_notification; the host honours it)\n",
                    enabled ? "on" : "off");
        // Tested first, so a switched-off player sees that reason even when no wait is running.
        if (!enabled) {
            std::printf("scheduled           none (switched off by the player)\n");
        } else {
            // Both reminders print as "skills party"; the last piece is filled in when neither
            // applies.
            std::printf("scheduled           %s%s%s\n", remindSkills ? "skills " : "",
                        remindParty ? "party" : "",
                        remindSkills || remindParty ? "" : "none (nothing to wait for)");
        }
    }
    return 0;
}
