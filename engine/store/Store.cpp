#include "engine/store/Store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {

// The alternatives follow StoreType's order, so `index()` is the type.
using StoredValue = std::variant<bool, int, float, double, std::string, Bytes>;

constexpr int kSchemaVersion = 1;
constexpr int kDefaultBusyTimeoutMs = 1000;

StoreType typeOfValue(const StoredValue& v) {
    return static_cast<StoreType>(v.index());
}

template <class T>
constexpr StoreType typeTag() {
    if constexpr (std::is_same_v<T, bool>) return StoreType::Bool;
    if constexpr (std::is_same_v<T, int>) return StoreType::Int;
    if constexpr (std::is_same_v<T, float>) return StoreType::Float;
    if constexpr (std::is_same_v<T, double>) return StoreType::Double;
    if constexpr (std::is_same_v<T, std::string>) return StoreType::String;
    return StoreType::Bytes;
}

std::optional<StoreType> typeFromName(const char* name) {
    if (name == nullptr) return std::nullopt;
    for (StoreType t : {StoreType::Bool, StoreType::Int, StoreType::Float, StoreType::Double,
                        StoreType::String, StoreType::Bytes}) {
        if (std::strcmp(name, storeTypeName(t)) == 0) return t;
    }
    return std::nullopt;
}

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Renames `from` to `to` only when `to` does not exist. A hard link cannot replace an existing
// file, so an earlier moved-aside save is never overwritten even if two runs race.
bool renameNoReplace(const std::string& from, const std::string& to, bool* targetExists) {
    *targetExists = false;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) {
        *targetExists = true;
        return false;
    }
    // Filesystems without hard links: check, then rename.
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) {
        *targetExists = true;
        return false;
    }
    std::filesystem::rename(from, to, ec);
    return !ec;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

}  // namespace

const char* storeTypeName(StoreType type) {
    switch (type) {
        case StoreType::Bool:
            return "bool";
        case StoreType::Int:
            return "int";
        case StoreType::Float:
            return "float";
        case StoreType::Double:
            return "double";
        case StoreType::String:
            return "string";
        case StoreType::Bytes:
            return "bytes";
    }
    return "?";
}

struct Store::Impl {
    enum class OpenResult { Ok, Damaged, Failed };

    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    int busyTimeoutMs = kDefaultBusyTimeoutMs;

    std::unordered_map<std::string, StoredValue> values;
    std::unordered_set<std::string> dirty;  // set or removed since the last successful flush
    bool clearAll = false;                  // removeAll() not yet written
    std::string lastFlushError;             // so a failing disk logs once, not at every flush

    ~Impl() { close(); }

    void close() {
        for (sqlite3_stmt** s : {&upsert, &erase, &eraseAll, &begin, &commit, &rollback}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db != nullptr) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Opens the file and reads every row. With `keepMemory`, values already in memory (set while the
    // file could not be opened) win over the file's.
    OpenResult open(bool keepMemory, std::string* error) {
        close();
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            close();
            return OpenResult::Failed;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyTimeoutMs);

        OpenResult result = OpenResult::Ok;
        auto fail = [&](int code) {
            *error = sqlite3_errmsg(db);
            result = isCorruption(code) ? OpenResult::Damaged : OpenResult::Failed;
            return false;
        };
        auto exec = [&](const char* sql) {
            int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            return code == SQLITE_OK || fail(code);
        };
        bool ok = setUpFile(exec, fail, error, &result) && loadRows(keepMemory, fail, error, &result) &&
                  prepareStatements(fail);
        if (!ok) {
            close();
            return result;
        }
        return OpenResult::Ok;
    }

    template <class Exec, class Fail>
    bool setUpFile(Exec& exec, Fail& fail, std::string* error, OpenResult* result) {
        // The journal mode answer is the first read of the header: garbage fails here.
        Statement journal;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &journal.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(journal.stmt);
        if (rc != SQLITE_ROW) return fail(rc);
        const char* mode = reinterpret_cast<const char*>(sqlite3_column_text(journal.stmt, 0));
        if (mode == nullptr || std::strcmp(mode, "wal") != 0) {
            logWarn("store: %s cannot use WAL (journal mode %s)", path.c_str(), mode ? mode : "?");
        }
        // NORMAL in WAL mode: a killed process never loses a commit; a power cut may lose the last
        // few, never the file.
        if (!exec("PRAGMA synchronous=NORMAL")) return false;

        Statement check;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(check.stmt);
        if (rc != SQLITE_ROW) return fail(rc);
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
        if (verdict == nullptr || std::strcmp(verdict, "ok") != 0) {
            *error = std::string("integrity check: ") + (verdict ? verdict : "?");
            *result = OpenResult::Damaged;
            return false;
        }
        if (!exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                  "value) WITHOUT ROWID")) {
            return false;
        }
        Statement version;
        rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version.stmt, nullptr);
        if (rc != SQLITE_OK || sqlite3_step(version.stmt) != SQLITE_ROW) return fail(rc);
        if (sqlite3_column_int(version.stmt, 0) == 0) {
            return exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
        }
        return true;
    }

    template <class Fail>
    bool loadRows(bool keepMemory, Fail& fail, std::string* error, OpenResult* result) {
        Statement select;
        int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &select.stmt, nullptr);
        if (rc != SQLITE_OK) {
            // A database of some other program: keep it aside rather than write into it.
            *error = sqlite3_errmsg(db);
            *result = OpenResult::Damaged;
            return false;
        }
        int skipped = 0;
        while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
            auto type = typeFromName(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1)));
            std::optional<StoredValue> value;
            if (key != nullptr && type) value = decode(select.stmt, 2, *type);
            if (!value) {
                ++skipped;
                continue;
            }
            std::string k(key, static_cast<size_t>(sqlite3_column_bytes(select.stmt, 0)));
            if (keepMemory && (clearAll || values.count(k) || dirty.count(k))) continue;
            values[std::move(k)] = std::move(*value);
        }
        if (rc != SQLITE_DONE) return fail(rc);
        if (skipped > 0) logWarn("store: %s: skipped %d unreadable rows", path.c_str(), skipped);
        return true;
    }

    // Reads column `col` as `type`; nullopt when the stored value does not fit the type.
    static std::optional<StoredValue> decode(sqlite3_stmt* stmt, int col, StoreType type) {
        int storage = sqlite3_column_type(stmt, col);
        switch (type) {
            case StoreType::Bool:
                if (storage != SQLITE_INTEGER) return std::nullopt;
                return StoredValue(sqlite3_column_int64(stmt, col) != 0);
            case StoreType::Int: {
                if (storage != SQLITE_INTEGER) return std::nullopt;
                sqlite3_int64 v = sqlite3_column_int64(stmt, col);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    return std::nullopt;
                }
                return StoredValue(static_cast<int>(v));
            }
            case StoreType::Float:
            case StoreType::Double: {
                double d;
                if (storage == SQLITE_NULL) {
                    d = std::numeric_limits<double>::quiet_NaN();  // SQLite keeps NaN as NULL
                } else if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
                    d = sqlite3_column_double(stmt, col);
                } else {
                    return std::nullopt;
                }
                if (type == StoreType::Float) return StoredValue(static_cast<float>(d));
                return StoredValue(d);
            }
            case StoreType::String: {
                if (storage != SQLITE_TEXT) return std::nullopt;
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                return StoredValue(
                    std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
            }
            case StoreType::Bytes: {
                if (storage != SQLITE_BLOB) return std::nullopt;
                auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, col));
                int n = sqlite3_column_bytes(stmt, col);
                return StoredValue(p ? Bytes(p, p + n) : Bytes());
            }
        }
        return std::nullopt;
    }

    template <class Fail>
    bool prepareStatements(Fail& fail) {
        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } const all[] = {
            {&upsert,
             "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
             "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&erase, "DELETE FROM kv WHERE key = ?1"},
            {&eraseAll, "DELETE FROM kv"},
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
        };
        for (const auto& s : all) {
            int rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
        }
        return true;
    }

    // Opens the file; a damaged one is moved aside (one log line) and a fresh one started.
    void openOrRecover(bool keepMemory) {
        std::string error;
        OpenResult r = open(keepMemory, &error);
        if (r == OpenResult::Damaged) {
            std::string movedTo = moveAside();
            std::string reopenError;
            OpenResult again = open(keepMemory, &reopenError);
            if (movedTo.empty()) {
                logError("store: %s is damaged (%s) and could not be moved aside; starting from defaults",
                         path.c_str(), error.c_str());
            } else {
                logError("store: %s is damaged (%s); moved aside to %s, starting from defaults", path.c_str(),
                         error.c_str(), movedTo.c_str());
            }
            if (again != OpenResult::Ok) {
                logError("store: cannot create %s (%s); values are kept in memory only", path.c_str(),
                         reopenError.c_str());
            }
        } else if (r == OpenResult::Failed) {
            logError("store: cannot open %s (%s); values are kept in memory only", path.c_str(),
                     error.c_str());
        }
    }

    // Returns the new name of the damaged file, or "" when it could not be moved.
    std::string moveAside() {
        std::string base = path + ".corrupt-" + std::to_string(Clock::now());
        std::string target;
        for (int n = 0; n < 1000 && target.empty(); ++n) {
            std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
            bool exists = false;
            if (renameNoReplace(path, candidate, &exists)) {
                target = candidate;
            } else if (!exists) {
                return "";
            }
        }
        if (target.empty()) return "";
        // A write-ahead log left beside the new file would be replayed into it: it goes with the
        // damaged file, and the shared-memory index is rebuilt.
        std::error_code ec;
        std::string wal = path + "-wal";
        if (std::filesystem::exists(wal, ec)) {
            bool exists = false;
            if (!renameNoReplace(wal, target + "-wal", &exists)) std::filesystem::remove(wal, ec);
        }
        std::filesystem::remove(path + "-shm", ec);
        return target;
    }

    bool step(sqlite3_stmt* stmt, std::string* error) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        *error = sqlite3_errmsg(db);
        return false;
    }

    bool writeKey(const std::string& key, std::string* error) {
        auto it = values.find(key);
        if (it == values.end()) {
            sqlite3_bind_text(erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            bool ok = step(erase, error);
            sqlite3_clear_bindings(erase);
            return ok;
        }
        const StoredValue& v = it->second;
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, storeTypeName(typeOfValue(v)), -1, SQLITE_STATIC);
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
                    sqlite3_bind_int(upsert, 3, static_cast<int>(x));
                } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                    sqlite3_bind_double(upsert, 3, static_cast<double>(x));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    sqlite3_bind_text(upsert, 3, x.data(), static_cast<int>(x.size()), SQLITE_STATIC);
                } else {
                    // A null pointer would store NULL; an empty blob must stay a blob.
                    static const uint8_t kNone = 0;
                    sqlite3_bind_blob(upsert, 3, x.empty() ? &kNone : x.data(), static_cast<int>(x.size()),
                                      SQLITE_STATIC);
                }
            },
            v);
        bool ok = step(upsert, error);
        sqlite3_clear_bindings(upsert);
        return ok;
    }

    bool writeDirty(std::string* error) {
        // One change needs no explicit transaction: the statement is its own.
        if (!clearAll && dirty.size() == 1) return writeKey(*dirty.begin(), error);
        if (!step(begin, error)) return false;
        bool ok = !clearAll || step(eraseAll, error);
        for (auto it = dirty.begin(); ok && it != dirty.end(); ++it)
            ok = writeKey(*it, error);
        if (ok) ok = step(commit, error);
        if (!ok && !sqlite3_get_autocommit(db)) {
            std::string ignored;
            step(rollback, &ignored);
        }
        return ok;
    }

    template <class T>
    const T* find(const std::string& key) const {
        auto it = values.find(key);
        if (it == values.end()) return nullptr;
        if (const T* v = std::get_if<T>(&it->second)) return v;
        constexpr StoreType wanted = typeTag<T>();
        logOnce("store-type:" + key + ":" + storeTypeName(wanted),
                "store: " + key + " holds " + storeTypeName(typeOfValue(it->second)) + ", read as " +
                    storeTypeName(wanted) + "; using the default");
        return nullptr;
    }

    template <class T>
    void set(const std::string& key, T value) {
        auto it = values.find(key);
        if (it == values.end()) {
            values.emplace(key, StoredValue(std::move(value)));
        } else {
            it->second = std::move(value);
        }
        if (!dirty.count(key)) dirty.insert(key);
    }
};

namespace {
std::unique_ptr<Store> g_instance;
}

Store& Store::getInstance() {
    if (!g_instance) g_instance = std::make_unique<Store>(dataDirectory() + "/save.db");
    return *g_instance;
}

void Store::destroyInstance() {
    g_instance.reset();
}

Store::Store(const std::string& path) : impl_(new Impl), path_(path) {
    impl_->path = path;
    impl_->openOrRecover(false);
}

Store::~Store() {
    delete impl_;
}

void Store::setBusyTimeout(int milliseconds) {
    impl_->busyTimeoutMs = std::max(0, milliseconds);
    if (impl_->db != nullptr) sqlite3_busy_timeout(impl_->db, impl_->busyTimeoutMs);
}

bool Store::isPersistent() const {
    return impl_->db != nullptr;
}

bool Store::getBool(const std::string& key, bool defaultValue) const {
    const bool* v = impl_->find<bool>(key);
    return v ? *v : defaultValue;
}
int Store::getInt(const std::string& key, int defaultValue) const {
    const int* v = impl_->find<int>(key);
    return v ? *v : defaultValue;
}
float Store::getFloat(const std::string& key, float defaultValue) const {
    const float* v = impl_->find<float>(key);
    return v ? *v : defaultValue;
}
double Store::getDouble(const std::string& key, double defaultValue) const {
    const double* v = impl_->find<double>(key);
    return v ? *v : defaultValue;
}
std::string Store::getString(const std::string& key, const std::string& defaultValue) const {
    const std::string* v = impl_->find<std::string>(key);
    return v ? *v : defaultValue;
}
Bytes Store::getData(const std::string& key) const {
    const Bytes* v = impl_->find<Bytes>(key);
    return v ? *v : Bytes();
}

void Store::setBool(const std::string& key, bool value) {
    impl_->set(key, value);
}
void Store::setInt(const std::string& key, int value) {
    impl_->set(key, value);
}
void Store::setFloat(const std::string& key, float value) {
    impl_->set(key, value);
}
void Store::setDouble(const std::string& key, double value) {
    impl_->set(key, value);
}
void Store::setString(const std::string& key, const std::string& value) {
    impl_->set(key, value);
}
void Store::setData(const std::string& key, const Bytes& value) {
    impl_->set(key, value);
}

bool Store::has(const std::string& key) const {
    return impl_->values.count(key) != 0;
}

std::optional<StoreType> Store::typeOf(const std::string& key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    return typeOfValue(it->second);
}

std::vector<std::string> Store::keys() const {
    std::vector<std::string> out;
    out.reserve(impl_->values.size());
    for (const auto& [k, v] : impl_->values)
        out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

void Store::remove(const std::string& key) {
    impl_->values.erase(key);
    impl_->dirty.insert(key);
}

void Store::removeAll() {
    impl_->values.clear();
    impl_->dirty.clear();
    impl_->clearAll = true;
}

bool Store::flush() {
    Impl& s = *impl_;
    if (!s.clearAll && s.dirty.empty()) return true;
    std::string error;
    bool ok = false;
    if (s.db == nullptr) {
        // The file could not be opened before (missing directory, locked): try again now.
        Impl::OpenResult r = s.open(true, &error);
        if (r == Impl::OpenResult::Damaged) {
            s.openOrRecover(true);
            error = "file was damaged";
        }
    }
    if (s.db != nullptr) ok = s.writeDirty(&error);
    if (!ok) {
        if (error != s.lastFlushError) {
            logError("store: flush of %s failed (%s); %zu changes kept in memory", s.path.c_str(),
                     error.c_str(), s.dirty.size() + (s.clearAll ? 1 : 0));
        }
        s.lastFlushError = error;
        return false;
    }
    if (!s.lastFlushError.empty()) logInfo("store: %s is writable again", s.path.c_str());
    s.lastFlushError.clear();
    s.dirty.clear();
    s.clearAll = false;
    return true;
}

}  // namespace engine
