#pragma once
// The save store's insides, shared by its three files: Store.cpp (the values and the public calls),
// StoreOpen.cpp (examining a file, accepting or moving it aside, setting it up) and StoreWrite.cpp
// (writing keys, moving the log into the file, a full disk). Only those files include it.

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
#include "engine/store/Store.h"
#include "engine/time/Clock.h"

namespace engine {
namespace store_detail {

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
inline std::string storedKeyBytes(sqlite3_stmt* stmt, int col, int encoding) {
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

inline StoreType typeOfValue(const StoredValue& v) {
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

inline std::optional<StoreType> typeFromName(const char* name) {
    if (name == nullptr) return std::nullopt;
    for (StoreType t : {StoreType::Bool, StoreType::Int, StoreType::Float, StoreType::Double,
                        StoreType::String, StoreType::Bytes}) {
        if (std::strcmp(name, storeTypeName(t)) == 0) return t;
    }
    return std::nullopt;
}

inline bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Renames `from` to `to` only when `to` does not exist. A hard link cannot replace an existing
// file, so an earlier moved-aside save is never overwritten even if two runs race.
inline bool renameNoReplace(const std::string& from, const std::string& to, bool* targetExists) {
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

}  // namespace store_detail
using namespace store_detail;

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

    void markDirty(std::string_view key);
    void clearDirty();

    ~Impl() { close(); }

    void close();

    struct Examined {
        OpenResult result = OpenResult::Ok;
        std::string error;
        bool hasTable = false;
        int code = SQLITE_OK;
        ValueMap rows;
    };

    // Reads the whole file without writing anything: checks it, checks that it is our table and reads
    // every row. Any finding of damage sets Damaged; any other failure sets Unreadable.
    Examined examine(sqlite3* handle) const;

    // Takes the rows read from the file. With `keepMemory`, values set in this session win over the
    // file's, except those that are only defaults given while the file could not be read.
    void adopt(ValueMap&& rows, bool keepMemory);

    // False only when nothing is there; `unknown` (with `why`) when the folder cannot be looked into.
    static bool fileExists(const std::string& p, bool* unknown, std::string* why);

    // Opens the file and reads every row. Nothing is written to an existing file before it has been
    // read whole and found sound.
    OpenResult open(bool keepMemory, std::string* error);

    // Reads the file through a connection of its own that writes nothing: exclusive locking keeps
    // the log index in memory (the -shm file is not touched) and closing does not checkpoint the
    // log into the file. While another connection has the file open (the save tool), its index is
    // live anyway and is shared as usual.
    Examined examineInPlace() const;

    Examined examineWithLocking(bool exclusive) const;

    // A non-empty file that does not start with SQLite's header is not looked at any further.
    OpenResult checkHeader(std::string* error) const;

    // Reads the main file alone, without locks or log index (SQLite's immutable mode). Only when no
    // write-ahead log lies beside it: otherwise the committed changes in the log would be missed.
    Examined examineAsItLies();

    static std::string uriEscaped(const std::string& p);

    // The save is data, not code: whatever SQL a file brings along is never trusted or run.
    void configure(sqlite3* handle) const;

    OpenResult createFresh(bool keepMemory, std::string* error);

    bool setUpForWriting(std::string* error);

    // Reads column `col` as `type`; nullopt when the stored value does not fit the type.
    static std::optional<StoredValue> decode(sqlite3_stmt* stmt, int col, StoreType type);

    bool prepareStatements(std::string* error);

    // Opens the file; a damaged one is moved aside (one log line) and a fresh one started. Returns
    // the result of the open that counts.
    OpenResult openOrRecover(bool keepMemory, std::string* errorOut = nullptr);

    void logOpenFailure(OpenResult r, const std::string& error) const;

    // Moves the damaged file and its log and index aside under one name, byte for byte (a hard link
    // plus unlink never replaces an earlier moved-aside file). Returns the new name of the main file,
    // or "" when it could not be moved.
    std::string moveAside(bool withMain);

    bool step(sqlite3_stmt* stmt, std::string* error);

    // A bound value SQLite refuses must fail the key, not go out as NULL.
    bool bound(int rc, sqlite3_stmt* stmt, std::string* error);

    // Failures of one key's value (too long, say): the other keys of the flush still go out.
    static bool failsAlone(int rc);

    // After a write that made the save larger: its new pages go into the file, without waiting for a
    // reader (the save tool) to let go; done again later if it could not copy everything now.
    void checkpointIfGrown();

    bool checkpointLog();

    bool writeKey(const std::string& key, std::string* error);

    // Writes every dirty key; true when the write went through. A key whose value SQLite refuses
    // on its own is left out, with why, in `refused`; the others are written all the same.
    bool writeDirty(std::string* error, std::vector<std::pair<std::string, std::string>>* refused);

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
    void tellFileRead();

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

}  // namespace engine
