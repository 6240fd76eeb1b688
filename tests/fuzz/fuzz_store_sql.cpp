// The save store opening a save.db that another program made: the input is SQL, run by SQLite
// into a fresh file (schema, triggers, views, constraints, odd encodings, any rows), then the store
// opens that file, reads every key, writes and flushes. Whatever the file held, the store neither
// faults nor hangs, and a value it flushed reads back after reopening.
//
// The SQL runs fenced: no other files (no ATTACH, no VACUUM INTO), no directory pragmas, values of
// at most 1 MiB and a bounded number of steps, so an input can only shape this one file.
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/store/Store.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

int fence(void*, int action, const char* arg1, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return SQLITE_DENY;
        case SQLITE_PRAGMA:
            // Pragmas that name folders or files outside this database.
            if (arg1 != nullptr && (sqlite3_stricmp(arg1, "temp_store_directory") == 0 ||
                                    sqlite3_stricmp(arg1, "data_store_directory") == 0))
                return SQLITE_DENY;
            return SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

int stepBudget(void* left) {
    return --*static_cast<int*>(left) < 0;  // non-zero interrupts the statement
}

void build(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_set_authorizer(db, fence, nullptr);
        int left = 2000;  // progress calls of 1,000 steps each
        sqlite3_progress_handler(db, 1000, stepBudget, &left);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);  // runs up to the first error
    }
    sqlite3_close_v2(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    const fs::path dir = fs::path(glimmora::fuzz::dataDir()) / "store_sql";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const fs::path path = dir / "save.db";
    // SQL text stops at its first NUL; the rest of the input is not used.
    build(path, std::string(reinterpret_cast<const char*>(data),
                            strnlen(reinterpret_cast<const char*>(data), size)));

    bool flushed = false;
    {
        engine::Store store(path.string());
        size_t n = 0;
        for (const std::string& key : store.keys()) {
            n += store.getString(key).size() + store.getData(key).size();
            n += static_cast<size_t>(store.getInt(key)) + store.getBool(key);
            n += store.getDouble(key) > 0.0;
        }
        store.setInt("ud_mv_stage_num", static_cast<int>(n % 1000));
        store.setString("ud_mv_user_party_lv", "1,0,0");
        flushed = store.flush();
    }
    engine::Store again(path.string());
    if (flushed && again.isPersistent() && again.getString("ud_mv_user_party_lv") != "1,0,0")
        __builtin_trap();
    return 0;
}
