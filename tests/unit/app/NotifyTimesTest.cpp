// `glimmora notify-times` on saves written by the test: what a desktop notification scheduler sees.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/store/Store.h"

namespace {

struct CommandRun {
    int code = -1;
    std::string out;
};

// The argument text goes into the shell command unquoted, so one string may carry several words;
// the binary's path alone is quoted. Error output is dropped, and the code stays -1 when the pipe
// cannot be opened or the shell ends by a signal.
CommandRun notifyTimes(const std::string& args) {
    CommandRun run;
    const std::string command =
        std::string("'") + GLIMMORA_BINARY + "' notify-times " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Writes the keys as the game would have saved them, then lets the command open the file.
void save(const std::vector<std::pair<std::string, std::string>>& strings, double coins) {
    // The flush puts the values on disk for the other process, and dropping the instance makes the
    // next getInstance() build a new one. A failed assertion returns from this helper, not from
    // the test that called it.
    auto& store = engine::Store::getInstance();
    for (const auto& [key, value] : strings)
        store.setString(key, value);
    store.setDouble("ud_mv_coin_count", coins);
    ASSERT_TRUE(store.flush());
    engine::Store::destroyInstance();
}

nlohmann::json answers() {
    const CommandRun run = notifyTimes("--json");
    EXPECT_EQ(run.code, 0) << run.out;
    // Parsing runs with exceptions off: text that is not JSON comes back as a discarded value,
    // which callers check before they index it.
    return nlohmann::json::parse(run.out, nullptr, false);
}

TEST(NotifyTimes, AnswersForTheSavedGame) {
    std::string everybody = "1";
    for (int i = 0; i < 30; ++i)
        everybody += ",1";
    struct Case {
        const char* what;
        std::string partyLevels;
        double coins;
        long long partyWait;
        bool allHired;
    };
    // With 50 coins the first friend is 450 away; at 1/9 a second that takes 450 * 9 = 4050 s,
    // reported as 4050000 ms.
    const Case cases[] = {
        {"first friend 450 acorns away, 1/9 acorn a second", "", 50, 4050000, false},
        {"first friend affordable", "", 500, 0, false},
        {"everybody hired", everybody, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Clears the keys of the case before. An empty partyLevels then leaves its key absent
        // instead of storing an empty string.
        engine::Store::getInstance().removeAll();
        save(c.partyLevels.empty()
                 ? std::vector<std::pair<std::string, std::string>>{}
                 : std::vector<std::pair<std::string, std::string>>{{"ud_mv_user_party_lv", c.partyLevels}},
             c.coins);
        const nlohmann::json got = answers();
        ASSERT_FALSE(got.is_discarded()) << c.what;
        EXPECT_EQ(got["getSkillOkTime"], 0) << c.what;
        EXPECT_EQ(got["getCanOpenPartyTime"], c.partyWait) << c.what;
        EXPECT_EQ(got["isAllPartyOpened"], c.allHired) << c.what;
        EXPECT_EQ(got["notificationsEnabled"], true) << c.what;
    }
}

// The settings popup's switch: with notifications off the host schedules nothing, whatever waits.
TEST(NotifyTimes, SwitchedOffSchedulesNothing) {
    for (const bool enabled : {true, false}) {
        engine::Store::getInstance().removeAll();
        engine::Store::getInstance().setBool("ud_mv_enable_notification", enabled);
        // The switch set just above is still pending in the same store and reaches the disk with
        // this flush.
        save({}, 50);  // the first friend is 4050 s away
        const nlohmann::json got = answers();
        ASSERT_FALSE(got.is_discarded());
        EXPECT_EQ(got["notificationsEnabled"], enabled);
        EXPECT_EQ(got["getCanOpenPartyTime"], 4050000) << "the query itself still answers";
        if (enabled) {
            // Stops here when the list is empty, since indexing element 0 of a const array without
            // one is undefined.
            ASSERT_EQ(got["scheduled"].size(), 1u);
            EXPECT_EQ(got["scheduled"][0]["kind"], "party");
            EXPECT_EQ(got["scheduled"][0]["inMs"], 4050000);
        } else {
            EXPECT_TRUE(got["scheduled"].empty());
        }
    }
}

TEST(NotifyTimes, WrongArgumentsAreRefused) {
    const CommandRun run = notifyTimes("--frequency daily");
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out.empty());
}

}  // namespace
