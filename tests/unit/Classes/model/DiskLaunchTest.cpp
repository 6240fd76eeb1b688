// The game launched on a data directory that is read-only or full, which becomes writable a moment
// later: the player's party levels and tutorial flags survive the defaults the launch writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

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

}  // namespace
