/*
 * Tests a store of typed values kept in a SQLite file, mostly by writing through one Store,
 * letting it go out of scope and reading the same path through a second one, since values still in
 * memory prove nothing about the disk. Tables of cases drive the value types and the kinds of
 * damaged or foreign file. The fixture holds the folder and the captured log lines that many
 * assertions count. Harsher conditions come from a forked child that is killed, a tiny filesystem
 * that is filled or made read-only, and a SQLite file layer that refuses to open the database.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"

namespace fs = std::filesystem;
using engine::Bytes;
using engine::Store;
using engine::StoreType;

namespace {

// Each test works in its own folder, so the cases also pass when run together in one process.
class StoreTest : public testing::Test {
  protected:
    void SetUp() override {
        // The folder is named after the test alone, without its fixture class, so two tests of the
        // same name in different fixtures would share it. It is emptied first because files left
        // by an earlier run would change what the tests find.
        dir_ =
            fs::path(engine::dataDirectory()) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The sink captures this fixture, so TearDown has to clear it before the object goes away.
        // Lines below Warn are dropped, which lets tests count log lines exactly.
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warn) logLines_.push_back(line);
        });
    }
    // Undoes the process-wide state a test may have changed: log sink, clock, shared Store and
    // data directory. The sink goes first, so nothing logged by the later steps reaches logLines_.
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::Clock::useSystemTime();
        Store::destroyInstance();
        engine::setDataDirectory("");
    }
    std::string dbPath() const { return (dir_ / "save.db").string(); }
    // Lists the files that a store renamed out of the way, by prefix only. A log moved along with
    // its database, such as save.db.corrupt-1700000000-wal, would match as well, so a check for
    // exactly one name also checks that no log came with it.
    std::vector<std::string> movedAside() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind("save.db.corrupt-", 0) == 0) names.push_back(name);
        }
        // Directory iteration has no fixed order, so the names are sorted before tests compare
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }
    static void writeFile(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file, so
    // existence has to be checked separately where the difference matters.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    // Warnings and errors since SetUp or since the test last cleared it; tests clear it just
    // before the step whose lines they count.
    std::vector<std::string> logLines_;
};

// A value the store can hold, with how to write and check it.
struct TypedCase {
    // Also serves as the key the value is stored under, so names in the table must be unique or
    // one case would overwrite another.
    const char* name;
    StoreType type;
    // Plain function pointers, so the lambdas in the table cannot capture anything; the key comes
    // in as an argument.
    void (*write)(Store&, const std::string&);
    void (*check)(const Store&, const std::string&);
};

// A blob of 2168 bytes in which every byte is above 0x7f, so it would not survive being handled as
// ASCII text.
Bytes emptyAlbumLike() {
    Bytes b(2168, 0xc2);
    b[0] = 0x93;
    return b;
}

// Where a check passes a default, it differs from the stored value, so a lost key cannot pass as a
// good read: bool_false asks with true, and int_zero asks with 7. The NaN rows are special because
// SQLite turns a NaN bound as a double into NULL, which would read back as 0 without extra care.
// They are checked with isnan, as NaN never equals itself.
const TypedCase kTypedCases[] = {
    {"bool_true", StoreType::Bool, [](Store& s, const std::string& k) { s.setBool(k, true); },
     [](const Store& s, const std::string& k) { EXPECT_TRUE(s.getBool(k, false)); }},
    {"bool_false", StoreType::Bool, [](Store& s, const std::string& k) { s.setBool(k, false); },
     [](const Store& s, const std::string& k) { EXPECT_FALSE(s.getBool(k, true)); }},
    {"int_min", StoreType::Int,
     [](Store& s, const std::string& k) { s.setInt(k, std::numeric_limits<int>::min()); },
     [](const Store& s, const std::string& k) {
         EXPECT_EQ(s.getInt(k, 7), std::numeric_limits<int>::min());
     }},
    {"int_max", StoreType::Int,
     [](Store& s, const std::string& k) { s.setInt(k, std::numeric_limits<int>::max()); },
     [](const Store& s, const std::string& k) {
         EXPECT_EQ(s.getInt(k, 7), std::numeric_limits<int>::max());
     }},
    {"int_zero", StoreType::Int, [](Store& s, const std::string& k) { s.setInt(k, 0); },
     [](const Store& s, const std::string& k) { EXPECT_EQ(s.getInt(k, 7), 0); }},
    {"float_tenth", StoreType::Float, [](Store& s, const std::string& k) { s.setFloat(k, 0.1f); },
     [](const Store& s, const std::string& k) { EXPECT_EQ(s.getFloat(k, 1.f), 0.1f); }},
    {"float_nan", StoreType::Float,
     [](Store& s, const std::string& k) { s.setFloat(k, std::numeric_limits<float>::quiet_NaN()); },
     [](const Store& s, const std::string& k) { EXPECT_TRUE(std::isnan(s.getFloat(k, 1.f))); }},
    {"double_coin", StoreType::Double, [](Store& s, const std::string& k) { s.setDouble(k, 12.5); },
     [](const Store& s, const std::string& k) { EXPECT_EQ(s.getDouble(k, 1.0), 12.5); }},
    {"double_huge", StoreType::Double,
     [](Store& s, const std::string& k) { s.setDouble(k, 1.7976931348623157e308); },
     [](const Store& s, const std::string& k) { EXPECT_EQ(s.getDouble(k), 1.7976931348623157e308); }},
    {"double_tiny", StoreType::Double, [](Store& s, const std::string& k) { s.setDouble(k, 4.9e-324); },
     [](const Store& s, const std::string& k) { EXPECT_EQ(s.getDouble(k), 4.9e-324); }},
    {"double_inf", StoreType::Double,
     [](Store& s, const std::string& k) { s.setDouble(k, -std::numeric_limits<double>::infinity()); },
     [](const Store& s, const std::string& k) {
         EXPECT_EQ(s.getDouble(k), -std::numeric_limits<double>::infinity());
     }},
    {"double_nan", StoreType::Double,
     [](Store& s, const std::string& k) { s.setDouble(k, std::numeric_limits<double>::quiet_NaN()); },
     [](const Store& s, const std::string& k) { EXPECT_TRUE(std::isnan(s.getDouble(k))); }},
    {"string_empty", StoreType::String, [](Store& s, const std::string& k) { s.setString(k, ""); },
     [](const Store& s, const std::string& k) { EXPECT_EQ(s.getString(k, "dflt"), ""); }},
    {"string_list", StoreType::String, [](Store& s, const std::string& k) { s.setString(k, "1,0,0,"); },
     [](const Store& s, const std::string& k) { EXPECT_EQ(s.getString(k), "1,0,0,"); }},
    {"string_utf8_and_nul", StoreType::String,
     [](Store& s, const std::string& k) {
         // The length is given because the const char* constructor would stop at the embedded NUL.
         // In UTF-8 the four kana take 12 bytes and the rest, NUL included, takes 21, making 33.
         // The quote and the SQL after it would break a statement that pasted values into its
         // text.
         s.setString(k, std::string("どんぐり\0x'; DROP TABLE kv;--", 33));
     },
     [](const Store& s, const std::string& k) {
         EXPECT_EQ(s.getString(k), std::string("どんぐり\0x'; DROP TABLE kv;--", 33));
     }},
    {"bytes_empty", StoreType::Bytes, [](Store& s, const std::string& k) { s.setData(k, {}); },
     [](const Store& s, const std::string& k) { EXPECT_TRUE(s.getData(k).empty()); }},
    {"bytes_with_zeros", StoreType::Bytes,
     [](Store& s, const std::string& k) {
         s.setData(k, {0, 0xff, 0, 0x93});
     },
     [](const Store& s, const std::string& k) {
         EXPECT_EQ(s.getData(k), (Bytes{0, 0xff, 0, 0x93}));
     }},
    {"bytes_album_size", StoreType::Bytes,
     [](Store& s, const std::string& k) { s.setData(k, emptyAlbumLike()); },
     [](const Store& s, const std::string& k) { EXPECT_EQ(s.getData(k), emptyAlbumLike()); }},
};

TEST_F(StoreTest, EveryTypeRoundTripsThroughTheFile) {
    {
        // The inner block closes this store before the file is opened again, so the second round
        // of checks reads from disk and not from this object's memory.
        Store store(dbPath());
        ASSERT_TRUE(store.isPersistent());
        // All values are written before any is checked, so a write that disturbs another key shows
        // up.
        for (const auto& c : kTypedCases)
            c.write(store, c.name);
        for (const auto& c : kTypedCases) {
            SCOPED_TRACE(std::string("in memory: ") + c.name);
            c.check(store, c.name);
        }
        ASSERT_TRUE(store.flush());
    }
    Store reopened(dbPath());
    for (const auto& c : kTypedCases) {
        SCOPED_TRACE(std::string("after reopening: ") + c.name);
        c.check(reopened, c.name);
        // An empty byte value reads the same as an absent key, so for bytes_empty only has and
        // typeOf prove that a row was stored.
        EXPECT_TRUE(reopened.has(c.name));
        EXPECT_EQ(reopened.typeOf(c.name), c.type);
    }
    std::vector<std::string> keys = reopened.keys();
    EXPECT_EQ(keys.size(), std::size(kTypedCases));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Extreme values such as infinity and NaN are ordinary data here: neither storing nor loading
    // them may log a warning.
    EXPECT_TRUE(logLines_.empty());
}

TEST_F(StoreTest, AbsentKeysReadAsTheDefault) {
    Store store(dbPath());
    EXPECT_TRUE(store.getBool("ud_mv_enable_notification", true));
    EXPECT_EQ(store.getInt("ud_mv_user_lv", 1), 1);
    EXPECT_EQ(store.getFloat("ud_mv_bgm_volume", 1.0f), 1.0f);
    // Called without a default, getDouble gives 0.0, and getData below gives an empty value.
    EXPECT_EQ(store.getDouble("ud_mv_coin_count"), 0.0);
    EXPECT_EQ(store.getString("ud_mv_lot_time", "0"), "0");
    EXPECT_TRUE(store.getData("ud_mv_lot_album").empty());
    EXPECT_FALSE(store.has("ud_mv_user_lv"));
    // typeOf returns an optional, so absence is told apart from every real type.
    EXPECT_FALSE(store.typeOf("ud_mv_user_lv").has_value());
    EXPECT_TRUE(logLines_.empty()) << "an absent key is normal, not worth a log line";
}

// Reads do not convert between types, not even where no precision would be lost: the int 3 read as
// a double gives the default -1.0, not 3.0. The stored values must come through these failed reads
// unchanged.
TEST_F(StoreTest, WrongTypeReadGivesTheDefaultLogsAndKeepsTheValue) {
    Store store(dbPath());
    store.setDouble("ud_mv_coin_count", 12.5);
    store.setInt("ud_mv_user_lv", 3);
    store.setString("ud_mv_user_party_lv", "1,0");
    EXPECT_EQ(store.getInt("ud_mv_coin_count", -1), -1);
    EXPECT_EQ(store.getFloat("ud_mv_coin_count", -1.f), -1.f);
    EXPECT_EQ(store.getDouble("ud_mv_user_lv", -1.0), -1.0);
    EXPECT_FALSE(store.getBool("ud_mv_user_lv", false));
    EXPECT_EQ(store.getString("ud_mv_user_lv", "d"), "d");
    EXPECT_TRUE(store.getData("ud_mv_user_party_lv").empty());
    ASSERT_FALSE(logLines_.empty());
    // The first mismatched read was getInt on the coin count, so the first line has to name that
    // key. How many lines the later reads add is left open.
    EXPECT_NE(logLines_[0].find("ud_mv_coin_count"), std::string::npos);
    EXPECT_EQ(store.getDouble("ud_mv_coin_count"), 12.5);
    EXPECT_EQ(store.getInt("ud_mv_user_lv"), 3);
}

TEST_F(StoreTest, OnlyFlushedChangesReachTheFile) {
    {
        Store store(dbPath());
        store.setInt("kept", 1);
        store.setString("replaced", "old");
        store.setInt("removed", 5);
        ASSERT_TRUE(store.flush());
        store.setString("replaced", "new");
        store.remove("removed");
        ASSERT_TRUE(store.flush());
        store.setInt("kept", 99);  // never flushed: a killed process loses it
        // The block ends with both changes still dirty, so this also checks that closing a store
        // does not flush: the file must keep 1 and "new".
        store.setInt("replaced", 7);
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.getInt("kept"), 1);
    EXPECT_EQ(reopened.getString("replaced"), "new");
    EXPECT_FALSE(reopened.has("removed"));
}

// The first flush puts an int row in the file, so the second has to replace the type as well as
// the value of an existing row. If only the value changed, the reopened store would see text
// labelled as an int.
TEST_F(StoreTest, SettingAnotherTypeReplacesTheType) {
    {
        Store store(dbPath());
        store.setInt("k", 3);
        ASSERT_TRUE(store.flush());
        store.setString("k", "three");
        ASSERT_TRUE(store.flush());
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.typeOf("k"), StoreType::String);
    EXPECT_EQ(reopened.getString("k"), "three");
}

TEST_F(StoreTest, RemoveAllClearsTheFileButKeepsLaterSets) {
    {
        Store store(dbPath());
        for (int i = 0; i < 10; ++i)
            store.setInt("k" + std::to_string(i), i);
        ASSERT_TRUE(store.flush());
        // This key is set but not flushed when removeAll runs, so clearing has to drop pending
        // changes as well as the ten rows already in the file.
        store.setInt("before", 1);
        store.removeAll();
        // The clearing and this later set go out in the same flush, so their order must be kept:
        // clearing the table after inserting would lose the new key.
        store.setInt("after", 2);
        EXPECT_EQ(store.keys(), std::vector<std::string>{"after"});
        ASSERT_TRUE(store.flush());
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.keys(), std::vector<std::string>{"after"});
    EXPECT_EQ(reopened.getInt("after"), 2);
}

TEST_F(StoreTest, InstanceLivesInTheDataDirectoryAndSurvivesARestart) {
    // Has to come before the first getInstance, since the shared store takes its path from the
    // data directory.
    engine::setDataDirectory(dir_.string());
    Store::getInstance().setDouble("ud_mv_coin_count", 42.0);
    ASSERT_TRUE(Store::getInstance().flush());
    EXPECT_EQ(Store::getInstance().path(), dbPath());
    // Stands in for a restart: the next getInstance builds a new store, which can know the value
    // only from the file.
    Store::destroyInstance();
    EXPECT_EQ(Store::getInstance().getDouble("ud_mv_coin_count"), 42.0);
}

// Garbage of several kinds where save.db should be.
struct DamageCase {
    const char* name;
    // Receives the bytes of a sound database and returns what should stand in its place; cases
    // that need no sound original ignore the argument.
    std::string (*make)(const std::string& goodDb);
};

// The cases run from files that are no database at all to ones that begin like a real one. Only
// the latter get past a look at the header.
const DamageCase kDamage[] = {
    {"text", [](const std::string&) { return std::string("this is not a database\n"); }},
    {"zeros", [](const std::string&) { return std::string(8192, '\0'); }},
    {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 3); }},
    {"scribbled_pages",
     [](const std::string& good) {
         std::string bad = good;
         // The first 4096 bytes, which include the SQLite header, stay intact, so the damage lies
         // only in what follows. Every seventh byte from there on is overwritten.
         for (size_t i = 4096; i < bad.size(); i += 7)
             bad[i] = static_cast<char>(0xA5);
         return bad;
     }},
};

// A database with enough rows to span several pages.
std::string makeGoodDb(const std::string& path) {
    {
        // The values alone take 300 × 100 = 30000 bytes, more than seven pages of 4096. The store
        // is closed before the file is read because SQLite copies the write-ahead log into the
        // main file on the last normal close; read earlier, the main file could lack rows.
        Store store(path);
        for (int i = 0; i < 300; ++i)
            store.setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        EXPECT_TRUE(store.flush());
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(StoreTest, DamagedFileIsMovedAsideWithOneLogLineAndTheGameStartsFresh) {
    std::string good = makeGoodDb((dir_ / "good.db").string());
    for (const auto& c : kDamage) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir_)) {
            // Clears out the previous case but keeps the sound original, so each case starts with
            // no moved-aside file and the count of one below holds for it alone.
            if (e.path().filename() != "good.db" && e.path().filename() != "good.db-wal")
                fs::remove(e.path());
        }
        std::string garbage = c.make(good);
        writeFile(dbPath(), garbage);
        // The moved-aside name ends in the clock's time, so pinning the clock makes the whole name
        // predictable.
        engine::Clock::setNow(1700000000);
        logLines_.clear();
        {
            Store store(dbPath());
            EXPECT_TRUE(store.isPersistent());
            EXPECT_TRUE(store.keys().empty());
            store.setInt("ud_mv_user_lv", 2);
            EXPECT_TRUE(store.flush());
        }
        // One line covers the whole life of the store, flush included, so the fresh file must not
        // cause warnings of its own.
        EXPECT_EQ(logLines_.size(), 1u);
        ASSERT_EQ(movedAside(), std::vector<std::string>{"save.db.corrupt-1700000000"});
        EXPECT_EQ(readFile((dir_ / "save.db.corrupt-1700000000").string()), garbage);
        // Opening the new file again shows that it is sound: had it been taken for damaged, a
        // second name would appear and the value would be gone.
        Store reopened(dbPath());
        EXPECT_EQ(reopened.getInt("ud_mv_user_lv"), 2);
        EXPECT_EQ(movedAside().size(), 1u) << "a healthy file is left alone";
    }
}

TEST_F(StoreTest, SecondDamagedFileDoesNotOverwriteTheFirstMovedAside) {
    engine::Clock::setNow(1700000000);  // both damages seen in the same second
    writeFile(dbPath(), "first garbage");
    { Store store(dbPath()); }
    writeFile(dbPath(), "second garbage");
    { Store store(dbPath()); }
    writeFile(dbPath(), "third garbage");
    { Store store(dbPath()); }
    auto names = movedAside();
    // With the clock pinned, all three would get the same name, so the store has to find a free
    // one each time. An overwrite would leave fewer than three names.
    ASSERT_EQ(names.size(), 3u);
    std::set<std::string> contents;
    for (const auto& n : names)
        contents.insert(readFile((dir_ / n).string()));
    EXPECT_EQ(contents, (std::set<std::string>{"first garbage", "second garbage", "third garbage"}));
    // The first file keeps the plain name and later ones must give way. What the later names look
    // like beyond the prefix is not fixed here.
    EXPECT_EQ(readFile((dir_ / "save.db.corrupt-1700000000").string()), "first garbage");
}

// Runs statements on a connection of its own, creating the file if it is absent, which is how
// foreign databases are made. The ASSERT macros need a void function and on failure leave only
// this one, not the test that called it.
void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A save whose rows stand out of key order: two keys of equal length swapped in place. quick_check
// passes it, and a delete by key misses the row.
std::string makeOutOfOrderSave(const std::string& path) {
    {
        Store store(path);
        for (int i = 0; i < 40; ++i) {
            char key[8];
            // Two digits give every key the same five characters, key00 to key39, and that is what
            // allows two of them to be swapped without moving any other byte.
            std::snprintf(key, sizeof key, "key%02d", i);
            store.setInt(key, i);
        }
        EXPECT_TRUE(store.flush());
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    size_t a = bytes.find("key03"), b = bytes.find("key30");
    EXPECT_NE(a, std::string::npos);
    EXPECT_NE(b, std::string::npos);
    // As both names are five bytes long, this replacement does not shift b. Afterwards the entry
    // between key02 and key04 claims to be key30, so a search that relies on key order goes the
    // wrong way.
    bytes.replace(a, 5, "key30");
    bytes.replace(b, 5, "key03");
    return bytes;
}

// Files that must be moved aside whole, and never opened for writing: another program's databases,
// damage that quick_check misses, and a damaged file whose log lies beside it.
struct AsideCase {
    const char* name;
    // Writes straight to the given path instead of returning bytes, because a case may need a log
    // beside the main file.
    void (*make)(const std::string& db);
};

// The foreign cases are sound SQLite databases, so only their tables give them away. The last of
// them has the store's three columns plus one more, so finding the expected names is not enough:
// the set of columns must match exactly.
const AsideCase kAside[] = {
    {"foreign_kv_columns",
     [](const std::string& db) { runSql(db, "CREATE TABLE kv (a, b); INSERT INTO kv VALUES (1, 2);"); }},
    {"foreign_no_kv",
     [](const std::string& db) {
         runSql(db, "PRAGMA user_version=7; CREATE TABLE notes (t); INSERT INTO notes VALUES ('x');");
     }},
    {"foreign_kv_extra_column",
     [](const std::string& db) { runSql(db, "CREATE TABLE kv (key TEXT, type TEXT, value, extra);"); }},
    {"out_of_key_order",
     [](const std::string& db) {
         // Built under another name, so the path under test receives only the altered bytes and
         // never had a log of its own. The test removes the source files afterwards.
         std::string bytes = makeOutOfOrderSave(db + ".src");
         std::ofstream(db, std::ios::binary) << bytes;
     }},
    {"damaged_with_its_log",
     [](const std::string& db) {
         // A whole save, then a killed writer leaves its log; then a page the log does not hold is
         // scribbled over.
         {
             Store store(db);
             for (int i = 0; i < 300; ++i)
                 store.setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
             ASSERT_TRUE(store.flush());
         }
         // The child opens its own store after the fork, once the parent's is closed, because a
         // SQLite connection must not be carried across a fork.
         pid_t pid = fork();
         if (pid == 0) {
             Store store(db);
             store.setInt("ud_mv_user_lv", 60);
             store.flush();
             _exit(0);  // no close: the log keeps a commit not yet in the main file
         }
         int status = 0;
         waitpid(pid, &status, 0);
         // Confirms the setup: without a log left behind, the case would be no more than another
         // damaged file.
         ASSERT_GT(fs::file_size(db + "-wal"), 0u);
         std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
         // Opening with in and out keeps the existing content. The offset is 12288 + 100 = 12388,
         // so with 4096-byte pages the 600 bytes stay inside the fourth page and the header page
         // is untouched.
         f.seekp(3 * 4096 + 100);
         f << std::string(600, '\xA5');
     }},
};

TEST_F(StoreTest, ForeignOrQuietlyDamagedFilesAreMovedAsideWholeWithTheirLog) {
    for (const auto& c : kAside) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove_all(e.path());
        c.make(dbPath());
        fs::remove(dbPath() + ".src");
        fs::remove(dbPath() + ".src-wal");
        fs::remove(dbPath() + ".src-shm");
        // Taken before any store sees the files, since merely opening a database in write-ahead
        // mode can change the files beside it. Only those that exist are recorded, so the later
        // comparison asks for exactly these.
        std::map<std::string, std::string> before;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            if (fs::exists(dbPath() + suffix)) before[suffix] = readFile(dbPath() + suffix);
        }
        engine::Clock::setNow(1700000000);
        {
            Store store(dbPath());
            EXPECT_TRUE(store.isPersistent());
            EXPECT_TRUE(store.keys().empty()) << "nothing of the foreign or damaged file is taken";
            store.setInt("ud_mv_user_lv", 2);
            EXPECT_TRUE(store.flush());
        }
        std::string aside = (dir_ / "save.db.corrupt-1700000000").string();
        for (const auto& [suffix, bytes] : before) {
            SCOPED_TRACE(suffix);
            ASSERT_TRUE(fs::exists(aside + suffix));
            // Comparing inside EXPECT_TRUE keeps whole database images out of the failure message.
            EXPECT_TRUE(readFile(aside + suffix) == bytes) << "moved aside byte for byte";
        }
        Store reopened(dbPath());
        // If the old log had stayed beside the new file, rows from it might turn up here.
        EXPECT_EQ(reopened.keys(), std::vector<std::string>{"ud_mv_user_lv"});
    }
}

TEST_F(StoreTest, UnreadableRowsAreSkippedAndTheRestLoads) {
    {
        Store store(dbPath());
        store.setInt("good", 4);
        ASSERT_TRUE(store.flush());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    // Three ways a row can be unusable: text under an int label, a number above the int maximum of
    // 2147483647, and a type name the store does not know.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO kv VALUES ('text_as_int', 'int', 'abc');"
                           "INSERT INTO kv VALUES ('too_big', 'int', 9999999999);"
                           "INSERT INTO kv VALUES ('odd_type', 'matrix', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Store store(dbPath());
    EXPECT_EQ(store.keys(), std::vector<std::string>{"good"});
    EXPECT_EQ(store.getInt("good"), 4);
    // Three bad rows give one line, not one each, and the file stays in place, because bad rows in
    // a sound database are no reason to give up the rest.
    EXPECT_EQ(logLines_.size(), 1u);
    EXPECT_TRUE(movedAside().empty());
}

TEST_F(StoreTest, FlushFailsWhileAnotherConnectionHoldsTheWriteLock) {
    Store store(dbPath());
    // Keeps the refused flushes below from waiting long for a lock that this test does not release
    // until later.
    store.setBusyTimeout(20);
    store.setDouble("ud_mv_coin_count", 1.0);
    ASSERT_TRUE(store.flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once, without needing a write first. In write-ahead mode readers are
    // not blocked, only other writers.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The first round leaves one dirty key. The second sets that key again and adds two more,
    // making three. The log is cleared in between, yet the second failure must stay silent because
    // the same one was already reported.
    for (int changes : {1, 3}) {  // the one-statement path and the transaction path
        SCOPED_TRACE(changes);
        logLines_.clear();
        for (int i = 0; i < changes; ++i)
            store.setDouble("ud_mv_coin_count" + std::to_string(i), 2.0);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(logLines_.size(), changes == 1 ? 1u : 0u) << "the same failure is logged once";
        EXPECT_EQ(store.getDouble("ud_mv_coin_count0"), 2.0);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(store.flush()) << "changes stay dirty and go out with the next flush";
    Store reopened(dbPath());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reopened.getDouble("ud_mv_coin_count" + std::to_string(i)), 2.0);
    // This value was committed before the lock and not changed since, so the refused flushes must
    // have left it alone.
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 1.0);
}

// A store that cannot open its file still works as memory, and each flush tries the file again, so
// the same object becomes persistent once the folder exists.
TEST_F(StoreTest, MissingDirectoryKeepsValuesInMemoryAndWritesOnceItExists) {
    fs::path missing = dir_ / "not-yet";
    Store store((missing / "save.db").string());
    EXPECT_FALSE(store.isPersistent());
    EXPECT_FALSE(logLines_.empty());
    store.setInt("ud_mv_stage_num", 12);
    logLines_.clear();
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(logLines_.size(), 1u);
    EXPECT_EQ(store.getInt("ud_mv_stage_num"), 12);

    fs::create_directories(missing);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.isPersistent());
    Store reopened((missing / "save.db").string());
    EXPECT_EQ(reopened.getInt("ud_mv_stage_num"), 12);
}

// Having nothing to write counts as success, even on a store that has just been created.
TEST_F(StoreTest, FlushWithNothingDirtySucceedsWithoutTouchingTheFile) {
    Store store(dbPath());
    EXPECT_TRUE(store.flush());
}

// The child sets every key to the same round number and flushes, then reports the number on the pipe.
[[noreturn]] void writeUntilKilled(const std::string& path, int fd) {
    Store store(path);
    // Each new child carries on from the number in the file, 0 the first time, so the numbers keep
    // rising from round to round.
    int n = store.getInt("counter");
    for (;;) {
        ++n;
        store.setInt("counter", n);
        store.setString("text", "value-" + std::to_string(n));
        store.setDouble("half", n / 2.0);
        // Length and content both follow from n, so the parent can rebuild them from the counter
        // alone: 307 gives 7 bytes of value 51, and multiples of 50 give an empty blob.
        store.setData("blob", Bytes(static_cast<size_t>(n % 50), static_cast<uint8_t>(n)));
        store.setBool("odd", n % 2 == 1);
        if (!store.flush()) _exit(3);
        // The number is reported only after flush has succeeded, so whatever the parent reads is a
        // promise the file has to keep. The exit codes 3 and 4 tell a failed flush from a failed
        // report in the parent's message.
        if (write(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

TEST_F(StoreTest, KillingTheProcessNeverLosesAFlushOrTheFile) {
    // A fixed seed repeats the same waits on each run, though where exactly the kill lands still
    // depends on timing.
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
        // The parent has to give up its copy of the write end, or the draining loop below would
        // never see end of file after the child dies and would hang.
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
        // The child loops until killed, so a normal exit means one of its own checks failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself with " << WEXITSTATUS(status);
        // Collects reports sent between the last read and the kill. Without them lastAcked could
        // lag by several rounds and the upper bound below would fail for no reason.
        while (read(fds[0], &n, sizeof n) == sizeof n)
            lastAcked = n;
        close(fds[0]);

        // Lives only for this pass of the loop, so no connection is open in the parent at the next
        // fork.
        Store store(dbPath());
        int counter = store.getInt("counter");
        EXPECT_GE(counter, lastAcked);
        // If the child dies after committing 42 but before reporting it, lastAcked is 41 and the
        // file holds 42. It cannot be further ahead, because 43 is not begun until 42 has been
        // reported.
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
    // Goes further than quick_check by also comparing indexes with their tables. A sound database
    // gives a single row reading ok.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

TEST_F(StoreTest, FileUsesWriteAheadLogAndTheDocumentedTable) {
    {
        Store store(dbPath());
        store.setBool("b", true);
        store.setFloat("f", 0.5f);
        store.setData("d", {1, 2});
        ASSERT_TRUE(store.flush());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    // typeof shows how SQLite really holds each value, which the type column alone would not: a
    // bool must be an integer, a float a real and bytes a blob.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, typeof(value) FROM kv ORDER BY key", -1, &q, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(q) == SQLITE_ROW) {
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(q, 1)) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
    }
    sqlite3_finalize(q);
    // Write-ahead mode is recorded in the file itself, so a plain connection that never asked for
    // it still reports it.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
    sqlite3_finalize(q);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"b bool integer", "d bytes blob", "f float real"}));
}

// Progress a player would miss: party levels and tutorial flags, as the model and the tutorial
// manager keep them.
const char* const kPartyKey = "ud_mv_user_party_lv";
// Differs from the launch default, which starts with 1 and is otherwise zeros, so progress that
// was reset cannot be mistaken for progress that was kept.
const char* const kRealParty = "60,3,2,1,0,0,0,0";
const char* const kTutorialKeys[] = {"ud_mv_tutorial_1", "ud_mv_tutorial_2", "ud_mv_tutorial_3"};

// The store closes on return, leaving a complete file with no open handle, which the tests need
// before they remount or fill the disk.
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
    // A store that could not read its file looks empty here, so these defaults become pending
    // changes that could overwrite real progress. That is the danger the tests below set up.
    if (store.getString(kPartyKey, "").empty()) store.setString(kPartyKey, "1,0,0,0,0,0,0,0");
    for (const char* key : kTutorialKeys) {
        if (!store.has(key)) store.setInt(key, store.getInt(key, 0));
    }
    if (!store.has("ud_mv_coin_count")) store.setDouble("ud_mv_coin_count", 0.0);
    // The result is ignored because this flush is expected to fail in some tests, which check a
    // later flush themselves.
    store.flush();
}

// A small tmpfs of its own: a disk that can be filled or made read-only for real.
class StoreDiskTest : public StoreTest {
  protected:
    void SetUp() override {
        // The base goes first because the mount point lies inside the folder it creates.
        StoreTest::SetUp();
        mnt_ = dir_ / "mnt";
        fs::create_directories(mnt_);
        // Mounting needs privileges, so the test is skipped where they are lacking. The small size
        // lets fillDisk finish quickly.
        if (::mount("tmpfs", mnt_.c_str(), "tmpfs", 0, "size=512k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted_ = true;
    }
    void TearDown() override {
        // TearDown also runs after a skip, hence the flag. The lazy detach works even if a file is
        // still open, and it comes before the base cleanup.
        if (mounted_) ::umount2(mnt_.c_str(), MNT_DETACH);
        StoreTest::TearDown();
    }
    std::string save() const { return (mnt_ / "save.db").string(); }
    bool remount(bool readOnly) {
        // A remount changes the existing mount, so source and type are not needed. Making it
        // read-only fails while a file on it is open for writing, so stores must be closed first.
        return ::mount(nullptr, mnt_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                       "size=512k") == 0;
    }
    void fillDisk() {
        std::ofstream filler(mnt_ / "filler", std::ios::binary);
        std::string block(4096, 'x');
        // Each block is flushed so that a full disk is noticed at once instead of being hidden by
        // the stream's buffer. The filler stays until the test deletes it.
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    fs::path mnt_;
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
        // Everything was read, so launch finds no key missing and must not put defaults over the
        // progress.
        launchDefaults(store);
        store.setInt("ud_mv_tutorial_3", 2);  // the player moves on meanwhile
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(readFile(save()) == bytes);
        // The same store stays open across the remount, so its next flush has to notice by itself
        // that writing is possible again.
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
    // Filled only after the save is written, so the file is whole and just new writes lack room.
    fillDisk();
    {
        Store store(save());
        EXPECT_EQ(store.getString(kPartyKey), kRealParty) << "a full disk does not hide the save";
        launchDefaults(store);
        store.setDouble("ud_mv_coin_count", 123457.0);
        EXPECT_FALSE(store.flush());
        // Frees the space while the store is still open; the coin change that failed to go out
        // must still be pending.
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
// Global because SQLite keeps the pointer it is given, so the struct must outlive its
// registration.
sqlite3_vfs g_refusingVfs;
int refusingOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    // Only the main database is refused; logs and temporary files pass through to the real layer.
    if (g_refuseSaves && (flags & SQLITE_OPEN_MAIN_DB)) {
        // A null pMethods tells SQLite that nothing was opened, so it does not call xClose on this
        // file.
        file->pMethods = nullptr;
        return SQLITE_IOERR_READ;
    }
    // The real layer is handed its own struct, because pAppData in the copy has been replaced by
    // the pointer to it.
    return real->xOpen(real, name, file, flags, outFlags);
}

class StoreUnreadableTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        // Copying the default layer keeps all its other functions and sizes, so only opening
        // behaves differently.
        g_refusingVfs = *real;
        g_refusingVfs.zName = "refusing";
        g_refusingVfs.pAppData = real;
        g_refusingVfs.xOpen = refusingOpen;
        // The 1 makes this the default layer, so stores use it without having to name it.
        sqlite3_vfs_register(&g_refusingVfs, 1);
    }
    void TearDown() override {
        // Reset here too, since a test that stops early would otherwise leave the next one
        // refused.
        g_refuseSaves = false;
        sqlite3_vfs_unregister(&g_refusingVfs);
        StoreTest::TearDown();
    }
};

TEST_F(StoreUnreadableTest, DefaultsGivenWhileTheFileCannotBeReadNeverReplaceItsValues) {
    writeRealProgress(dbPath());
    std::string bytes = readFile(dbPath());
    // Set after the save is written and its bytes noted. readFile does not go through SQLite, so
    // it can still look at the file while stores are refused.
    g_refuseSaves = true;
    {
        Store store(dbPath());
        EXPECT_FALSE(store.isPersistent());
        // Every key looks missing, so the party gets its starting levels, the flags 0 and the
        // coins 0.0. None of these may win over the file later.
        launchDefaults(store);
        store.setInt("ud_mv_tutorial_2", 5);  // changed by the player in this session: wins
        store.setString("ud_mv_new_key", "n");
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(readFile(dbPath()) == bytes) << "an unread file is neither replaced nor written";
        EXPECT_TRUE(movedAside().empty());
        g_refuseSaves = false;
        // Now the file can be read, and three kinds of change must be told apart: defaults give
        // way to the file's values, tutorial_2 keeps the 5 set after its default, and the new key,
        // which the file lacks, is added.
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

TEST_F(StoreTest, AcknowledgedRemoveStaysRemovedAfterReopen) {
    {
        Store store(dbPath());
        store.setInt("a", 1);
        store.setInt("b", 2);
        ASSERT_TRUE(store.flush());
        // Removes a row that is already in the file, so the second flush has to delete it there;
        // dropping it from memory alone would bring it back on reopening.
        store.remove("a");
        ASSERT_TRUE(store.flush());
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.keys(), std::vector<std::string>{"b"});
}

}  // namespace
