#include "engine/store/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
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
// Our table, as SQLite keeps its text in the schema. A file whose schema is anything else (a
// trigger, a view, an index, another table, a constraint or collation) is another program's: its
// SQL would run at our writes.
constexpr const char* kTableSql =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
// The log is moved into the file once it passes this many pages (512 KiB, not SQLite's 4 MiB), and
// cut back to kLogSizeLimit bytes (above its usual size, or it would be cut and regrown at every
// round) when a reader made it grow further; each move costs two syncs. On a disk with less
// room, a write that finds it full moves the log and goes on. That move needs no room of its own as
// long as the file already holds every page, so the log is also moved whenever the save has grown.
constexpr int kCheckpointPages = 128;
constexpr int kLogSizeLimit = 1024 * 1024;

// A key as SQLite's BINARY collation orders it in a file of this encoding: the bytes as stored.
std::string storedKeyBytes(sqlite3_stmt* stmt, int col, int encoding) {
    if (encoding == SQLITE_UTF8) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
    }
    const auto* units = static_cast<const uint16_t*>(sqlite3_column_text16(stmt, col));
    size_t count = static_cast<size_t>(sqlite3_column_bytes16(stmt, col)) / 2;
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; units != nullptr && i < count; ++i) {
        const auto hi = static_cast<char>(units[i] >> 8), lo = static_cast<char>(units[i] & 0xff);
        if (encoding == SQLITE_UTF16BE) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    }
    return out;
}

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

// Keys are looked up by view: the game reads and writes its saved values by literal names.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using ValueMap = std::unordered_map<std::string, StoredValue, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

struct Store::Impl {
    // Ok: read and writable. ReadOnly: read, but writes cannot reach the file yet. Damaged: must be
    // moved aside. Missing: no file and none can be created. Unreadable: a file exists but cannot be
    // read, so its progress is unknown.
    enum class OpenResult { Ok, ReadOnly, Damaged, Missing, Unreadable };

    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* pageCount = nullptr;
    sqlite3_int64 pagesInFile = -1;  // pages the file itself held at the last complete move of the log
    int busyTimeoutMs = kDefaultBusyTimeoutMs;
    int lastRc = SQLITE_OK;  // of the last statement stepped or value bound
    int failRc = SQLITE_OK;  // of the failure that stopped the last write

    ValueMap values;
    KeySet dirty;                // set or removed since the last successful flush
    bool clearAll = false;       // removeAll() not yet written
    std::string lastFlushError;  // so a failing disk logs once, not at every flush

    // While an existing file has never been read, the game runs on defaults. A key first given a
    // value then is only a default (the caller saw it missing): once the file can be read, the
    // file's value wins. A key set again to another value was changed by the player and wins.
    bool fileUnread = false;
    KeySet provisional;
    // When such a file is first read, its owners merge the session into it before anything is
    // written: meanwhile the store holds the file's values alone, and the session's are set aside
    // in `sessionValues`. Afterwards the keys in `sessionRestore` that no owner set get the
    // session's value (or removal) back, by the rule above.
    std::map<std::string, std::function<void()>> fileReadListeners;
    bool justRead = false;
    bool merging = false;
    KeySet mergedKeys;
    ValueMap sessionValues;
    KeySet sessionRestore;
    // Entries of `dirty` kept after a flush for the next keys set: a value saved at every change
    // (the balance, at every coin) costs no allocation per change.
    static constexpr size_t kSpareDirty = 64;
    std::vector<KeySet::node_type> spareDirty;

    void markDirty(std::string_view key) {
        if (dirty.find(key) != dirty.end()) return;
        if (spareDirty.empty()) {
            dirty.emplace(key);
            return;
        }
        KeySet::node_type node = std::move(spareDirty.back());
        spareDirty.pop_back();
        node.value().assign(key);
        dirty.insert(std::move(node));
    }
    void clearDirty() {
        while (!dirty.empty() && spareDirty.size() < kSpareDirty)
            spareDirty.push_back(dirty.extract(dirty.begin()));
        dirty.clear();
    }

    ~Impl() { close(); }

    void close() {
        pagesInFile = -1;
        for (sqlite3_stmt** s : {&upsert, &erase, &eraseAll, &begin, &commit, &rollback, &pageCount}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db != nullptr) sqlite3_close_v2(db);
        db = nullptr;
    }

    struct Examined {
        OpenResult result = OpenResult::Ok;
        std::string error;
        bool hasTable = false;
        int code = SQLITE_OK;
        ValueMap rows;
    };

    // Reads the whole file without writing anything: checks it, checks that it is our table and reads
    // every row. Any finding of damage sets Damaged; any other failure sets Unreadable.
    Examined examine(sqlite3* handle) const {
        Examined out;
        auto fail = [&](int code) {
            out.code = code;
            out.error = sqlite3_errmsg(handle);
            out.result = isCorruption(code) ? OpenResult::Damaged : OpenResult::Unreadable;
            return out;
        };
        auto damaged = [&](std::string why) {
            out.error = std::move(why);
            out.result = OpenResult::Damaged;
            return out;
        };

        // integrity_check, not quick_check: only the full check finds rows out of key order, which
        // make a delete miss its row and a removed key come back.
        Statement check;
        int rc = sqlite3_prepare_v2(handle, "PRAGMA integrity_check(1)", -1, &check.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(check.stmt);
        if (rc != SQLITE_ROW) return fail(rc);
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
        if (verdict == nullptr || std::strcmp(verdict, "ok") != 0) {
            return damaged(std::string("integrity check: ") + (verdict ? verdict : "?"));
        }

        // Exactly our table and nothing else. A file without any schema is a new save only when it
        // holds nothing at all (the store makes its table before anything else).
        Statement schema;
        rc = sqlite3_prepare_v2(handle, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1,
                                &schema.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        int entries = 0;
        std::string foreign;
        while ((rc = sqlite3_step(schema.stmt)) == SQLITE_ROW) {
            auto text = [&](int col) {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(schema.stmt, col));
                return std::string(t ? t : "");
            };
            ++entries;
            bool ours = text(0) == "table" && text(1) == "kv" && text(2) == "kv" && text(3) == kTableSql;
            if (!ours && foreign.empty()) foreign = text(0) + " " + text(1);
        }
        if (rc != SQLITE_DONE) return fail(rc);
        if (!foreign.empty()) return damaged("a database of another program (" + foreign + ")");
        if (entries == 0) {
            Statement pages;
            rc = sqlite3_prepare_v2(handle, "PRAGMA page_count", -1, &pages.stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
            rc = sqlite3_step(pages.stmt);
            if (rc != SQLITE_ROW) return fail(rc);
            if (sqlite3_column_int64(pages.stmt, 0) > 0)
                return damaged("a database of another program (no kv table)");
            return out;
        }
        out.hasTable = true;

        Statement encodingQuery;
        rc = sqlite3_prepare_v2(handle, "PRAGMA encoding", -1, &encodingQuery.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(encodingQuery.stmt);
        if (rc != SQLITE_ROW) return fail(rc);
        const char* encodingName = reinterpret_cast<const char*>(sqlite3_column_text(encodingQuery.stmt, 0));
        int encoding = SQLITE_UTF8;
        if (encodingName != nullptr && std::strcmp(encodingName, "UTF-16le") == 0) encoding = SQLITE_UTF16LE;
        if (encodingName != nullptr && std::strcmp(encodingName, "UTF-16be") == 0) encoding = SQLITE_UTF16BE;

        Statement select;
        rc = sqlite3_prepare_v2(handle, "SELECT key, type, value FROM kv ORDER BY key", -1, &select.stmt,
                                nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        int skipped = 0;
        std::string previous;
        bool first = true;
        while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
            if (key == nullptr) {
                ++skipped;
                continue;
            }
            std::string k(key, static_cast<size_t>(sqlite3_column_bytes(select.stmt, 0)));
            // The table is its own key index, so the scan comes in key order (as SQLite compares
            // the file's encoding); anything else is a damaged tree that checks could miss.
            std::string stored = storedKeyBytes(select.stmt, 0, encoding);
            if (!first && !(previous < stored)) return damaged("rows out of key order at " + k);
            first = false;
            previous = std::move(stored);
            auto type = typeFromName(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1)));
            std::optional<StoredValue> value;
            if (type) value = decode(select.stmt, 2, *type);
            if (!value) {
                ++skipped;
                continue;
            }
            out.rows[std::move(k)] = std::move(*value);
        }
        if (rc != SQLITE_DONE) return fail(rc);
        if (skipped > 0) logWarn("store: %s: skipped %d unreadable rows", path.c_str(), skipped);
        return out;
    }

    // Takes the rows read from the file. With `keepMemory`, values set in this session win over the
    // file's, except those that are only defaults given while the file could not be read.
    void adopt(ValueMap&& rows, bool keepMemory) {
        if (!keepMemory) {
            values = std::move(rows);
        } else if (fileUnread) {
            // A removeAll() of this session clears the file anyway: nothing of it to merge.
            if (!clearAll) {
                sessionValues = std::move(values);
                values = std::move(rows);
                sessionRestore.clear();
                for (const auto& [k, v] : sessionValues) {
                    if (!provisional.count(k) || !values.count(k)) sessionRestore.insert(k);
                }
                for (const std::string& k : dirty) {
                    if (!sessionValues.count(k) && values.count(k)) sessionRestore.insert(k);  // a removal
                }
                for (const std::string& k : provisional) {
                    if (values.count(k)) dirty.erase(k);
                }
                justRead = true;
            }
        } else {
            for (auto& [k, v] : rows) {
                if (clearAll) break;
                if (provisional.count(k)) {
                    values[k] = std::move(v);
                    dirty.erase(k);
                } else if (!values.count(k) && !dirty.count(k)) {
                    values[k] = std::move(v);
                }
            }
        }
        provisional.clear();
        fileUnread = false;
    }

    // False only when nothing is there; `unknown` (with `why`) when the folder cannot be looked into.
    static bool fileExists(const std::string& p, bool* unknown, std::string* why) {
        struct stat st {};
        *unknown = false;
        if (::stat(p.c_str(), &st) == 0) return true;
        if (errno == ENOENT || errno == ENOTDIR) return false;
        *unknown = true;
        *why = std::strerror(errno);
        return true;
    }

    // Opens the file and reads every row. Nothing is written to an existing file before it has been
    // read whole and found sound.
    OpenResult open(bool keepMemory, std::string* error) {
        close();
        bool unknown = false;
        if (!fileExists(path, &unknown, error)) return createFresh(keepMemory, error);
        if (unknown) return OpenResult::Unreadable;
        OpenResult head = checkHeader(error);
        if (head != OpenResult::Ok) return head;

        Examined seen = examineInPlace();
        bool writable = seen.result == OpenResult::Ok;
        if (seen.result == OpenResult::Unreadable) {
            // A full disk or read-only folder cannot give the log its index; a file without a log
            // can still be read as it lies.
            Examined again = examineAsItLies();
            if (again.result != OpenResult::Unreadable) seen = std::move(again);
        }
        *error = seen.error;
        if (seen.result != OpenResult::Ok) return seen.result;
        adopt(std::move(seen.rows), keepMemory);
        if (writable) {
            int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK) {
                configure(db);
                writable = sqlite3_db_readonly(db, "main") == 0 && setUpForWriting(error);
            } else {
                *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
                writable = false;
            }
        }
        if (!writable) {
            close();
            if (error->empty()) *error = "read-only";
            return OpenResult::ReadOnly;
        }
        return OpenResult::Ok;
    }

    // Reads the file through a connection of its own that writes nothing: exclusive locking keeps
    // the log index in memory (the -shm file is not touched) and closing does not checkpoint the
    // log into the file. While another connection has the file open (the save tool), its index is
    // live anyway and is shared as usual.
    Examined examineInPlace() const {
        Examined out = examineWithLocking(true);
        if ((out.code & 0xff) == SQLITE_BUSY) out = examineWithLocking(false);
        return out;
    }

    Examined examineWithLocking(bool exclusive) const {
        Examined out;
        out.result = OpenResult::Unreadable;
        sqlite3* handle = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            out.error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        } else if (sqlite3_db_readonly(handle, "main") != 0) {
            out.error = "read-only";
        } else {
            configure(handle);
            if (exclusive) sqlite3_busy_timeout(handle, 0);
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            if (!exclusive || sqlite3_exec(handle, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr,
                                           nullptr) == SQLITE_OK) {
                out = examine(handle);
            } else {
                out.error = sqlite3_errmsg(handle);
            }
        }
        sqlite3_close_v2(handle);
        return out;
    }

    // A non-empty file that does not start with SQLite's header is not looked at any further.
    OpenResult checkHeader(std::string* error) const {
        static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *error = std::strerror(errno);
            return OpenResult::Unreadable;
        }
        char head[16];
        ssize_t n = ::read(fd, head, sizeof head);
        int readErrno = errno;
        ::close(fd);
        if (n < 0) {
            *error = std::strerror(readErrno);
            return OpenResult::Unreadable;
        }
        if (n == 0) return OpenResult::Ok;  // an empty file is a new database
        if (n < static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0) {
            *error = "not a database";
            return OpenResult::Damaged;
        }
        return OpenResult::Ok;
    }

    // Reads the main file alone, without locks or log index (SQLite's immutable mode). Only when no
    // write-ahead log lies beside it: otherwise the committed changes in the log would be missed.
    Examined examineAsItLies() {
        Examined out;
        out.result = OpenResult::Unreadable;
        struct stat st {};
        if (::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0) {
            out.error = "write-ahead log cannot be read";
            return out;
        }
        std::string uri = "file:" + uriEscaped(path) + "?immutable=1";
        sqlite3* handle = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            out.error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
            sqlite3_close_v2(handle);
            return out;
        }
        configure(handle);
        out = examine(handle);
        sqlite3_close_v2(handle);
        return out;
    }

    static std::string uriEscaped(const std::string& p) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : p) {
            if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        return out;
    }

    // The save is data, not code: whatever SQL a file brings along is never trusted or run.
    void configure(sqlite3* handle) const {
        sqlite3_extended_result_codes(handle, 1);
        sqlite3_busy_timeout(handle, busyTimeoutMs);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    }

    OpenResult createFresh(bool keepMemory, std::string* error) {
        // A log without its database belongs to nothing we can read; replayed into the new file it
        // could bring back anything. It goes aside like damage.
        struct stat st {};
        if (::stat((path + "-wal").c_str(), &st) == 0) {
            std::string movedTo = moveAside(false);
            logWarn("store: %s-wal lay without its database; moved aside to %s", path.c_str(),
                    movedTo.empty() ? "(could not be moved)" : movedTo.c_str());
        }
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            close();
            return OpenResult::Missing;
        }
        configure(db);
        adopt({}, keepMemory);
        if (!setUpForWriting(error)) {
            close();
            return OpenResult::Missing;
        }
        return OpenResult::Ok;
    }

    bool setUpForWriting(std::string* error) {
        auto exec = [&](const char* sql) {
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
            *error = sqlite3_errmsg(db);
            return false;
        };
        // The table first, in a transaction of its own: a file never holds a schema without it, so
        // a database without our table is always another program's.
        if (!exec((std::string("CREATE TABLE IF NOT EXISTS") + (kTableSql + std::strlen("CREATE TABLE")))
                      .c_str())) {
            return false;
        }
        Statement journal;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &journal.stmt, nullptr);
        if (rc != SQLITE_OK || sqlite3_step(journal.stmt) != SQLITE_ROW) {
            *error = sqlite3_errmsg(db);
            return false;
        }
        const char* mode = reinterpret_cast<const char*>(sqlite3_column_text(journal.stmt, 0));
        if (mode == nullptr || std::strcmp(mode, "wal") != 0) {
            logWarn("store: %s cannot use WAL (journal mode %s)", path.c_str(), mode ? mode : "?");
        }
        // NORMAL in WAL mode: a killed process never loses a commit; a power cut may lose the last
        // few, never the file.
        if (!exec("PRAGMA synchronous=NORMAL")) return false;
        // A small log: one that grows to the size of the disk stops every later write.
        if (!exec(("PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit)).c_str())) return false;
        sqlite3_wal_autocheckpoint(db, kCheckpointPages);
        Statement version;
        rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version.stmt, nullptr);
        if (rc != SQLITE_OK || sqlite3_step(version.stmt) != SQLITE_ROW) {
            *error = sqlite3_errmsg(db);
            return false;
        }
        if (sqlite3_column_int(version.stmt, 0) == 0 &&
            !exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str())) {
            return false;
        }
        return prepareStatements(error);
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
                if (type == StoreType::Float) {
                    // A double beyond float's range saturates to infinity rather than convert out of range.
                    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
                        float inf = std::numeric_limits<float>::infinity();
                        return StoredValue(d > 0 ? inf : -inf);
                    }
                    return StoredValue(static_cast<float>(d));
                }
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

    bool prepareStatements(std::string* error) {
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
            {&pageCount, "PRAGMA page_count"},
        };
        for (const auto& s : all) {
            int rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (rc != SQLITE_OK) {
                *error = sqlite3_errmsg(db);
                return false;
            }
        }
        return true;
    }

    // Opens the file; a damaged one is moved aside (one log line) and a fresh one started. Returns
    // the result of the open that counts.
    OpenResult openOrRecover(bool keepMemory, std::string* errorOut = nullptr) {
        std::string error;
        bool walBefore = ::access((path + "-wal").c_str(), F_OK) == 0;
        bool shmBefore = ::access((path + "-shm").c_str(), F_OK) == 0;
        OpenResult r = open(keepMemory, &error);
        if (r == OpenResult::Damaged) {
            // Reading a log-mode file creates an empty log and its index: they are not part of it.
            if (!walBefore) ::unlink((path + "-wal").c_str());
            if (!shmBefore) ::unlink((path + "-shm").c_str());
            std::string movedTo = moveAside(true);
            if (movedTo.empty()) {
                logError(
                    "store: %s is damaged (%s) and could not be moved aside; starting from defaults, "
                    "the file is left untouched",
                    path.c_str(), error.c_str());
                if (errorOut) *errorOut = "damaged file cannot be moved aside";
                return r;
            }
            logError("store: %s is damaged (%s); moved aside to %s, starting from defaults", path.c_str(),
                     error.c_str(), movedTo.c_str());
            // What was read before came from defaults; none of it is a default for the file.
            provisional.clear();
            fileUnread = false;
            std::string reopenError;
            r = open(keepMemory, &reopenError);
            if (r != OpenResult::Ok) {
                logError("store: cannot create %s (%s); values are kept in memory only", path.c_str(),
                         reopenError.c_str());
            }
            if (errorOut) *errorOut = reopenError;
            return r;
        }
        if (errorOut) *errorOut = error;
        return r;
    }

    void logOpenFailure(OpenResult r, const std::string& error) const {
        switch (r) {
            case OpenResult::ReadOnly:
                logWarn(
                    "store: %s cannot be written (%s); progress was read, changes are kept in memory "
                    "until it can",
                    path.c_str(), error.c_str());
                break;
            case OpenResult::Unreadable:
                logError(
                    "store: %s exists but cannot be read (%s); running on defaults, the file is left "
                    "untouched until it can be read",
                    path.c_str(), error.c_str());
                break;
            case OpenResult::Missing:
                logError("store: cannot open %s (%s); values are kept in memory only", path.c_str(),
                         error.c_str());
                break;
            default:
                break;
        }
    }

    // Moves the damaged file and its log and index aside under one name, byte for byte (a hard link
    // plus unlink never replaces an earlier moved-aside file). Returns the new name of the main file,
    // or "" when it could not be moved.
    std::string moveAside(bool withMain) {
        std::string base = path + ".corrupt-" + std::to_string(Clock::now());
        for (int n = 0; n < 1000; ++n) {
            std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
            struct stat st {};
            if (::lstat((candidate + "-wal").c_str(), &st) == 0 ||
                ::lstat((candidate + "-shm").c_str(), &st) == 0) {
                continue;
            }
            bool exists = false;
            if (withMain) {
                if (!renameNoReplace(path, candidate, &exists)) {
                    if (exists) continue;
                    return "";
                }
            } else if (::lstat(candidate.c_str(), &st) == 0) {
                continue;
            }
            for (const char* suffix : {"-wal", "-shm"}) {
                std::string from = path + suffix;
                if (::access(from.c_str(), F_OK) != 0) continue;
                if (!renameNoReplace(from, candidate + suffix, &exists)) {
                    logError("store: could not move %s aside", from.c_str());
                }
            }
            return withMain ? candidate : candidate + "-wal";
        }
        return "";
    }

    bool step(sqlite3_stmt* stmt, std::string* error) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        lastRc = rc;
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        *error = sqlite3_errmsg(db);
        return false;
    }

    // A bound value SQLite refuses must fail the key, not go out as NULL.
    bool bound(int rc, sqlite3_stmt* stmt, std::string* error) {
        if (rc == SQLITE_OK) return true;
        lastRc = rc;
        *error = sqlite3_errstr(rc);
        sqlite3_clear_bindings(stmt);
        return false;
    }

    // Failures of one key's value (too long, say): the other keys of the flush still go out.
    static bool failsAlone(int rc) {
        int primary = rc & 0xff;
        return primary == SQLITE_TOOBIG || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH ||
               primary == SQLITE_RANGE;
    }

    // After a write that made the save larger: its new pages go into the file, without waiting for a
    // reader (the save tool) to let go; done again later if it could not copy everything now.
    void checkpointIfGrown() {
        if (sqlite3_step(pageCount) != SQLITE_ROW) {
            sqlite3_reset(pageCount);
            return;
        }
        sqlite3_int64 pages = sqlite3_column_int64(pageCount, 0);
        sqlite3_reset(pageCount);
        if (pages <= pagesInFile) return;
        int logFrames = 0, copied = 0;
        int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
        if (rc == SQLITE_OK && logFrames == copied) pagesInFile = pages;
    }

    bool checkpointLog() {
        if (db == nullptr) return false;
        return sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
               SQLITE_OK;
    }

    bool writeKey(const std::string& key, std::string* error) {
        auto it = values.find(key);
        if (it == values.end()) {
            if (!bound(sqlite3_bind_text(erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC),
                       erase, error)) {
                return false;
            }
            bool ok = step(erase, error);
            sqlite3_clear_bindings(erase);
            return ok;
        }
        const StoredValue& v = it->second;
        int rc = sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(upsert, 2, storeTypeName(typeOfValue(v)), -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) {
            rc = std::visit(
                [&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
                        return sqlite3_bind_int(upsert, 3, static_cast<int>(x));
                    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                        return sqlite3_bind_double(upsert, 3, static_cast<double>(x));
                    } else if constexpr (std::is_same_v<T, std::string>) {
                        return sqlite3_bind_text64(upsert, 3, x.data(), x.size(), SQLITE_STATIC, SQLITE_UTF8);
                    } else {
                        // A null pointer would store NULL; an empty blob must stay a blob.
                        static const uint8_t kNone = 0;
                        return sqlite3_bind_blob64(upsert, 3, x.empty() ? &kNone : x.data(), x.size(),
                                                   SQLITE_STATIC);
                    }
                },
                v);
        }
        if (!bound(rc, upsert, error)) return false;
        bool ok = step(upsert, error);
        sqlite3_clear_bindings(upsert);
        return ok;
    }

    // Writes every dirty key; true when the write went through. A key whose value SQLite refuses
    // on its own is left out, with why, in `refused`; the others are written all the same.
    bool writeDirty(std::string* error, std::vector<std::pair<std::string, std::string>>* refused) {
        refused->clear();
        failRc = SQLITE_OK;
        // One change needs no explicit transaction: the statement is its own.
        if (!clearAll && dirty.size() == 1) {
            const std::string& key = *dirty.begin();
            if (writeKey(key, error)) return true;
            failRc = lastRc;
            if (!failsAlone(failRc)) return false;
            refused->emplace_back(key, *error);
            return true;
        }
        if (!step(begin, error)) {
            failRc = lastRc;
            return false;
        }
        bool ok = !clearAll || step(eraseAll, error);
        for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
            ok = writeKey(*it, error);
            if (!ok && failsAlone(lastRc) && !sqlite3_get_autocommit(db)) {
                refused->emplace_back(*it, *error);
                ok = true;
            }
        }
        if (ok) ok = step(commit, error);
        if (!ok) {
            failRc = lastRc;
            if (!sqlite3_get_autocommit(db)) {
                std::string ignored;
                step(rollback, &ignored);
            }
        }
        return ok;
    }

    template <class T>
    const T* find(std::string_view key) const {
        return find<T>(values, key);
    }
    template <class T>
    const T* find(const ValueMap& in, std::string_view key) const {
        auto it = in.find(key);
        if (it == in.end()) return nullptr;
        if (const T* v = std::get_if<T>(&it->second)) return v;
        constexpr StoreType wanted = typeTag<T>();
        const std::string& name = it->first;
        logOnce("store-type:" + name + ":" + storeTypeName(wanted),
                "store: " + name + " holds " + storeTypeName(typeOfValue(it->second)) + ", read as " +
                    storeTypeName(wanted) + "; using the default");
        return nullptr;
    }

    // Tells the owners that an unread file has just been read (see `fileReadListeners`).
    void tellFileRead() {
        if (!justRead) return;
        justRead = false;
        merging = true;
        mergedKeys.clear();
        auto listeners = fileReadListeners;
        for (auto& [owner, listener] : listeners)
            listener();
        merging = false;
        for (const std::string& k : sessionRestore) {
            if (mergedKeys.count(k)) continue;
            if (auto it = sessionValues.find(k); it != sessionValues.end()) {
                values[k] = std::move(it->second);
            } else {
                values.erase(k);
            }
            markDirty(k);
        }
        sessionValues.clear();
        sessionRestore.clear();
        mergedKeys.clear();
    }

    template <class T>
    void set(std::string_view key, T value) {
        if (merging) mergedKeys.emplace(key);
        auto it = values.find(key);
        if (it == values.end()) {
            if (fileUnread) provisional.emplace(key);
            values.emplace(std::string(key), StoredValue(std::move(value)));
        } else {
            StoredValue next(std::move(value));
            if (!(it->second == next))
                if (auto p = provisional.find(key); p != provisional.end()) provisional.erase(p);
            it->second = std::move(next);
        }
        markDirty(key);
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
    std::string error;
    Impl::OpenResult r = impl_->openOrRecover(false, &error);
    if (r == Impl::OpenResult::Unreadable) impl_->fileUnread = true;
    impl_->logOpenFailure(r, error);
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

bool Store::getBool(std::string_view key, bool defaultValue) const {
    const bool* v = impl_->find<bool>(key);
    return v ? *v : defaultValue;
}
int Store::getInt(std::string_view key, int defaultValue) const {
    const int* v = impl_->find<int>(key);
    return v ? *v : defaultValue;
}
float Store::getFloat(std::string_view key, float defaultValue) const {
    const float* v = impl_->find<float>(key);
    return v ? *v : defaultValue;
}
double Store::getDouble(std::string_view key, double defaultValue) const {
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

int Store::sessionInt(std::string_view key, int defaultValue) const {
    const int* v = impl_->find<int>(impl_->sessionValues, key);
    return v ? *v : defaultValue;
}
double Store::sessionDouble(std::string_view key, double defaultValue) const {
    const double* v = impl_->find<double>(impl_->sessionValues, key);
    return v ? *v : defaultValue;
}
std::string Store::sessionString(const std::string& key, const std::string& defaultValue) const {
    const std::string* v = impl_->find<std::string>(impl_->sessionValues, key);
    return v ? *v : defaultValue;
}

void Store::setBool(std::string_view key, bool value) {
    impl_->set(key, value);
}
void Store::setInt(std::string_view key, int value) {
    impl_->set(key, value);
}
void Store::setFloat(std::string_view key, float value) {
    impl_->set(key, value);
}
void Store::setDouble(std::string_view key, double value) {
    impl_->set(key, value);
}
void Store::setString(const std::string& key, const std::string& value) {
    impl_->set(key, value);
}
void Store::setData(const std::string& key, const Bytes& value) {
    impl_->set(key, value);
}

bool Store::has(std::string_view key) const {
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
    if (impl_->merging) impl_->mergedKeys.insert(key);
    impl_->values.erase(key);
    impl_->provisional.erase(key);
    impl_->dirty.insert(key);
}

void Store::removeAll() {
    impl_->values.clear();
    impl_->dirty.clear();
    impl_->provisional.clear();
    impl_->clearAll = true;
}

bool Store::flush() {
    Impl& s = *impl_;
    // From inside a merge: the flush under way writes the merged values right after.
    if (s.merging) return false;
    if (!s.clearAll && s.dirty.empty()) return true;
    std::string error;
    bool ok = false;
    if (s.db == nullptr) {
        // The file could not be opened or written before (read-only, full, locked, missing folder):
        // try again now. A file never read is read first, and its values win over mere defaults.
        Impl::OpenResult r = s.openOrRecover(true, &error);
        if (r != Impl::OpenResult::Ok && error.empty()) error = "file cannot be opened";
        s.tellFileRead();
    }
    std::vector<std::pair<std::string, std::string>> refused;
    if (s.db != nullptr) {
        ok = s.writeDirty(&error, &refused);
        // A full disk: the log's room goes back to the disk, then the write is tried again.
        if (!ok && (s.failRc & 0xff) == SQLITE_FULL && s.checkpointLog()) ok = s.writeDirty(&error, &refused);
    }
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
    s.clearDirty();
    s.clearAll = false;
    s.checkpointIfGrown();
    for (const auto& [key, why] : refused) {
        s.dirty.insert(key);
        logOnce("store-refused:" + s.path + ":" + key + ":" + why,
                "store: " + key + " cannot be written to " + s.path + " (" + why +
                    "); it stays in memory, the other changes were saved");
    }
    return refused.empty();
}

bool Store::checkpoint() {
    return impl_->checkpointLog();
}

bool Store::isFileUnread() const {
    return impl_->fileUnread;
}

void Store::setFileReadListener(const std::string& owner, std::function<void()> listener) {
    if (listener) {
        impl_->fileReadListeners[owner] = std::move(listener);
    } else {
        impl_->fileReadListeners.erase(owner);
    }
}

}  // namespace engine
