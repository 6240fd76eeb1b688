// The game launched on a data directory that is read-only or full, which becomes writable a moment
// later: the player's party levels and tutorial flags survive the defaults the launch writes.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ModelTestSupport.h"
#include "engine/base/DataDir.h"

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

}  // namespace
