// Opening the save: a file is examined without writing, accepted as ours or moved aside, and set
// up for writing; a new one is made where there is none.
#include "engine/store/Store.h"
#include "engine/store/StoreImpl.h"

namespace engine {

// Runs on a handle that the caller opened and configured, and changes nothing in the store itself.
// Each check returns at the first trouble, and a result nobody has set stands for success. Callers
// use the rows only when the result is Ok, since an early return may carry a half-filled map.
Store::Impl::Examined Store::Impl::examine(sqlite3* handle) const {
    Examined out;
    auto fail = [&](int code) {
        out.code = code;
        out.error = sqlite3_errmsg(handle);
        // The same failing call can mean two things: a corruption code sends the file down the
        // path that moves it aside, while any other code (busy, I/O, memory) leaves it where it
        // lies.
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
    // The argument 1 ends the check at its first problem, so one step is enough: the single row is
    // either "ok" or that problem.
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
    rc = sqlite3_prepare_v2(handle, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &schema.stmt,
                            nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    int entries = 0;
    std::string foreign;
    while ((rc = sqlite3_step(schema.stmt)) == SQLITE_ROW) {
        auto text = [&](int col) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(schema.stmt, col));
            return std::string(t ? t : "");
        };
        ++entries;
        // The SQL text is compared byte for byte, so even a change of spacing in kTableSql would
        // make every existing save count as another program's. An index, trigger or view is an
        // entry too and fails the same way.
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
        // A zero-byte file has 0 pages and returns as good with hasTable untouched. One page or
        // more without a schema means that something else wrote the file.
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
    // The encoding matters only for the order check below: SQLite compares keys as the bytes the
    // file holds, while the text read here is converted to UTF-8.
    if (encodingName != nullptr && std::strcmp(encodingName, "UTF-16le") == 0) encoding = SQLITE_UTF16LE;
    if (encodingName != nullptr && std::strcmp(encodingName, "UTF-16be") == 0) encoding = SQLITE_UTF16BE;

    Statement select;
    rc =
        sqlite3_prepare_v2(handle, "SELECT key, type, value FROM kv ORDER BY key", -1, &select.stmt, nullptr);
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
        // Copied with its byte count, so a zero byte inside a key does not cut it short, and
        // copied now because a later read of this column in another encoding may free the pointer.
        std::string k(key, static_cast<size_t>(sqlite3_column_bytes(select.stmt, 0)));
        // The table is its own key index, so the scan comes in key order (as SQLite compares
        // the file's encoding); anything else is a damaged tree that checks could miss.
        std::string stored = storedKeyBytes(select.stmt, 0, encoding);
        // Strictly less, so a repeated key fails as well: a, b, b stops at the second b. In
        // UTF-16le, U+0100 is 00 01 and "A" is 41 00, so U+0100 rightly comes first, though in
        // UTF-8 it would come second. Comparing k instead would condemn such a file.
        if (!first && !(previous < stored)) return damaged("rows out of key order at " + k);
        first = false;
        previous = std::move(stored);
        auto type = typeFromName(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1)));
        std::optional<StoredValue> value;
        // An unknown type name leaves value empty, just as a failed decode does, and both count as
        // one skipped row. Its key has already taken part in the order check.
        if (type) value = decode(select.stmt, 2, *type);
        if (!value) {
            ++skipped;
            continue;
        }
        out.rows[std::move(k)] = std::move(*value);
    }
    if (rc != SQLITE_DONE) return fail(rc);
    // Skipped rows do not condemn the file; losing one value is better than losing the save.
    if (skipped > 0) logWarn("store: %s: skipped %d unreadable rows", path.c_str(), skipped);
    return out;
}

// Merges the file's rows with what memory holds. Without keepMemory the rows simply replace it. If
// the session has run without reading the file, the two sides are kept apart for a later merge. If
// the file was read before, memory wins, and the file only fills gaps and replaces provisional
// values.
void Store::Impl::adopt(ValueMap&& rows, bool keepMemory) {
    if (!keepMemory) {
        values = std::move(rows);
    } else if (fileUnread) {
        // A removeAll() of this session clears the file anyway: nothing of it to merge.
        if (!clearAll) {
            // The order matters: the session's map has to move out before the rows take its place,
            // and both loops below compare the two. With a=0 provisional, b=5 set by the session
            // and a=7, b=2 in the file, values becomes a=7, b=2 and sessionRestore holds only b.
            sessionValues = std::move(values);
            values = std::move(rows);
            sessionRestore.clear();
            for (const auto& [k, v] : sessionValues) {
                // A provisional key gives way only where the file has a row for it; otherwise the
                // session's value is the only one there is.
                if (!provisional.count(k) || !values.count(k)) sessionRestore.insert(k);
            }
            for (const std::string& k : dirty) {
                // A dirty key without a session value was removed during the session. It needs
                // noting only if the file still has the row.
                if (!sessionValues.count(k) && values.count(k)) sessionRestore.insert(k);  // a removal
            }
            for (const std::string& k : provisional) {
                // The file's value now stands for this key, so writing it back would be pointless.
                if (values.count(k)) dirty.erase(k);
            }
            justRead = true;
        }
    } else {
        for (auto& [k, v] : rows) {
            // A pending removeAll() covers every row of the file, so none may come back into
            // memory.
            if (clearAll) break;
            if (provisional.count(k)) {
                values[k] = std::move(v);
                dirty.erase(k);
            } else if (!values.count(k) && !dirty.count(k)) {
                // A key that is dirty but absent from values is a removal not yet written; taking
                // the file's row would undo it.
                values[k] = std::move(v);
            }
        }
    }
    // Cleared last, because the branches above still ask which keys are provisional.
    provisional.clear();
    fileUnread = false;
}

// Answers false only when the path is surely absent. Any other failure, such as a folder that may
// not be searched, returns true with unknown set, so that open() reports Unreadable instead of
// creating a file where a save may lie.
bool Store::Impl::fileExists(const std::string& p, bool* unknown, std::string* why) {
    struct stat st {};
    *unknown = false;
    if (::stat(p.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    *unknown = true;
    *why = std::strerror(errno);
    return true;
}

// Goes from the least intrusive step to the most: existence, header, examination through a
// short-lived handle, and only then the lasting handle in db. Memory is touched only after the
// file has been accepted, so a Damaged or Unreadable result leaves values as they were.
Store::Impl::OpenResult Store::Impl::open(bool keepMemory, std::string* error) {
    close();
    bool unknown = false;
    if (!fileExists(path, &unknown, error)) return createFresh(keepMemory, error);
    if (unknown) return OpenResult::Unreadable;
    OpenResult head = checkHeader(error);
    if (head != OpenResult::Ok) return head;

    Examined seen = examineInPlace();
    // Taken before the fallback below: a file that could only be read as it lies gives its rows
    // but ends as ReadOnly.
    bool writable = seen.result == OpenResult::Ok;
    if (seen.result == OpenResult::Unreadable) {
        // A full disk or read-only folder cannot give the log its index; a file without a log
        // can still be read as it lies.
        Examined again = examineAsItLies();
        // If the second attempt is Unreadable too, the first error is kept and reported.
        if (again.result != OpenResult::Unreadable) seen = std::move(again);
    }
    *error = seen.error;
    if (seen.result != OpenResult::Ok) return seen.result;
    adopt(std::move(seen.rows), keepMemory);
    if (writable) {
        // No create flag: should the file vanish after the examination, this fails rather than
        // leaving an empty database in its place.
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            configure(db);
            // SQLite may grant a read-write request as read-only without an error, so the handle
            // has to be asked.
            writable = sqlite3_db_readonly(db, "main") == 0 && setUpForWriting(error);
        } else {
            *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            writable = false;
        }
    }
    if (!writable) {
        // Drops the handle and whatever statements were prepared; the rows already adopted stay in
        // memory. A handle that turned out read-only set no message, hence the default text below.
        close();
        if (error->empty()) *error = "read-only";
        return OpenResult::ReadOnly;
    }
    return OpenResult::Ok;
}

// Exclusive locking comes first because SQLite can then read a log without its shared-memory
// index. If another connection holds the file, the second attempt shares it and waits. The mask
// reduces extended codes: SQLITE_BUSY_RECOVERY is 261, and 261 & 0xff is 5, SQLITE_BUSY.
Store::Impl::Examined Store::Impl::examineInPlace() const {
    Examined out = examineWithLocking(true);
    if ((out.code & 0xff) == SQLITE_BUSY) out = examineWithLocking(false);
    return out;
}

Store::Impl::Examined Store::Impl::examineWithLocking(bool exclusive) const {
    Examined out;
    // Set beforehand so that leaving before examine() does not look like success; examine()
    // replaces the whole struct.
    out.result = OpenResult::Unreadable;
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        out.error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    } else if (sqlite3_db_readonly(handle, "main") != 0) {
        out.error = "read-only";
    } else {
        configure(handle);
        // After configure(), which sets the normal timeout. With 0 a busy file fails at once, and
        // the waiting is left to the shared attempt.
        if (exclusive) sqlite3_busy_timeout(handle, 0);
        // Closing the last connection normally copies the log into the database and deletes it.
        // That would alter a file not yet accepted as ours.
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (!exclusive ||
            sqlite3_exec(handle, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            out = examine(handle);
        } else {
            out.error = sqlite3_errmsg(handle);
        }
    }
    // The error text was copied into out before this, since the handle's message dies with it. A
    // null handle is allowed here.
    sqlite3_close_v2(handle);
    return out;
}

// Looks at the first 16 bytes with plain file calls, so a file that is no database is turned down
// before SQLite can create a log or an index beside it.
Store::Impl::OpenResult Store::Impl::checkHeader(std::string* error) const {
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return OpenResult::Unreadable;
    }
    char head[16];
    ssize_t n = ::read(fd, head, sizeof head);
    // Saved at once, because close() may overwrite errno.
    int readErrno = errno;
    ::close(fd);
    if (n < 0) {
        *error = std::strerror(readErrno);
        return OpenResult::Unreadable;
    }
    if (n == 0) return OpenResult::Ok;  // an empty file is a new database
    // A file of 1 to 15 bytes is too short for the header and counts as damaged; only 0 bytes
    // passes as new.
    if (n < static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0) {
        *error = "not a database";
        return OpenResult::Damaged;
    }
    return OpenResult::Ok;
}

Store::Impl::Examined Store::Impl::examineAsItLies() {
    Examined out;
    out.result = OpenResult::Unreadable;
    struct stat st {};
    // An immutable open ignores the log. Commits that exist only there would be missing without
    // any sign, so a log with content rules this way out; an empty one holds nothing to miss.
    if (::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0) {
        out.error = "write-ahead log cannot be read";
        return out;
    }
    // With immutable=1 SQLite takes no locks and makes no side files, which is what lets it work
    // in a read-only folder.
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

// Keeps characters such as '?', '#' and '%' in a path from being read as URI syntax. The name "a
// b?" becomes "a%20b%3F": '?' is 0x3F, giving digits 3 and 15. The slash stays, as it separates
// folders.
std::string Store::Impl::uriEscaped(const std::string& p) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up are valid for isalnum and give an index from 0 to 15
    // into kHex.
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

// These settings belong to the connection, not to the file, so each handle opened here gets them
// before its first statement. Triggers and views are off because the schema may be a stranger's
// until examine() has compared it.
void Store::Impl::configure(sqlite3* handle) const {
    // From here on, result codes carry detail in their upper bits; comparing one with a primary
    // code needs the & 0xff mask.
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

Store::Impl::OpenResult Store::Impl::createFresh(bool keepMemory, std::string* error) {
    // A log without its database belongs to nothing we can read; replayed into the new file it
    // could bring back anything. It goes aside like damage.
    struct stat st {};
    if (::stat((path + "-wal").c_str(), &st) == 0) {
        // Without the main file, which does not exist here; an index lying beside the log goes
        // along with it.
        std::string movedTo = moveAside(false);
        logWarn("store: %s-wal lay without its database; moved aside to %s", path.c_str(),
                movedTo.empty() ? "(could not be moved)" : movedTo.c_str());
    }
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        close();
        // Missing tells the caller that there is no file to work with and that values live in
        // memory only.
        return OpenResult::Missing;
    }
    configure(db);
    // An empty set of rows still goes through the merge. If the session ran unread with a=1 and
    // b=2, and no removeAll() is pending, values becomes empty and both keys land in
    // sessionRestore.
    adopt({}, keepMemory);
    if (!setUpForWriting(error)) {
        close();
        return OpenResult::Missing;
    }
    return OpenResult::Ok;
}

// Brings an accepted or new file to the state that writing needs, and may run again on a file
// already set up. IF NOT EXISTS is spliced in after the 12 characters of "CREATE TABLE"; SQLite
// leaves those words out of the stored schema, so examine() still finds kTableSql there.
bool Store::Impl::setUpForWriting(std::string* error) {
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
    // Like synchronous, this holds for the connection only and has to be set at each open.
    sqlite3_wal_autocheckpoint(db, kCheckpointPages);
    Statement version;
    rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version.stmt, nullptr);
    if (rc != SQLITE_OK || sqlite3_step(version.stmt) != SQLITE_ROW) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    // A database that was never stamped reports 0. A file with any other number keeps it.
    if (sqlite3_column_int(version.stmt, 0) == 0 &&
        !exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str())) {
        return false;
    }
    // Last, because the statements on kv cannot be prepared before the table exists.
    return prepareStatements(error);
}

// Returns nothing when the stored form does not fit the named type, and examine() then skips the
// row instead of guessing a value.
std::optional<StoredValue> Store::Impl::decode(sqlite3_stmt* stmt, int col, StoreType type) {
    // Asked before any text or blob read, because such a read may convert the value and leave its
    // type undefined.
    int storage = sqlite3_column_type(stmt, col);
    switch (type) {
        case StoreType::Bool:
            if (storage != SQLITE_INTEGER) return std::nullopt;
            return StoredValue(sqlite3_column_int64(stmt, col) != 0);
        case StoreType::Int: {
            if (storage != SQLITE_INTEGER) return std::nullopt;
            sqlite3_int64 v = sqlite3_column_int64(stmt, col);
            // The column holds 64 bits. With a 32-bit int, 3000000000 lies above 2147483647, so
            // the row is refused rather than wrapped to another number.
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
                // Whole numbers are accepted as well: a stored 3 reads as 3.0.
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
            // Text first, then the byte count: the count belongs to the UTF-8 form that this call
            // produces.
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            return StoredValue(
                std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
        }
        case StoreType::Bytes: {
            if (storage != SQLITE_BLOB) return std::nullopt;
            auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, col));
            int n = sqlite3_column_bytes(stmt, col);
            // SQLite returns a null pointer for an empty blob, which is a valid empty value here.
            return StoredValue(p ? Bytes(p, p + n) : Bytes());
        }
    }
    return std::nullopt;
}

// Fills the statement members from db. A failure midway leaves the earlier ones prepared; open()
// and createFresh() both call close() when this fails. BEGIN IMMEDIATE takes the write lock at the
// start, so a busy file shows up before any row is changed.
bool Store::Impl::prepareStatements(std::string* error) {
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

Store::Impl::OpenResult Store::Impl::openOrRecover(bool keepMemory, std::string* errorOut) {
    std::string error;
    // Noted before open(), which may create these files itself; afterwards nobody could tell the
    // save's own log from a new one.
    bool walBefore = ::access((path + "-wal").c_str(), F_OK) == 0;
    bool shmBefore = ::access((path + "-shm").c_str(), F_OK) == 0;
    OpenResult r = open(keepMemory, &error);
    if (r == OpenResult::Damaged) {
        // Reading a log-mode file creates an empty log and its index: they are not part of it.
        if (!walBefore) ::unlink((path + "-wal").c_str());
        if (!shmBefore) ::unlink((path + "-shm").c_str());
        // The log and index go along with the database, since a log may hold commits that the main
        // file lacks.
        std::string movedTo = moveAside(true);
        if (movedTo.empty()) {
            logError(
                "store: %s is damaged (%s) and could not be moved aside; starting from defaults, "
                "the file is left untouched",
                path.c_str(), error.c_str());
            if (errorOut) *errorOut = "damaged file cannot be moved aside";
            // Still Damaged, with the file in its place: creating a new one would mean overwriting
            // it.
            return r;
        }
        logError("store: %s is damaged (%s); moved aside to %s, starting from defaults", path.c_str(),
                 error.c_str(), movedTo.c_str());
        // What was read before came from defaults; none of it is a default for the file.
        provisional.clear();
        // With this off, adopt() takes its last branch in the second open, so kept values stay in
        // place instead of being split off for a merge.
        fileUnread = false;
        std::string reopenError;
        // The path is free now, so this normally ends in createFresh(), which also tries again to
        // move a log that stayed behind.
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

void Store::Impl::logOpenFailure(OpenResult r, const std::string& error) const {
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
        // Ok needs no message, and openOrRecover() has already logged Damaged.
        default:
            break;
    }
}

// Returns the new name, or an empty string if nothing was moved. The three files must share one
// base, because SQLite finds a log by the database's name plus "-wal". If "s.db.corrupt-17" is
// taken, "s.db.corrupt-17-1" is tried next, and its log becomes "s.db.corrupt-17-1-wal".
std::string Store::Impl::moveAside(bool withMain) {
    std::string base = path + ".corrupt-" + std::to_string(Clock::now());
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        struct stat st {};
        // Side names are checked first, or the moved database would be paired with a log from an
        // earlier move. lstat also counts a dangling link as taken.
        if (::lstat((candidate + "-wal").c_str(), &st) == 0 ||
            ::lstat((candidate + "-shm").c_str(), &st) == 0) {
            continue;
        }
        bool exists = false;
        if (withMain) {
            if (!renameNoReplace(path, candidate, &exists)) {
                // Only a taken name is worth another number; any other failure would repeat for
                // each candidate.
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

}  // namespace engine
