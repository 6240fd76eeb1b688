// Writing the save: dirty keys in one transaction, the log moved into the file as it grows, and a
// full disk met by moving the log and trying again.
#include "engine/store/Store.h"
#include "engine/store/StoreImpl.h"

namespace engine {

// Resets the statement at once, whatever the outcome, so it can be used again and holds no lock.
// lastRc keeps the code of the step, which writeDirty() needs to judge the failure.
bool Store::Impl::step(sqlite3_stmt* stmt, std::string* error) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    lastRc = rc;
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    *error = sqlite3_errmsg(db);
    return false;
}

bool Store::Impl::bound(int rc, sqlite3_stmt* stmt, std::string* error) {
    if (rc == SQLITE_OK) return true;
    lastRc = rc;
    *error = sqlite3_errstr(rc);
    // Bindings point into the caller's strings, so none may outlive the call.
    sqlite3_clear_bindings(stmt);
    return false;
}

// Tells errors that concern one row from those that would stop every write, such as a full disk.
// SQLITE_CONSTRAINT_NOTNULL, 1299, masks to 19, SQLITE_CONSTRAINT.
bool Store::Impl::failsAlone(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_TOOBIG || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH ||
           primary == SQLITE_RANGE;
}

void Store::Impl::checkpointIfGrown() {
    if (sqlite3_step(pageCount) != SQLITE_ROW) {
        sqlite3_reset(pageCount);
        return;
    }
    sqlite3_int64 pages = sqlite3_column_int64(pageCount, 0);
    sqlite3_reset(pageCount);
    if (pages <= pagesInFile) return;
    int logFrames = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    // A passive checkpoint does not wait for readers and may copy 8 of 10 frames. The old count
    // then stays, so the next call tries again.
    if (rc == SQLITE_OK && logFrames == copied) pagesInFile = pages;
}

bool Store::Impl::checkpointLog() {
    if (db == nullptr) return false;
    return sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
}

// A key absent from values is a removal and becomes a DELETE, which also succeeds when there is no
// such row.
bool Store::Impl::writeKey(const std::string& key, std::string* error) {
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
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(upsert, 2, storeTypeName(typeOfValue(v)), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
        rc = std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
                    return sqlite3_bind_int(upsert, 3, static_cast<int>(x));
                } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                    return sqlite3_bind_double(upsert, 3, static_cast<double>(x));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    // The 64-bit length lets SQLite refuse an oversized value with SQLITE_TOOBIG,
                    // which failsAlone() recognises.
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

// True means the save went through apart from the keys in refused, so callers must look at both.
// On false, failRc holds the cause.
bool Store::Impl::writeDirty(std::string* error, std::vector<std::pair<std::string, std::string>>* refused) {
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
    // In the same transaction as the new rows, so a failure brings the old ones back.
    bool ok = !clearAll || step(eraseAll, error);
    for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
        ok = writeKey(*it, error);
        // Some errors make SQLite roll back by itself. Going on would then commit each remaining
        // key on its own, so a refusal is tolerated only while the transaction is open.
        if (!ok && failsAlone(lastRc) && !sqlite3_get_autocommit(db)) {
            refused->emplace_back(*it, *error);
            ok = true;
        }
    }
    if (ok) ok = step(commit, error);
    if (!ok) {
        // Saved first, because the rollback below overwrites lastRc.
        failRc = lastRc;
        if (!sqlite3_get_autocommit(db)) {
            std::string ignored;
            step(rollback, &ignored);
        }
    }
    return ok;
}

}  // namespace engine
