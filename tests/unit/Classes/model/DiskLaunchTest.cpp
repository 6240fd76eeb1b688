// The game launched on a data directory that is read-only or full, which becomes writable a moment
// later: the player's party levels and tutorial flags survive the defaults the launch writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ModelTestSupport.h"
#include "engine/base/DataDir.h"
#include "engine/time/MainThreadQueue.h"

namespace {

namespace fs = std::filesystem;

const char* const kParty = "60,3,2,1,0,0,0,0,";
const char* const kTutorials = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,1,0,1";  // every one of the 18

class DiskLaunch : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        restart();
        mnt_ = fs::path(engine::dataDirectory()) / "disk";
        fs::create_directories(mnt_);
        if (::mount("tmpfs", mnt_.c_str(), "tmpfs", 0, "size=512k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted_ = true;
        original_ = engine::dataDirectory();
        engine::setDataDirectory(mnt_.string());
        // A player well into the game.
        store().setString("ud_mv_user_party_lv", kParty);
        store().setInt("ud_mv_user_lv", 60);
        store().setString("ud_mv_tutorial_now_index", kTutorials);
        store().setDouble("ud_mv_coin_count", 5000.0);
        ASSERT_TRUE(store().flush());
        restart();
    }
    void TearDown() override {
        if (mounted_) {
            restart();
            remount(false);
            ::umount2(mnt_.c_str(), MNT_DETACH);
            engine::setDataDirectory(original_);
        }
        ModelTest::TearDown();
    }
    bool remount(bool readOnly) {
        return ::mount(nullptr, mnt_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                       "size=512k") == 0;
    }
    void fillDisk() {
        std::ofstream filler(mnt_ / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    // The model and the tutorial manager start, the player leaves; then the disk is fine again and
    // the next departure is saved.
    void launchThenRecover(const std::function<void()>& recover) {
        gm();
        MVTutorialManager::getInstance();
        gm()->saveLastTime();
        recover();
        engine::Clock::advance(60);
        gm()->saveLastTime();
        restart();
    }
    void expectProgressKept() {
        EXPECT_EQ(store().getString("ud_mv_user_party_lv"), kParty);
        EXPECT_EQ(store().getInt("ud_mv_user_lv"), 60);
        EXPECT_EQ(store().getString("ud_mv_tutorial_now_index"), kTutorials);
        EXPECT_EQ(store().getDouble("ud_mv_coin_count"), 5000.0);
        EXPECT_EQ(store().getString("ud_mv_last_time"), std::to_string(kNoon + 60));
    }

    fs::path mnt_;
    std::string original_;
    bool mounted_ = false;
};

TEST_F(DiskLaunch, ReadOnlyLaunchKeepsPartyLevelsAndTutorialFlags) {
    ASSERT_TRUE(remount(true));
    launchThenRecover([this] {
        EXPECT_EQ(gm()->partyLevels[0], 60) << "the game sees the player's progress";
        ASSERT_TRUE(remount(false));
    });
    expectProgressKept();
}

TEST_F(DiskLaunch, FullDiskLaunchKeepsPartyLevelsAndTutorialFlags) {
    fillDisk();
    launchThenRecover([this] {
        EXPECT_EQ(gm()->partyLevels[0], 60) << "the game sees the player's progress";
        fs::remove(mnt_ / "filler");
    });
    expectProgressKept();
}

// A commit of another connection left in the log beside the save (a process killed after writing):
// on a read-only disk the log cannot be read, so neither can the save.
void leaveCommitInTheLog(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The save cannot be read at launch; the game runs as a new player, buys and earns; then the disk is
// fine again. The game takes the save's values with the session's gains on top, and nothing of the
// new player's defaults replaces them.
TEST_F(DiskLaunch, ASaveReadableOnlyLaterIsTakenWithTheSessionsGainsOnTop) {
    const std::string save = (mnt_ / "save.db").string();
    leaveCommitInTheLog(save, "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0)");
    ASSERT_GT(fs::file_size(save + "-wal"), 0u);
    ASSERT_TRUE(remount(true));

    MVTutorialManager* tutorial = MVTutorialManager::getInstance();
    ASSERT_TRUE(store().isFileUnread());
    EXPECT_EQ(gm()->gold, 0.0) << "a new player while the save cannot be read";
    EXPECT_EQ(gm()->playerLv, 1);
    ASSERT_TRUE(gm()->addGold(5.0));      // bought in this session
    gm()->setNowCoin(gm()->coin + 50.0);  // earned
    ASSERT_TRUE(gm()->addGold(-1.0));     // spent
    gm()->partyLvUp(2);                   // a friend hired
    gm()->openEnemy(7);
    tutorial->read(14);
    gm()->saveLastTime();

    ASSERT_TRUE(remount(false));
    engine::Clock::advance(60);
    gm()->saveLastTime();  // the first write that reaches the disk reads the save first
    EXPECT_FALSE(store().isFileUnread());
    EXPECT_EQ(gm()->gold, 81.0) << "77 in the save, 5 bought and 1 spent meanwhile";
    EXPECT_EQ(gm()->coin, 5050.0);
    EXPECT_EQ(gm()->playerLv, 60);
    EXPECT_EQ(gm()->playerAtk, MVGameManager::getPlayerAtk(60));
    EXPECT_EQ(gm()->partyLevels[1], 3);
    EXPECT_EQ(gm()->partyLevels[2], 3) << "the save's level 2 and the one bought";
    EXPECT_EQ(gm()->getPartyData(2).level, 3);
    EXPECT_TRUE(tutorial->isRead(0)) << "the save's tutorial";
    EXPECT_TRUE(tutorial->isRead(14)) << "and the step read meanwhile";
    // The menus are told to rebuild once the flush that read the save is over.
    std::vector<std::string> refreshes;
    for (const char* name :
         {"MV_EVENT_RELOAD_MENU_UI", "mv_event_force_party_reload", "pz_event_refresh_shop"}) {
        engine::EventDispatcher::getInstance().addCustomEventListener(
            name, [&refreshes, name](engine::EventCustom*) { refreshes.push_back(name); });
    }
    engine::MainThreadQueue::getInstance().runPending();
    EXPECT_EQ(refreshes, (std::vector<std::string>{"MV_EVENT_RELOAD_MENU_UI", "mv_event_force_party_reload",
                                                   "pz_event_refresh_shop"}));
    ASSERT_TRUE(gm()->addGold(1.0));

    restart();
    EXPECT_EQ(store().getDouble("ud_mv_gold_count"), 82.0);
    EXPECT_EQ(store().getDouble("ud_mv_coin_count"), 5050.0);
    EXPECT_EQ(store().getInt("ud_mv_user_lv"), 60);
    EXPECT_EQ(store().getString("ud_mv_user_party_lv").rfind("60,3,3,1,0,", 0), 0u)
        << store().getString("ud_mv_user_party_lv");
    EXPECT_EQ(store().getString("ud_mv_enemy_open_list"), "7");
    EXPECT_EQ(store().getString("ud_mv_tutorial_now_index"), "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,1");
    EXPECT_EQ(store().getString("ud_mv_last_time"), std::to_string(kNoon + 60));
}

// Late reads of a save whose time away, kept acorns and skill waits matter. The file was left by
// a player at stage 0 with friends hired (the fixture's save) at `kNoon - away`; the game launches
// at kNoon unable to read it, plays 61 s as a new player, then the disk is fine again. What the
// file was owed for the time before the launch is offered once, what is kept never falls, and a
// skill the file says is recovering stays so.
MVGameManager* game() {
    return MVGameManager::getInstance();
}

std::string row(const char* key, const char* type, const std::string& value) {
    return std::string("INSERT OR REPLACE INTO kv VALUES ('") + key + "', '" + type + "', " + value + ");";
}
std::string stampRow(const char* key, int64_t t) {
    return row(key, "string", "'" + std::to_string(t) + "'");
}
constexpr int64_t kLaunch = 1700481600;  // the fixture's noon

// The session learns skill 0 and uses it: 20 s active, then a recovery of 600 s.
void useSkillZero() {
    game()->skillLvUp(0);
    game()->startSkill(0, false);
    game()->setSkillRecoveryDuration(20.f, false);
}

struct LateReadCase {
    const char* name;
    std::string fileRows;           // SQL run on the file before it becomes unreadable
    std::function<void()> session;  // what the new player did meanwhile (may be empty)
    double offered;                 // welcome-back amount requested after the read; 0: none
    double kept;                    // "UD_MV_UNGET_BACKGROUND_COIN" after the read
    const char* waits;              // "ud_mv_skill_wait_time" after the read
    double offeredAfterKill;        // at a launch 100 s after a kill that follows the read; 0: none
};

void PrintTo(const LateReadCase& c, std::ostream* os) {
    *os << c.name;
}

class LateRead : public DiskLaunch, public testing::WithParamInterface<LateReadCase> {};

TEST_P(LateRead, TimeAwayIsPaidOnceAndKeptAcornsAndSkillWaitsSurvive) {
    const LateReadCase& c = GetParam();
    const std::string save = (mnt_ / "save.db").string();
    leaveCommitInTheLog(save, c.fileRows.empty() ? "SELECT 1" : c.fileRows.c_str());
    ASSERT_TRUE(remount(true));

    game();
    MVTutorialManager::getInstance();
    game()->calcBackgroundGetCoin(true);
    ASSERT_TRUE(store().isFileUnread());
    if (c.session) c.session();
    engine::Clock::advance(60);
    game()->followClock();
    ASSERT_TRUE(store().isFileUnread());

    events.clear();
    ASSERT_TRUE(remount(false));
    engine::Clock::advance(1);
    game()->followClock();  // its flush reads the save
    ASSERT_FALSE(store().isFileUnread());
    engine::MainThreadQueue::getInstance().runPending();
    const std::vector<MVPopupData> shown = popups();
    if (c.offered > 0.0) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].type, 3);
        EXPECT_NEAR(std::stod(shown[0].text), c.offered, 1e-6) << shown[0].text;
    } else {
        EXPECT_TRUE(shown.empty()) << shown.size() << " popups, first: " << shown[0].text;
    }
    EXPECT_NEAR(store().getDouble("UD_MV_UNGET_BACKGROUND_COIN"), c.kept, 1e-6);
    EXPECT_EQ(store().getString("ud_mv_skill_wait_time"), c.waits);
    const MVSkillData skill = game()->getSkillData(0);
    const int wait = std::stoi(std::string(c.waits).substr(0, std::string(c.waits).find(',')));
    EXPECT_EQ(skill.state, wait > 0 ? MVSkillData::kRecovering : MVSkillData::kReady);
    EXPECT_EQ(static_cast<int>(skill.time), wait);

    // A second more of play, then killed and launched 100 s later: only those 100 s are new, on top
    // of what is kept.
    engine::Clock::advance(1);
    game()->followClock();
    restart();
    events.clear();
    engine::Clock::advance(100);
    game();
    MVTutorialManager::getInstance();
    game()->calcBackgroundGetCoin(true);
    const std::vector<MVPopupData> later = popups();
    if (c.offeredAfterKill > 0.0) {
        ASSERT_EQ(later.size(), 1u);
        EXPECT_NEAR(std::stod(later[0].text), c.offeredAfterKill, 1e-6) << later[0].text;
    } else {
        EXPECT_TRUE(later.empty()) << later.size() << " popups, first: " << later[0].text;
    }
    EXPECT_EQ(game()->getSkillData(0).state, wait > 0 ? MVSkillData::kRecovering : MVSkillData::kReady)
        << "the wait survives the kill";
}

// Stage 0 pays 100 acorns × 96 a day: 400 an hour, 11.11 for 100 s.
constexpr double kHour = 400.0;
constexpr double k100s = 100.0 * 96.0 * 100.0 / 86400.0;
const char* const kNoWaits = "0,0,0,0,0,0";

INSTANTIATE_TEST_SUITE_P(
    Cases, LateRead,
    testing::Values(
        LateReadCase{"AwayAnHour",
                     stampRow("ud_mv_last_time", kLaunch - 3600),
                     {},
                     kHour,
                     kHour,
                     kNoWaits,
                     kHour + k100s},
        LateReadCase{"AwayAnHourWithAcornsKept",
                     stampRow("ud_mv_last_time", kLaunch - 3600) +
                         row("UD_MV_UNGET_BACKGROUND_COIN", "double", "500.0"),
                     {},
                     500 + kHour,
                     500 + kHour,
                     kNoWaits,
                     500 + kHour + k100s},
        LateReadCase{"AwayTwoDaysCountsOne",
                     stampRow("ud_mv_last_time", kLaunch - 2 * 86400),
                     {},
                     24 * kHour,
                     24 * kHour,
                     kNoWaits,
                     24 * kHour + k100s},
        // Stage 45 pays 116 acorns a vegetable: the file's stage, not the new player's 0.
        LateReadCase{"AwayAtTheFilesStage",
                     stampRow("ud_mv_last_time", kLaunch - 3600) + row("ud_mv_stage_num", "int", "45"),
                     {},
                     464.0,
                     464.0,
                     kNoWaits,
                     464.0 + 100.0 * 116.0 * 96.0 / 86400.0},
        LateReadCase{
            "PaidUpToLaterThanTheDeparture",
            stampRow("ud_mv_last_time", kLaunch - 3600) + stampRow("ud_mv_paid_until_time", kLaunch - 1800),
            {},
            kHour / 2,
            kHour / 2,
            kNoWaits,
            kHour / 2 + k100s},
        // A clock set back before the departure: nothing is paid until it passes that time again.
        LateReadCase{
            "PaidUpToAheadOfTheClock",
            stampRow("ud_mv_last_time", kLaunch - 3600) + stampRow("ud_mv_paid_until_time", kLaunch + 3600),
            {},
            0,
            0,
            kNoWaits,
            0},
        LateReadCase{"NoDepartureInTheFileKeepsItsAcorns",
                     row("UD_MV_UNGET_BACKGROUND_COIN", "double", "500.0"),
                     {},
                     0,
                     500,
                     kNoWaits,
                     500 + k100s},
        // Nobody harvested while away; the friend hired in this session harvests from now on.
        LateReadCase{"NoFriendInTheFile",
                     stampRow("ud_mv_last_time", kLaunch - 3600) +
                         row("ud_mv_user_party_lv", "string", "'60,0,0,0,0,0,0,0,'") +
                         row("UD_MV_UNGET_BACKGROUND_COIN", "double", "500.0"),
                     [] { game()->partyLvUp(2); }, 0, 500, kNoWaits, 500 + k100s},
        // The session's own welcome-back (400, kept until collected) and the file's are both owed.
        LateReadCase{"BothKeptAmountsAreOwed",
                     stampRow("ud_mv_last_time", kLaunch - 3600) +
                         row("UD_MV_UNGET_BACKGROUND_COIN", "double", "500.0"),
                     [] {
                         game()->partyLvUp(2);
                         game()->saveLastTime();
                         engine::Clock::advance(3600);
                         game()->calcBackgroundGetCoin(false);
                     },
                     500 + kHour, 500 + 2 * kHour, kNoWaits, 500 + 2 * kHour + k100s},
        // Skill 0 had 300 s to recover at the departure, 100 s ago.
        LateReadCase{"FileSkillRecovers",
                     stampRow("ud_mv_last_time", kLaunch - 100) +
                         row("ud_mv_user_skill_lv", "string", "'1,0,0,0,0,0'") +
                         row("ud_mv_skill_wait_time", "string", "'300,0,0,0,0,0'"),
                     {},
                     k100s,
                     k100s,
                     "200,0,0,0,0,0",
                     k100s + k100s},
        LateReadCase{"FileSkillRecoveredWhileAway",
                     stampRow("ud_mv_last_time", kLaunch - 100) +
                         row("ud_mv_skill_wait_time", "string", "'50,0,0,0,0,0'"),
                     {},
                     k100s,
                     k100s,
                     kNoWaits,
                     k100s + k100s},
        LateReadCase{"FileRecoveryLongerThanTheSessions",
                     row("ud_mv_skill_wait_time", "string", "'2000,0,0,0,0,0'"), useSkillZero, 0, 0,
                     "2000,0,0,0,0,0", k100s},
        LateReadCase{"SessionRecoveryLongerThanTheFiles",
                     row("ud_mv_skill_wait_time", "string", "'300,0,0,0,0,0'"), useSkillZero, 0, 0,
                     "600,0,0,0,0,0", k100s}),
    [](const testing::TestParamInfo<LateReadCase>& info) { return std::string(info.param.name); });

// The save becomes readable in the flush of a departure: the time away it recorded waits in the kept
// amount, and the return offers it once with its own, whether or not the queue ran while away.
TEST_F(DiskLaunch, ASaveReadAsTheGameLeavesIsOfferedOnceOnTheReturn) {
    const std::string save = (mnt_ / "save.db").string();
    leaveCommitInTheLog(save, (stampRow("ud_mv_last_time", kLaunch - 3600) +
                               row("UD_MV_UNGET_BACKGROUND_COIN", "double", "500.0"))
                                  .c_str());
    const std::string sealed = save + ".sealed";
    fs::copy_file(save, sealed);
    fs::copy_file(save + "-wal", sealed + "-wal");
    for (bool queueRunsWhileAway : {true, false}) {
        SCOPED_TRACE(queueRunsWhileAway ? "the queue runs while away" : "the return comes first");
        restart();
        fs::copy_file(sealed, save, fs::copy_options::overwrite_existing);
        fs::copy_file(sealed + "-wal", save + "-wal", fs::copy_options::overwrite_existing);
        fs::remove(save + "-shm");
        engine::Clock::setNow(kLaunch);
        ASSERT_TRUE(remount(true));
        game();
        MVTutorialManager::getInstance();
        game()->calcBackgroundGetCoin(true);
        ASSERT_TRUE(store().isFileUnread());
        engine::Clock::advance(60);
        ASSERT_TRUE(remount(false));
        game()->saveLastTime();  // its flush reads the save
        ASSERT_FALSE(store().isFileUnread());
        EXPECT_NEAR(store().getDouble("UD_MV_UNGET_BACKGROUND_COIN"), 900.0, 1e-6);
        events.clear();
        if (queueRunsWhileAway) engine::MainThreadQueue::getInstance().runPending();
        EXPECT_TRUE(popups().empty()) << "nothing is shown while away";
        engine::Clock::advance(100);
        game()->calcBackgroundGetCoin(false);
        engine::MainThreadQueue::getInstance().runPending();
        const std::vector<MVPopupData> shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NEAR(std::stod(shown[0].text), 900.0 + k100s, 1e-6) << shown[0].text;
    }
}

}  // namespace
