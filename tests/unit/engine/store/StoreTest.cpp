#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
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
        dir_ =
            fs::path(engine::dataDirectory()) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warn) logLines_.push_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::Clock::useSystemTime();
        Store::destroyInstance();
        engine::setDataDirectory("");
    }
    std::string dbPath() const { return (dir_ / "save.db").string(); }
    std::vector<std::string> movedAside() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind("save.db.corrupt-", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static void writeFile(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    std::vector<std::string> logLines_;
};

// A value the store can hold, with how to write and check it.
struct TypedCase {
    const char* name;
    StoreType type;
    void (*write)(Store&, const std::string&);
    void (*check)(const Store&, const std::string&);
};

Bytes emptyAlbumLike() {
    Bytes b(2168, 0xc2);
    b[0] = 0x93;
    return b;
}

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
        Store store(dbPath());
        ASSERT_TRUE(store.isPersistent());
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
        EXPECT_TRUE(reopened.has(c.name));
        EXPECT_EQ(reopened.typeOf(c.name), c.type);
    }
    std::vector<std::string> keys = reopened.keys();
    EXPECT_EQ(keys.size(), std::size(kTypedCases));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_TRUE(logLines_.empty());
}

TEST_F(StoreTest, AbsentKeysReadAsTheDefault) {
    Store store(dbPath());
    EXPECT_TRUE(store.getBool("ud_mv_enable_notification", true));
    EXPECT_EQ(store.getInt("ud_mv_user_lv", 1), 1);
    EXPECT_EQ(store.getFloat("ud_mv_bgm_volume", 1.0f), 1.0f);
    EXPECT_EQ(store.getDouble("ud_mv_coin_count"), 0.0);
    EXPECT_EQ(store.getString("ud_mv_lot_time", "0"), "0");
    EXPECT_TRUE(store.getData("ud_mv_lot_album").empty());
    EXPECT_FALSE(store.has("ud_mv_user_lv"));
    EXPECT_FALSE(store.typeOf("ud_mv_user_lv").has_value());
    EXPECT_TRUE(logLines_.empty()) << "an absent key is normal, not worth a log line";
}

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
        store.setInt("replaced", 7);
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.getInt("kept"), 1);
    EXPECT_EQ(reopened.getString("replaced"), "new");
    EXPECT_FALSE(reopened.has("removed"));
}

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
        store.setInt("before", 1);
        store.removeAll();
        store.setInt("after", 2);
        EXPECT_EQ(store.keys(), std::vector<std::string>{"after"});
        ASSERT_TRUE(store.flush());
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.keys(), std::vector<std::string>{"after"});
    EXPECT_EQ(reopened.getInt("after"), 2);
}

TEST_F(StoreTest, InstanceLivesInTheDataDirectoryAndSurvivesARestart) {
    engine::setDataDirectory(dir_.string());
    Store::getInstance().setDouble("ud_mv_coin_count", 42.0);
    ASSERT_TRUE(Store::getInstance().flush());
    EXPECT_EQ(Store::getInstance().path(), dbPath());
    Store::destroyInstance();
    EXPECT_EQ(Store::getInstance().getDouble("ud_mv_coin_count"), 42.0);
}

// Garbage of several kinds where save.db should be.
struct DamageCase {
    const char* name;
    std::string (*make)(const std::string& goodDb);
};

const DamageCase kDamage[] = {
    {"text", [](const std::string&) { return std::string("this is not a database\n"); }},
    {"zeros", [](const std::string&) { return std::string(8192, '\0'); }},
    {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 3); }},
    {"scribbled_pages",
     [](const std::string& good) {
         std::string bad = good;
         for (size_t i = 4096; i < bad.size(); i += 7)
             bad[i] = static_cast<char>(0xA5);
         return bad;
     }},
};

// A database with enough rows to span several pages.
std::string makeGoodDb(const std::string& path) {
    {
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
            if (e.path().filename() != "good.db" && e.path().filename() != "good.db-wal")
                fs::remove(e.path());
        }
        std::string garbage = c.make(good);
        writeFile(dbPath(), garbage);
        engine::Clock::setNow(1700000000);
        logLines_.clear();
        {
            Store store(dbPath());
            EXPECT_TRUE(store.isPersistent());
            EXPECT_TRUE(store.keys().empty());
            store.setInt("ud_mv_user_lv", 2);
            EXPECT_TRUE(store.flush());
        }
        EXPECT_EQ(logLines_.size(), 1u);
        ASSERT_EQ(movedAside(), std::vector<std::string>{"save.db.corrupt-1700000000"});
        EXPECT_EQ(readFile((dir_ / "save.db.corrupt-1700000000").string()), garbage);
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
    ASSERT_EQ(names.size(), 3u);
    std::set<std::string> contents;
    for (const auto& n : names)
        contents.insert(readFile((dir_ / n).string()));
    EXPECT_EQ(contents, (std::set<std::string>{"first garbage", "second garbage", "third garbage"}));
    EXPECT_EQ(readFile((dir_ / "save.db.corrupt-1700000000").string()), "first garbage");
}

void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The table as the store makes it, text for text.
const char* const kOurTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;";

// A save whose rows stand out of key order: two keys of equal length swapped in place. quick_check
// passes it, and a delete by key misses the row.
std::string makeOutOfOrderSave(const std::string& path) {
    {
        Store store(path);
        for (int i = 0; i < 40; ++i) {
            char key[8];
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
    bytes.replace(a, 5, "key30");
    bytes.replace(b, 5, "key03");
    return bytes;
}

// Files that must be moved aside whole, and never opened for writing: another program's databases,
// damage that quick_check misses, and a damaged file whose log lies beside it.
struct AsideCase {
    const char* name;
    void (*make)(const std::string& db);
};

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
         pid_t pid = fork();
         if (pid == 0) {
             Store store(db);
             store.setInt("ud_mv_user_lv", 60);
             store.flush();
             _exit(0);  // no close: the log keeps a commit not yet in the main file
         }
         int status = 0;
         waitpid(pid, &status, 0);
         ASSERT_GT(fs::file_size(db + "-wal"), 0u);
         std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(3 * 4096 + 100);
         f << std::string(600, '\xA5');
     }},
    // Our table with SQL of another program around it: it would run at every write.
    {"trigger_zeroing_the_seeds",
     [](const std::string& db) {
         runSql(db, (std::string(kOurTable) + "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);"
                                              "CREATE TRIGGER z AFTER UPDATE ON kv BEGIN "
                                              "UPDATE kv SET value = 0 WHERE key = 'ud_mv_gold_count'; END;")
                        .c_str());
     }},
    {"trigger_dropping_updates",
     [](const std::string& db) {
         runSql(db, (std::string(kOurTable) +
                     "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);"
                     "CREATE TRIGGER d BEFORE UPDATE ON kv BEGIN SELECT RAISE(IGNORE); END;")
                        .c_str());
     }},
    {"check_refusing_a_key",
     [](const std::string& db) {
         runSql(db,
                "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                "value CHECK (key <> 'ud_mv_coin_count')) WITHOUT ROWID;"
                "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);");
     }},
    {"keys_without_case",
     [](const std::string& db) {
         runSql(db,
                "CREATE TABLE kv (key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                "value) WITHOUT ROWID; INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);");
     }},
    {"another_table_beside",
     [](const std::string& db) {
         runSql(db, (std::string(kOurTable) + "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);"
                                              "CREATE TABLE log (t); CREATE INDEX kv_type ON kv (type);")
                        .c_str());
     }},
    {"only_a_view_named_kv",
     [](const std::string& db) {
         runSql(db, "CREATE VIEW kv AS SELECT 'ud_mv_gold_count' AS key, 'double' AS type, 77.0 AS value;");
     }},
    {"empty_database_of_another_program",
     [](const std::string& db) { runSql(db, "PRAGMA user_version=3;"); }},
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
            EXPECT_TRUE(readFile(aside + suffix) == bytes) << "moved aside byte for byte";
        }
        Store reopened(dbPath());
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
    EXPECT_EQ(logLines_.size(), 1u);
    EXPECT_TRUE(movedAside().empty());
}

TEST_F(StoreTest, FlushFailsWhileAnotherConnectionHoldsTheWriteLock) {
    Store store(dbPath());
    store.setBusyTimeout(20);
    store.setDouble("ud_mv_coin_count", 1.0);
    ASSERT_TRUE(store.flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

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
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 1.0);
}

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

TEST_F(StoreTest, FlushWithNothingDirtySucceedsWithoutTouchingTheFile) {
    Store store(dbPath());
    EXPECT_TRUE(store.flush());
}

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
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, typeof(value) FROM kv ORDER BY key", -1, &q, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(q) == SQLITE_ROW) {
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(q, 1)) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
    }
    sqlite3_finalize(q);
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

TEST_F(StoreTest, AcknowledgedRemoveStaysRemovedAfterReopen) {
    {
        Store store(dbPath());
        store.setInt("a", 1);
        store.setInt("b", 2);
        ASSERT_TRUE(store.flush());
        store.remove("a");
        ASSERT_TRUE(store.flush());
    }
    Store reopened(dbPath());
    EXPECT_EQ(reopened.keys(), std::vector<std::string>{"b"});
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

// A value SQLite refuses (here: longer than the connection allows) fails alone; every other change
// of the same flush reaches the file, and the refused one stays in memory.
int limitLength(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000);
    return SQLITE_OK;
}

TEST_F(StoreTest, AKeyThatCannotBeWrittenDoesNotHoldBackTheOthers) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(limitLength));
    const std::string big(2000, 'b');
    {
        Store store(dbPath());
        store.setDouble("ud_mv_gold_count", 77.0);
        store.setString("big", big);
        store.setDouble("ud_mv_coin_count", 5.0);
        EXPECT_FALSE(store.flush()) << "not every change was written";
        ASSERT_FALSE(logLines_.empty());
        EXPECT_NE(logLines_.back().find("big"), std::string::npos) << logLines_.back();
        EXPECT_EQ(store.getString("big"), big) << "kept in memory";
        store.setDouble("ud_mv_coin_count", 6.0);
        EXPECT_FALSE(store.flush());
        store.remove("big");
        EXPECT_TRUE(store.flush()) << "once the refused value is gone, flushes succeed again";
    }
    sqlite3_reset_auto_extension();
    Store reopened(dbPath());
    EXPECT_EQ(reopened.getDouble("ud_mv_gold_count"), 77.0);
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 6.0);
    EXPECT_FALSE(reopened.has("big"));
    EXPECT_TRUE(movedAside().empty());
}

// SQLite orders the keys of a UTF-16 file by its code units as stored, not by UTF-8 bytes.
TEST_F(StoreTest, UTF16SavesWithNonAsciiKeysAreReadAndWritten) {
    const std::vector<std::pair<std::string, int>> rows = {{"a", 1},
                                                           {"\xC3\xBF", 2},
                                                           {"\xC4\x80", 3},
                                                           {"\xEA\xB0\x80", 4},
                                                           {"\xEF\xBD\x8E", 5},
                                                           {"\xF0\x9F\x98\x80", 6}};
    for (const char* encoding : {"UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(encoding);
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove_all(e.path());
        std::string sql = std::string("PRAGMA encoding='") + encoding + "';" + kOurTable;
        for (const auto& [key, value] : rows)
            sql += "INSERT INTO kv VALUES ('" + key + "', 'int', " + std::to_string(value) + ");";
        runSql(dbPath(), sql.c_str());
        {
            Store store(dbPath());
            EXPECT_TRUE(movedAside().empty()) << "a sound file in another encoding is not damage";
            for (const auto& [key, value] : rows)
                EXPECT_EQ(store.getInt(key, -1), value) << key;
            store.setInt("\xF0\x9F\x98\x80", 60);
            store.remove("\xC4\x80");
            EXPECT_TRUE(store.flush());
        }
        Store reopened(dbPath());
        EXPECT_TRUE(movedAside().empty());
        EXPECT_EQ(reopened.getInt("\xF0\x9F\x98\x80"), 60);
        EXPECT_FALSE(reopened.has("\xC4\x80"));
        EXPECT_EQ(reopened.keys().size(), rows.size() - 1);
    }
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
