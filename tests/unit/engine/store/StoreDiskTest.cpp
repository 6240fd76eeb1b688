// The save store when the disk or the process lets it down: a kill at any moment, read-only, full
// and tiny disks, and a file that cannot be read at all.
#include "tests/unit/engine/store/StoreTestSupport.h"

namespace {

using storetest::emptyAlbumLike;
using storetest::StoreTest;

// The child sets every key to the same round number and flushes, then reports the number on the pipe.
[[noreturn]] void writeUntilKilled(const std::string& path, int fd) {
    Store store(path);
    int n = store.getInt("counter");
    for (;;) {
        ++n;
        store.setInt("counter", n);
        store.setString("text", "value-" + std::to_string(n));
        store.setDouble("half", n / 2.0);
        store.setData("blob", Bytes(static_cast<size_t>(n % 50), static_cast<uint8_t>(n)));
        store.setBool("odd", n % 2 == 1);
        if (!store.flush()) _exit(3);
        if (write(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

TEST_F(StoreTest, KillingTheProcessNeverLosesAFlushOrTheFile) {
    std::mt19937 rng(20240601);
    int lastAcked = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writeUntilKilled(dbPath(), fds[1]);
        }
        close(fds[1]);
        // Wait for a random number of flushes, then kill a random while later: mid-write as often
        // as not.
        int wanted = std::uniform_int_distribution<int>(1, 60)(rng);
        int n = 0;
        for (int got = 0; got < wanted && read(fds[0], &n, sizeof n) == sizeof n; ++got)
            lastAcked = n;
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself with " << WEXITSTATUS(status);
        while (read(fds[0], &n, sizeof n) == sizeof n)
            lastAcked = n;
        close(fds[0]);

        Store store(dbPath());
        int counter = store.getInt("counter");
        EXPECT_GE(counter, lastAcked);
        EXPECT_LE(counter, lastAcked + 1) << "only the flush under way when killed may be newer";
        // One flush is one transaction: every key holds the same round.
        EXPECT_EQ(store.getString("text"), "value-" + std::to_string(counter));
        EXPECT_EQ(store.getDouble("half"), counter / 2.0);
        EXPECT_EQ(store.getData("blob"),
                  Bytes(static_cast<size_t>(counter % 50), static_cast<uint8_t>(counter)));
        EXPECT_EQ(store.getBool("odd"), counter % 2 == 1);
        EXPECT_TRUE(movedAside().empty());
    }
    EXPECT_GT(lastAcked, 20);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

// Progress a player would miss: party levels and tutorial flags, as the model and the tutorial
// manager keep them.
const char* const kPartyKey = "ud_mv_user_party_lv";
const char* const kRealParty = "60,3,2,1,0,0,0,0";
const char* const kTutorialKeys[] = {"ud_mv_tutorial_1", "ud_mv_tutorial_2", "ud_mv_tutorial_3"};

void writeRealProgress(const std::string& path) {
    Store store(path);
    store.setString(kPartyKey, kRealParty);
    for (const char* key : kTutorialKeys)
        store.setInt(key, 1);
    store.setDouble("ud_mv_coin_count", 123456.0);
    ASSERT_TRUE(store.flush());
}

// What launch does: a key that reads as missing is given its default and written.
void launchDefaults(Store& store) {
    if (store.getString(kPartyKey, "").empty()) store.setString(kPartyKey, "1,0,0,0,0,0,0,0");
    for (const char* key : kTutorialKeys) {
        if (!store.has(key)) store.setInt(key, store.getInt(key, 0));
    }
    if (!store.has("ud_mv_coin_count")) store.setDouble("ud_mv_coin_count", 0.0);
    store.flush();
}

// A small tmpfs of its own: a disk that can be filled or made read-only for real.
class StoreDiskTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        mnt_ = dir_ / "mnt";
        fs::create_directories(mnt_);
        if (::mount("tmpfs", mnt_.c_str(), "tmpfs", 0, ("size=" + size_).c_str()) != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(mnt_.c_str(), MNT_DETACH);
        StoreTest::TearDown();
    }
    std::string save() const { return (mnt_ / "save.db").string(); }
    bool remount(bool readOnly) {
        return ::mount(nullptr, mnt_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                       ("size=" + size_).c_str()) == 0;
    }
    void fillDisk() {
        std::ofstream filler(mnt_ / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    fs::path mnt_;
    std::string size_ = "512k";
    bool mounted_ = false;
};

TEST_F(StoreDiskTest, ReadOnlyLaunchKeepsProgressAndWritesChangesOnceWritable) {
    writeRealProgress(save());
    std::string bytes = readFile(save());
    ASSERT_TRUE(remount(true));
    {
        Store store(save());
        EXPECT_FALSE(store.isPersistent());
        EXPECT_EQ(store.getString(kPartyKey), kRealParty) << "a read-only file is still read";
        launchDefaults(store);
        store.setInt("ud_mv_tutorial_3", 2);  // the player moves on meanwhile
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(readFile(save()) == bytes);
        ASSERT_TRUE(remount(false));
        EXPECT_TRUE(store.flush());
        EXPECT_TRUE(store.isPersistent());
    }
    Store reopened(save());
    EXPECT_EQ(reopened.getString(kPartyKey), kRealParty);
    EXPECT_EQ(reopened.getInt("ud_mv_tutorial_1"), 1);
    EXPECT_EQ(reopened.getInt("ud_mv_tutorial_3"), 2);
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 123456.0);
}

TEST_F(StoreDiskTest, FullDiskLaunchKeepsProgressAndWritesChangesOnceThereIsRoom) {
    writeRealProgress(save());
    fillDisk();
    {
        Store store(save());
        EXPECT_EQ(store.getString(kPartyKey), kRealParty) << "a full disk does not hide the save";
        launchDefaults(store);
        store.setDouble("ud_mv_coin_count", 123457.0);
        EXPECT_FALSE(store.flush());
        fs::remove(mnt_ / "filler");
        EXPECT_TRUE(store.flush());
    }
    Store reopened(save());
    EXPECT_EQ(reopened.getString(kPartyKey), kRealParty);
    for (const char* key : kTutorialKeys)
        EXPECT_EQ(reopened.getInt(key), 1) << key;
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 123457.0);
}

// A file that exists but cannot be read at all (an I/O error, permissions for a non-root player):
// SQLite's own file layer, told to refuse the main file.
bool g_refuseSaves = false;
sqlite3_vfs g_refusingVfs;
int refusingOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    if (g_refuseSaves && (flags & SQLITE_OPEN_MAIN_DB)) {
        file->pMethods = nullptr;
        return SQLITE_IOERR_READ;
    }
    return real->xOpen(real, name, file, flags, outFlags);
}

class StoreUnreadableTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        g_refusingVfs = *real;
        g_refusingVfs.zName = "refusing";
        g_refusingVfs.pAppData = real;
        g_refusingVfs.xOpen = refusingOpen;
        sqlite3_vfs_register(&g_refusingVfs, 1);
    }
    void TearDown() override {
        g_refuseSaves = false;
        sqlite3_vfs_unregister(&g_refusingVfs);
        StoreTest::TearDown();
    }
};

TEST_F(StoreUnreadableTest, DefaultsGivenWhileTheFileCannotBeReadNeverReplaceItsValues) {
    writeRealProgress(dbPath());
    std::string bytes = readFile(dbPath());
    g_refuseSaves = true;
    {
        Store store(dbPath());
        EXPECT_FALSE(store.isPersistent());
        launchDefaults(store);
        store.setInt("ud_mv_tutorial_2", 5);  // changed by the player in this session: wins
        store.setString("ud_mv_new_key", "n");
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(readFile(dbPath()) == bytes) << "an unread file is neither replaced nor written";
        EXPECT_TRUE(movedAside().empty());
        g_refuseSaves = false;
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(store.getString(kPartyKey), kRealParty) << "memory takes the file's value too";
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.getString(kPartyKey), kRealParty);
    EXPECT_EQ(reopened.getInt("ud_mv_tutorial_1"), 1);
    EXPECT_EQ(reopened.getInt("ud_mv_tutorial_2"), 5);
    EXPECT_EQ(reopened.getInt("ud_mv_tutorial_3"), 1);
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 123456.0);
    EXPECT_EQ(reopened.getString("ud_mv_new_key"), "n");
}

// A save of a few KiB as the game keeps it: balances, lists and the album.
void writeFewKiBSave(Store& store) {
    store.setString(kPartyKey, kRealParty);
    for (int i = 0; i < 40; ++i)
        store.setString("ud_mv_key_" + std::to_string(i), std::string(40, 'a' + i % 26));
    store.setData("ud_mv_lot_album", emptyAlbumLike());
}

// Each flush writes what the game writes most: the balance, and the time the player left.
int flushRounds(Store& store, int rounds, int first) {
    int ok = 0;
    for (int n = first; n < first + rounds; ++n) {
        store.setDouble("ud_mv_coin_count", n);
        store.setString("ud_mv_last_time", std::to_string(1700000000 + n));
        if (store.flush()) ++ok;
    }
    return ok;
}

class StoreTinyDiskTest : public StoreDiskTest {
  protected:
    void SetUp() override {
        size_ = "200k";
        StoreDiskTest::SetUp();
    }
};

TEST_F(StoreTinyDiskTest, EveryFlushSucceedsOnATinyDiskInThisSessionAndTheNext) {
    int ok = 0;
    {
        Store store(save());
        writeFewKiBSave(store);
        ASSERT_TRUE(store.flush());
        ok = flushRounds(store, 300, 1);
        std::printf("flushes that succeed on a 200 KiB disk: %d of 300\n", ok);
        RecordProperty("flushes_ok_of_300", ok);
        EXPECT_EQ(ok, 300);
    }
    Store later(save());
    EXPECT_EQ(later.getDouble("ud_mv_coin_count"), 300.0);
    EXPECT_EQ(flushRounds(later, 100, 301), 100) << "a later session keeps saving too";
}

// Room for a few pages only: the log is moved into the file and emptied whenever a write finds the
// disk full, and the write goes on. A session already under way needs no more than that; a launch
// also needs room for the log's index (32 KiB).
TEST_F(StoreDiskTest, ASmallSaveKeepsWorkingWithAFewTensOfKiBFree) {
    struct Case {
        const char* name;
        uint64_t leaveKiB;
        bool runningBefore;
    };
    for (const Case& c : {Case{"while_running", 24, true}, Case{"at_launch", 48, false}}) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(mnt_))
            fs::remove_all(e.path());
        auto store = std::make_unique<Store>(save());
        writeFewKiBSave(*store);
        ASSERT_TRUE(store->flush());
        ASSERT_TRUE(store->checkpoint());
        if (!c.runningBefore) store.reset();
        struct statvfs vfs {};
        ASSERT_EQ(::statvfs(mnt_.c_str(), &vfs), 0);
        const uint64_t free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        ASSERT_GT(free, c.leaveKiB * 1024);
        {
            std::ofstream filler(mnt_ / "filler", std::ios::binary);
            filler << std::string(free - c.leaveKiB * 1024, 'x');
            ASSERT_TRUE(filler.flush());
        }
        logLines_.clear();
        if (!store) store = std::make_unique<Store>(save());
        EXPECT_EQ(flushRounds(*store, 300, 1), 300);
        for (const auto& line : logLines_)
            ADD_FAILURE() << "no write failed, nothing to log: " << line;
        store.reset();
        Store reopened(save());
        EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 300.0);
        EXPECT_EQ(reopened.getString(kPartyKey), kRealParty);
    }
}

// No room at all: the failure is logged once, the values wait in memory, and the first write that
// succeeds says so and brings them to the file.
TEST_F(StoreDiskTest, FullDiskLogsTheFailureAndTheRecoveryAndLosesNothing) {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    engine::setLogSink(
        [&](engine::LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    {
        Store store(save());
        writeFewKiBSave(store);
        ASSERT_TRUE(store.flush());
        ASSERT_TRUE(store.checkpoint());
        fillDisk();
        lines.clear();
        EXPECT_EQ(flushRounds(store, 20, 1), 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, engine::LogLevel::Error);
        EXPECT_NE(lines[0].second.find("full"), std::string::npos) << lines[0].second;
        EXPECT_EQ(store.getDouble("ud_mv_coin_count"), 20.0);
        fs::remove(mnt_ / "filler");
        lines.clear();
        EXPECT_TRUE(store.flush());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].second.find("writable again"), std::string::npos) << lines[0].second;
    }
    Store reopened(save());
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 20.0);
    EXPECT_EQ(reopened.getString("ud_mv_last_time"), "1700000020");
}

// Going to the background or quitting empties the log into the file, so a later session on a fuller
// disk starts with all the room there is.
TEST_F(StoreDiskTest, CheckpointEmptiesTheLogAndKeepsEveryValue) {
    Store store(save());
    writeFewKiBSave(store);
    ASSERT_TRUE(store.flush());
    flushRounds(store, 5, 1);
    ASSERT_TRUE(store.checkpoint());
    EXPECT_EQ(fs::file_size(save() + "-wal"), 0u);
    Store other(save());
    EXPECT_EQ(other.getDouble("ud_mv_coin_count"), 5.0);
    EXPECT_EQ(other.getData("ud_mv_lot_album"), emptyAlbumLike());
}

// The owner of some keys merges what the session did while the file was unread, before anything
// is written: it sees the file's values, and what it sets is what the file gets.
TEST_F(StoreUnreadableTest, AnOwnerMergesTheSessionIntoTheFileBeforeAnythingIsWritten) {
    {
        Store store(dbPath());
        store.setDouble("ud_mv_gold_count", 77.0);
        store.setString("ud_mv_tutorial_1", "done");
        store.setString("ud_mv_tutorial_2", "done");
        ASSERT_TRUE(store.flush());
    }
    std::string bytes = readFile(dbPath());
    g_refuseSaves = true;
    {
        Store store(dbPath());
        EXPECT_TRUE(store.isFileUnread());
        // As a new player: seeds from 0, bought 5, then 1 more.
        store.setDouble("ud_mv_gold_count", 5.0);
        store.setDouble("ud_mv_gold_count", 6.0);
        store.setString("ud_mv_tutorial_1", "again");
        store.setString("ud_mv_tutorial_2", "once");
        store.setString("ud_mv_tutorial_2", "twice");
        store.setString("ud_mv_new_key", "n");
        double seen = -1.0;
        int calls = 0;
        store.setFileReadListener("seeds", [&] {
            ++calls;
            EXPECT_TRUE(readFile(dbPath()) == bytes) << "nothing written before the owner has merged";
            seen = store.getDouble("ud_mv_gold_count");
            EXPECT_FALSE(store.has("ud_mv_new_key")) << "the store holds the file alone";
            EXPECT_EQ(store.getString("ud_mv_tutorial_2"), "done");
            EXPECT_EQ(store.sessionString("ud_mv_tutorial_2"), "twice");
            store.setDouble("ud_mv_gold_count", seen + store.sessionDouble("ud_mv_gold_count"));
            EXPECT_FALSE(store.flush()) << "a flush from inside the merge waits for the one under way";
        });
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(calls, 0);
        g_refuseSaves = false;
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, 77.0);
        EXPECT_FALSE(store.isFileUnread());
        EXPECT_EQ(store.getDouble("ud_mv_gold_count"), 83.0);
        store.setDouble("ud_mv_gold_count", 84.0);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(calls, 1) << "told once";
        store.setFileReadListener("seeds", nullptr);
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.getDouble("ud_mv_gold_count"), 84.0);
    // Keys the owner left alone keep the usual rule: a value given once was only a default, one
    // changed again in the session wins.
    EXPECT_EQ(reopened.getString("ud_mv_tutorial_1"), "done");
    EXPECT_EQ(reopened.getString("ud_mv_tutorial_2"), "twice");
    EXPECT_EQ(reopened.getString("ud_mv_new_key"), "n");
}

}  // namespace
