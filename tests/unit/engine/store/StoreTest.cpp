// The save store's values and files: every type through the file, defaults, flushes, damaged,
// foreign or quietly broken files moved aside, the file's own format, and keys SQLite refuses.
#include "tests/unit/engine/store/StoreTestSupport.h"

namespace {

using storetest::emptyAlbumLike;
using storetest::StoreTest;

// A value the store can hold, with how to write and check it.
struct TypedCase {
    // The name is also the key the case is stored under, so names must be unique: a repeated one
    // would overwrite the earlier value and leave fewer keys than cases.
    const char* name;
    StoreType type;
    // The key is passed in rather than captured, because only a lambda without captures converts
    // to a plain function pointer.
    void (*write)(Store&, const std::string&);
    // Runs once against the store that wrote the value and once against a reopened one, so it may
    // rely on nothing but the store and the key.
    void (*check)(const Store&, const std::string&);
};

// The values sit at the edges of each type. NaN needs its own check because it is not equal to
// itself, and SQLite turns a bound NaN double into NULL, so it is the number most easily lost on
// the way through the file.
const TypedCase kTypedCases[] = {
    {"bool_true", StoreType::Bool, [](Store& s, const std::string& k) { s.setBool(k, true); },
     [](const Store& s, const std::string& k) { EXPECT_TRUE(s.getBool(k, false)); }},
    {"bool_false", StoreType::Bool, [](Store& s, const std::string& k) { s.setBool(k, false); },
     [](const Store& s, const std::string& k) { EXPECT_FALSE(s.getBool(k, true)); }},
    {"int_min", StoreType::Int,
     [](Store& s, const std::string& k) { s.setInt(k, std::numeric_limits<int>::min()); },
     [](const Store& s, const std::string& k) {
         // The default differs from the stored value, so a lost row reads as 7 and fails instead
         // of passing by accident.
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
         // The length is given because the text holds a NUL: 12 bytes for the four kana, 1 for the
         // NUL and 20 for the rest make 33. Without it the string would end after 12 bytes, and
         // neither the NUL nor the quote and SQL after it would be tested.
         s.setString(k, std::string("どんぐり\0x'; DROP TABLE kv;--", 33));
     },
     [](const Store& s, const std::string& k) {
         // The expected value needs the same explicit length, or it would be cut at the NUL and
         // not match.
         EXPECT_EQ(s.getString(k), std::string("どんぐり\0x'; DROP TABLE kv;--", 33));
     }},
    {"bytes_empty", StoreType::Bytes, [](Store& s, const std::string& k) { s.setData(k, {}); },
     [](const Store& s, const std::string& k) { EXPECT_TRUE(s.getData(k).empty()); }},
    {"bytes_with_zeros", StoreType::Bytes,
     [](Store& s, const std::string& k) {
         // Starts with a zero and holds bytes that are not valid UTF-8, so any step that treats
         // the data as text or stops at a zero changes it.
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
        // The inner scope destroys this store before the file is opened again, so the second round
        // of checks can only see what reached the file.
        Store store(dbPath());
        ASSERT_TRUE(store.isPersistent());
        // All cases are written before the first check, so a write that disturbs another key shows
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
        // An empty byte value reads the same as an absent key, so has() and typeOf() are what
        // prove that bytes_empty was really stored.
        EXPECT_TRUE(reopened.has(c.name));
        EXPECT_EQ(reopened.typeOf(c.name), c.type);
    }
    std::vector<std::string> keys = reopened.keys();
    // Equal counts show that the file gained no extra keys and that no two cases share a name.
    EXPECT_EQ(keys.size(), std::size(kTypedCases));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_TRUE(logLines_.empty());
}

TEST_F(StoreTest, AbsentKeysReadAsTheDefault) {
    Store store(dbPath());
    EXPECT_TRUE(store.getBool("ud_mv_enable_notification", true));
    EXPECT_EQ(store.getInt("ud_mv_user_lv", 1), 1);
    EXPECT_EQ(store.getFloat("ud_mv_bgm_volume", 1.0f), 1.0f);
    // Without a given default a double reads as 0.0; getData takes no default here and gives an
    // empty value.
    EXPECT_EQ(store.getDouble("ud_mv_coin_count"), 0.0);
    EXPECT_EQ(store.getString("ud_mv_lot_time", "0"), "0");
    EXPECT_TRUE(store.getData("ud_mv_lot_album").empty());
    // Asked after the reads above on purpose: reading a key with a default must not create it.
    EXPECT_FALSE(store.has("ud_mv_user_lv"));
    EXPECT_FALSE(store.typeOf("ud_mv_user_lv").has_value());
    EXPECT_TRUE(logLines_.empty()) << "an absent key is normal, not worth a log line";
}

TEST_F(StoreTest, WrongTypeReadGivesTheDefaultLogsAndKeepsTheValue) {
    Store store(dbPath());
    store.setDouble("ud_mv_coin_count", 12.5);
    store.setInt("ud_mv_user_lv", 3);
    store.setString("ud_mv_user_party_lv", "1,0");
    // Types are matched exactly and not converted. A double is not cut down to an int, and further
    // down the int 3 is not widened to a double although that would lose nothing.
    EXPECT_EQ(store.getInt("ud_mv_coin_count", -1), -1);
    EXPECT_EQ(store.getFloat("ud_mv_coin_count", -1.f), -1.f);
    EXPECT_EQ(store.getDouble("ud_mv_user_lv", -1.0), -1.0);
    EXPECT_FALSE(store.getBool("ud_mv_user_lv", false));
    EXPECT_EQ(store.getString("ud_mv_user_lv", "d"), "d");
    EXPECT_TRUE(store.getData("ud_mv_user_party_lv").empty());
    ASSERT_FALSE(logLines_.empty());
    // Only the first line is checked, and it must name the key of the first wrong read. How many
    // lines follow is left open.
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
        // These keys already have rows in the file, so the second flush has to change one row and
        // delete another rather than only insert.
        store.setString("replaced", "new");
        store.remove("removed");
        ASSERT_TRUE(store.flush());
        // Both changes are still dirty when the store goes out of scope. The destructor must not
        // write them, so the reopened file reads 1 and "new", not 99 and 7.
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
        // Flushing the int first puts a row of the old type in the file; without it the second
        // flush would be a plain insert and the change of type would go untested.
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
        // At removeAll there are ten flushed keys and this unflushed one, and both kinds must go.
        // The key set afterwards must stay, so the flush has to clear the old rows before it
        // writes "after", not the other way round.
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
    // Set before the first getInstance call, so that the instance is created with its file in this
    // test's folder.
    engine::setDataDirectory(dir_.string());
    Store::getInstance().setDouble("ud_mv_coin_count", 42.0);
    ASSERT_TRUE(Store::getInstance().flush());
    EXPECT_EQ(Store::getInstance().path(), dbPath());
    // Dropping the instance stands in for a restart: the next getInstance call builds a new store,
    // which can know the value only from the file.
    Store::destroyInstance();
    EXPECT_EQ(Store::getInstance().getDouble("ud_mv_coin_count"), 42.0);
}

// Garbage of several kinds where save.db should be.
struct DamageCase {
    const char* name;
    // Takes the bytes of a sound database and returns the bytes to put in place of save.db. Cases
    // that need no real database ignore the argument.
    std::string (*make)(const std::string& goodDb);
};

// The first two are no database at all. The last two start from a real one, so their opening bytes
// look right and the damage lies further in.
const DamageCase kDamage[] = {
    {"text", [](const std::string&) { return std::string("this is not a database\n"); }},
    {"zeros", [](const std::string&) { return std::string(8192, '\0'); }},
    {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 3); }},
    {"scribbled_pages",
     [](const std::string& good) {
         std::string bad = good;
         // Leaves the first 4096 bytes whole, header included, then overwrites offsets 4096, 4103,
         // 4110 and so on. A test of the header alone would accept this file.
         for (size_t i = 4096; i < bad.size(); i += 7)
             bad[i] = static_cast<char>(0xA5);
         return bad;
     }},
};

// A database with enough rows to span several pages.
std::string makeGoodDb(const std::string& path) {
    {
        // 300 values of 100 bytes are 30000 bytes before keys and overhead, more than seven pages
        // of 4096 bytes, so cutting or scribbling hits real rows.
        Store store(path);
        for (int i = 0; i < 300; ++i)
            store.setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        EXPECT_TRUE(store.flush());
    }
    // Read only after the store above is closed. Closing the last connection copies the
    // write-ahead log into the main file; read earlier, the main file alone could lack rows.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(StoreTest, DamagedFileIsMovedAsideWithOneLogLineAndTheGameStartsFresh) {
    std::string good = makeGoodDb((dir_ / "good.db").string());
    for (const auto& c : kDamage) {
        SCOPED_TRACE(c.name);
        // Leaves only the good database in the folder. A file moved aside by the previous case, or
        // a log left beside save.db, would upset the count of one below.
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().filename() != "good.db" && e.path().filename() != "good.db-wal")
                fs::remove(e.path());
        }
        std::string garbage = c.make(good);
        writeFile(dbPath(), garbage);
        // The moved file's name ends in the clock's seconds, so a fixed clock makes the whole name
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
        EXPECT_EQ(logLines_.size(), 1u);
        ASSERT_EQ(movedAside(), std::vector<std::string>{"save.db.corrupt-1700000000"});
        // The damaged bytes must survive unchanged under the new name, so that they can still be
        // examined or rescued.
        EXPECT_EQ(readFile((dir_ / "save.db.corrupt-1700000000").string()), garbage);
        // The second open proves that the replacement file is sound: it loads the new value and
        // nothing more is moved aside.
        Store reopened(dbPath());
        EXPECT_EQ(reopened.getInt("ud_mv_user_lv"), 2);
        EXPECT_EQ(movedAside().size(), 1u) << "a healthy file is left alone";
    }
}

TEST_F(StoreTest, SecondDamagedFileDoesNotOverwriteTheFirstMovedAside) {
    // With the clock standing still, all three files want the same name, which is the case where a
    // plain rename would replace the earlier file.
    engine::Clock::setNow(1700000000);  // both damages seen in the same second
    writeFile(dbPath(), "first garbage");
    { Store store(dbPath()); }
    writeFile(dbPath(), "second garbage");
    { Store store(dbPath()); }
    writeFile(dbPath(), "third garbage");
    { Store store(dbPath()); }
    auto names = movedAside();
    // movedAside matches by prefix, so it also finds names that carry something extra after the
    // seconds.
    ASSERT_EQ(names.size(), 3u);
    std::set<std::string> contents;
    for (const auto& n : names)
        contents.insert(readFile((dir_ / n).string()));
    // Compared as a set because only the first file's name is fixed; the names given to later ones
    // are left open.
    EXPECT_EQ(contents, (std::set<std::string>{"first garbage", "second garbage", "third garbage"}));
    EXPECT_EQ(readFile((dir_ / "save.db.corrupt-1700000000").string()), "first garbage");
}

// Runs SQL on the file through a plain connection, bypassing the store, and creates the file if
// there is none. It returns void because ASSERT macros need that; a failed one leaves this helper
// but not its caller.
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
            // Two digits give keys of five characters, key00 to key39, whose byte order is also
            // their numeric order. Together with the closing NUL each takes 6 of the 8 bytes.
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
    // Swapping equal lengths moves no other byte, so the page stays well formed and both keys
    // still occur. Only the order is wrong: the row with value 3 is now called key30 but stands
    // between key02 and key04, where a search by key does not look.
    bytes.replace(a, 5, "key30");
    bytes.replace(b, 5, "key03");
    return bytes;
}

// Files that must be moved aside whole, and never opened for writing: another program's databases,
// damage that quick_check misses, and a damaged file whose log lies beside it.
struct AsideCase {
    const char* name;
    // Builds the file at the given path, together with any log that belongs beside it.
    void (*make)(const std::string& db);
};

const AsideCase kAside[] = {
    {"foreign_kv_columns",
     [](const std::string& db) { runSql(db, "CREATE TABLE kv (a, b); INSERT INTO kv VALUES (1, 2);"); }},
    {"foreign_no_kv",
     [](const std::string& db) {
         // Has a version number and table of its own but no kv. Creating the missing table in it
         // would mean writing into another program's data.
         runSql(db, "PRAGMA user_version=7; CREATE TABLE notes (t); INSERT INTO notes VALUES ('x');");
     }},
    {"foreign_kv_extra_column",
     [](const std::string& db) { runSql(db, "CREATE TABLE kv (key TEXT, type TEXT, value, extra);"); }},
    {"out_of_key_order",
     [](const std::string& db) {
         // The source save is built under another name, since only its altered bytes may stand at
         // the real path. The test removes it and its side files afterwards.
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
         // A child process is used because it can end without running the store's destructor,
         // whose close would fold the log into the main file and remove it.
         pid_t pid = fork();
         if (pid == 0) {
             Store store(db);
             store.setInt("ud_mv_user_lv", 60);
             store.flush();
             _exit(0);  // no close: the log keeps a commit not yet in the main file
         }
         int status = 0;
         // Waiting first makes sure the child has finished its commit before the log is measured
         // and the main file is damaged.
         waitpid(pid, &status, 0);
         // Without a log this case would be plain damage and would no longer show that the log
         // moves along with its database.
         ASSERT_GT(fs::file_size(db + "-wal"), 0u);
         std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
         // Opened for reading and writing so the file is not emptied. Offset 12388 plus 600 bytes
         // ends at 12988, well inside a file holding 30000 bytes of values.
         f.seekp(3 * 4096 + 100);
         f << std::string(600, '\xA5');
     }},
    // Our table with SQL of another program around it: it would run at every write.
    {"trigger_zeroing_the_seeds",
     [](const std::string& db) {
         // The table's own text matches exactly, so looking at kv alone would accept the file. Yet
         // updating any row, say a coin count, would also set the stored 77.0 to 0.
         runSql(db, (std::string(kOurTable) + "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);"
                                              "CREATE TRIGGER z AFTER UPDATE ON kv BEGIN "
                                              "UPDATE kv SET value = 0 WHERE key = 'ud_mv_gold_count'; END;")
                        .c_str());
     }},
    {"trigger_dropping_updates",
     [](const std::string& db) {
         // RAISE(IGNORE) drops the update without reporting an error, so a flush would seem to
         // succeed while the old value stayed in the file.
         runSql(db, (std::string(kOurTable) +
                     "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);"
                     "CREATE TRIGGER d BEFORE UPDATE ON kv BEGIN SELECT RAISE(IGNORE); END;")
                        .c_str());
     }},
    {"check_refusing_a_key",
     [](const std::string& db) {
         // The columns have the right names and types, but the check makes SQLite refuse one
         // particular key, so every write of it would fail while others went through.
         runSql(db,
                "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                "value CHECK (key <> 'ud_mv_coin_count')) WITHOUT ROWID;"
                "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);");
     }},
    {"keys_without_case",
     [](const std::string& db) {
         // Under NOCASE, keys that differ only in the case of ASCII letters count as the same row,
         // so one would overwrite the other.
         runSql(db,
                "CREATE TABLE kv (key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                "value) WITHOUT ROWID; INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);");
     }},
    {"another_table_beside",
     [](const std::string& db) {
         // Here kv itself is exactly right; the additional table and index show that the file is
         // not the store's own.
         runSql(db, (std::string(kOurTable) + "INSERT INTO kv VALUES ('ud_mv_gold_count', 'double', 77.0);"
                                              "CREATE TABLE log (t); CREATE INDEX kv_type ON kv (type);")
                        .c_str());
     }},
    {"only_a_view_named_kv",
     [](const std::string& db) {
         // A view answers the same SELECT as the table, with matching column names, but cannot be
         // written to. Reading the rows is therefore no proof that kv is a table.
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
        // Only one case creates these files; removing a path that does not exist is not an error,
        // so the others pass straight through.
        fs::remove(dbPath() + ".src");
        fs::remove(dbPath() + ".src-wal");
        fs::remove(dbPath() + ".src-shm");
        // Taken before the store opens anything. If the store wrote to the file, its log or its
        // shared memory file before moving them, the comparison below would show it.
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
            // The suffix goes after the new name, as in save.db.corrupt-1700000000-wal. SQLite
            // finds a log by adding -wal to the database's name, so the moved files still belong
            // together.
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
    // The value column has no declared type, so SQLite keeps these as given: text in an int row, a
    // number above the int maximum of 2147483647, and a type name the store does not know.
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
    // Three bad rows give one line in total, so a file with many of them does not flood the log.
    EXPECT_EQ(logLines_.size(), 1u);
    // Single bad rows do not make the file damaged; moving it aside would lose the good key as
    // well.
    EXPECT_TRUE(movedAside().empty());
}

TEST_F(StoreTest, FlushFailsWhileAnotherConnectionHoldsTheWriteLock) {
    Store store(dbPath());
    // Keeps the wait for the lock short, since both flushes below are meant to run into it.
    store.setBusyTimeout(20);
    store.setDouble("ud_mv_coin_count", 1.0);
    // Creates the file and table before the lock is taken, so the later failures come from the
    // lock and not from the setup.
    ASSERT_TRUE(store.flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without having to change anything.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    for (int changes : {1, 3}) {  // the one-statement path and the transaction path
        SCOPED_TRACE(changes);
        logLines_.clear();
        // The first round leaves key 0 dirty. The second sets it again and adds keys 1 and 2, so
        // exactly three changes are waiting at its flush.
        for (int i = 0; i < changes; ++i)
            store.setDouble("ud_mv_coin_count" + std::to_string(i), 2.0);
        EXPECT_FALSE(store.flush());
        // The log was cleared at the top of the round, so 0 in the second round means the store
        // remembers that it has already reported this failure.
        EXPECT_EQ(logLines_.size(), changes == 1 ? 1u : 0u) << "the same failure is logged once";
        EXPECT_EQ(store.getDouble("ud_mv_coin_count0"), 2.0);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(store.flush()) << "changes stay dirty and go out with the next flush";
    Store reopened(dbPath());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reopened.getDouble("ud_mv_coin_count" + std::to_string(i)), 2.0);
    // The value flushed before the lock was taken is untouched by the failed attempts.
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 1.0);
}

TEST_F(StoreTest, MissingDirectoryKeepsValuesInMemoryAndWritesOnceItExists) {
    fs::path missing = dir_ / "not-yet";
    // The store does not create the missing folder itself; it reports that it is not persistent
    // and works from memory.
    Store store((missing / "save.db").string());
    EXPECT_FALSE(store.isPersistent());
    EXPECT_FALSE(logLines_.empty());
    store.setInt("ud_mv_stage_num", 12);
    // Drops the line from the failed open, so the count below belongs to the flush alone.
    logLines_.clear();
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(logLines_.size(), 1u);
    EXPECT_EQ(store.getInt("ud_mv_stage_num"), 12);

    fs::create_directories(missing);
    // The flush tries to open the file again, so a store that began in memory becomes persistent
    // without being rebuilt, and the value set earlier is written too.
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.isPersistent());
    Store reopened((missing / "save.db").string());
    EXPECT_EQ(reopened.getInt("ud_mv_stage_num"), 12);
}

TEST_F(StoreTest, FlushWithNothingDirtySucceedsWithoutTouchingTheFile) {
    Store store(dbPath());
    // Having nothing to write counts as success, which leaves false to mean that some change did
    // not reach the file.
    EXPECT_TRUE(store.flush());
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
    // typeof gives the storage class SQLite really used, which the store's own getters would hide.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, typeof(value) FROM kv ORDER BY key", -1, &q, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(q) == SQLITE_ROW) {
        // Each text is copied into a string at once, because SQLite's pointer is good only until
        // the next step or finalize.
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(q, 1)) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
    }
    sqlite3_finalize(q);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    // Write-ahead mode is recorded in the file itself, so a plain connection that never asked for
    // it sees it as well.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
    sqlite3_finalize(q);
    sqlite3_close(db);
    // A bool is kept as an integer, so only the type column tells it from an int.
    EXPECT_EQ(rows, (std::vector<std::string>{"b bool integer", "d bytes blob", "f float real"}));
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
    // Key b shows that the delete took its own row and nothing else.
    EXPECT_EQ(reopened.keys(), std::vector<std::string>{"b"});
}

// A value SQLite refuses (here: longer than the connection allows) fails alone; every other change
// of the same flush reaches the file, and the refused one stays in memory.
int limitLength(sqlite3* db, char**, const sqlite3_api_routines*) {
    // Applies to one connection: a string or blob over 1000 bytes is then refused, so a value of
    // 2000 can stand in for one past the real and far larger limit.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000);
    return SQLITE_OK;
}

TEST_F(StoreTest, AKeyThatCannotBeWrittenDoesNotHoldBackTheOthers) {
    // SQLite calls this for each connection opened from now on, which is how the limit reaches the
    // one inside the store. The cast only fits the function type the call expects.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(limitLength));
    const std::string big(2000, 'b');
    {
        Store store(dbPath());
        store.setDouble("ud_mv_gold_count", 77.0);
        store.setString("big", big);
        // The value to be refused is set between two good ones, so stopping at the first failure
        // could lose a neighbour.
        store.setDouble("ud_mv_coin_count", 5.0);
        EXPECT_FALSE(store.flush()) << "not every change was written";
        ASSERT_FALSE(logLines_.empty());
        EXPECT_NE(logLines_.back().find("big"), std::string::npos) << logLines_.back();
        EXPECT_EQ(store.getString("big"), big) << "kept in memory";
        store.setDouble("ud_mv_coin_count", 6.0);
        // Still false because the refused value is tried again, yet the new 6.0 must be written in
        // this same flush.
        EXPECT_FALSE(store.flush());
        // The key has no row in the file, so removing it simply ends the pending failure.
        store.remove("big");
        EXPECT_TRUE(store.flush()) << "once the refused value is gone, flushes succeed again";
    }
    // The registration holds for the whole process; left in place, it would limit connections
    // opened by later tests too.
    sqlite3_reset_auto_extension();
    Store reopened(dbPath());
    EXPECT_EQ(reopened.getDouble("ud_mv_gold_count"), 77.0);
    EXPECT_EQ(reopened.getDouble("ud_mv_coin_count"), 6.0);
    EXPECT_FALSE(reopened.has("big"));
    EXPECT_TRUE(movedAside().empty());
}

// SQLite orders the keys of a UTF-16 file by its code units as stored, not by UTF-8 bytes.
TEST_F(StoreTest, UTF16SavesWithNonAsciiKeysAreReadAndWritten) {
    // Listed in UTF-8 order, which UTF-16 does not share. The last key is stored as the units D83D
    // DE00, so in a big-endian file it sorts before the fifth key, FF4E. In a little-endian file
    // the low byte comes first, so even "a", 61 00, sorts after the third key, 00 01.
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
        // The encoding has to be set before the first table is created, since SQLite fixes it from
        // then on.
        std::string sql = std::string("PRAGMA encoding='") + encoding + "';" + kOurTable;
        for (const auto& [key, value] : rows)
            sql += "INSERT INTO kv VALUES ('" + key + "', 'int', " + std::to_string(value) + ");";
        runSql(dbPath(), sql.c_str());
        {
            Store store(dbPath());
            // An order check that compared UTF-8 bytes would take these rows for out of order and
            // move a healthy save away.
            EXPECT_TRUE(movedAside().empty()) << "a sound file in another encoding is not damage";
            for (const auto& [key, value] : rows)
                EXPECT_EQ(store.getInt(key, -1), value) << key;
            // One change and one removal of keys outside ASCII, since both must find the existing
            // row by its key in the file's own encoding.
            store.setInt("\xF0\x9F\x98\x80", 60);
            store.remove("\xC4\x80");
            EXPECT_TRUE(store.flush());
        }
        Store reopened(dbPath());
        EXPECT_TRUE(movedAside().empty());
        EXPECT_EQ(reopened.getInt("\xF0\x9F\x98\x80"), 60);
        EXPECT_FALSE(reopened.has("\xC4\x80"));
        // One key fewer, 5 of 6, shows that the changed key replaced its row instead of adding a
        // second one.
        EXPECT_EQ(reopened.keys().size(), rows.size() - 1);
    }
}

}  // namespace
