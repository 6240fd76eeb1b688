/*
 * Answers reads from an in-memory map and turns every set or removal into a key in `dirty`, which
 * flush hands to writeDirty and empties once the write went through. When no database is open,
 * flush first tries to open it, and tellFileRead lets owners merge this session's values into the
 * file's before the write. Memory stays the authority throughout, so a failed write loses nothing
 * while the store lives. Destroying the store does not flush, so callers must do that first.
 */
#include "engine/store/Store.h"

#include "engine/store/StoreImpl.h"

namespace engine {

// typeFromName compares against these strings, so changing one makes the old name unreadable
// there.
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

void Store::Impl::markDirty(std::string_view key) {
    // A key already pending returns here, so repeated sets between two flushes cost only a lookup.
    if (dirty.find(key) != dirty.end()) return;
    if (spareDirty.empty()) {
        dirty.emplace(key);
        return;
    }
    KeySet::node_type node = std::move(spareDirty.back());
    spareDirty.pop_back();
    // The key may be rewritten only while the node is outside the set; inserting it then hashes
    // the new text.
    node.value().assign(key);
    dirty.insert(std::move(node));
}

void Store::Impl::clearDirty() {
    // Up to kSpareDirty nodes are kept in total: with 10 spare and 100 dirty, 54 move over and 46
    // are freed.
    while (!dirty.empty() && spareDirty.size() < kSpareDirty)
        spareDirty.push_back(dirty.extract(dirty.begin()));
    dirty.clear();
}

void Store::Impl::close() {
    pagesInFile = -1;
    for (sqlite3_stmt** s : {&upsert, &erase, &eraseAll, &begin, &commit, &rollback, &pageCount}) {
        // Statements go before the connection, since sqlite3_close_v2 keeps it alive until the
        // last one is finalized. Finalizing null does nothing, so close can run twice.
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
}

void Store::Impl::tellFileRead() {
    if (!justRead) return;
    justRead = false;
    merging = true;
    mergedKeys.clear();
    // Iterates over a copy, so a listener may add or remove listeners without breaking the loop;
    // such changes do not affect this round.
    auto listeners = fileReadListeners;
    for (auto& [owner, listener] : listeners)
        listener();
    merging = false;
    // Keys no listener set or removed fall back to the session: if the file holds 3 and the
    // session 5, 5 returns and is marked dirty. A key missing from `sessionValues` was removed in
    // the session, so it is erased again.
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

namespace {
std::unique_ptr<Store> g_instance;
}

Store& Store::getInstance() {
    if (!g_instance) g_instance = std::make_unique<Store>(dataDirectory() + "/save.db");
    return *g_instance;
}

void Store::destroyInstance() {
    // References obtained from getInstance dangle after this.
    g_instance.reset();
}

Store::Store(const std::string& path) : impl_(new Impl), path_(path) {
    impl_->path = path;
    std::string error;
    Impl::OpenResult r = impl_->openOrRecover(false, &error);
    // From now on a key first set while absent is recorded as provisional, so the file's value can
    // win later.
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

// A value is never converted: an int 3 read through getFloat logs once and gives the default, as
// if the key were absent. The other getters share this.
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

// Session values exist only until tellFileRead ends; afterwards these getters return the default.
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

// The argument's type becomes the stored type, replacing any earlier one. Even an equal value
// marks the key dirty, but only a different one ends its provisional state.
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
    // Counts as the owner's decision, so tellFileRead will not bring the session's value back.
    if (impl_->merging) impl_->mergedKeys.insert(key);
    impl_->values.erase(key);
    impl_->provisional.erase(key);
    // A dirty key with no value in memory stands for a pending removal, so it is recorded even if
    // the key was absent.
    impl_->dirty.insert(key);
}

void Store::removeAll() {
    impl_->values.clear();
    // Clearing everything covers the earlier pending changes; keys set afterwards become dirty
    // again beside `clearAll`.
    impl_->dirty.clear();
    impl_->provisional.clear();
    impl_->clearAll = true;
}

bool Store::flush() {
    Impl& s = *impl_;
    // From inside a merge: the flush under way writes the merged values right after.
    if (s.merging) return false;
    // With nothing pending this succeeds even when no file is open, and does not try to open one.
    if (!s.clearAll && s.dirty.empty()) return true;
    std::string error;
    bool ok = false;
    if (s.db == nullptr) {
        // The file could not be opened or written before (read-only, full, locked, missing folder):
        // try again now. A file never read is read first, and its values win over mere defaults.
        Impl::OpenResult r = s.openOrRecover(true, &error);
        if (r != Impl::OpenResult::Ok && error.empty()) error = "file cannot be opened";
        // Must run before writeDirty, so that the merged and restored keys go out in this same
        // flush.
        s.tellFileRead();
    }
    std::vector<std::pair<std::string, std::string>> refused;
    if (s.db != nullptr) {
        ok = s.writeDirty(&error, &refused);
        // A full disk: the log's room goes back to the disk, then the write is tried again.
        if (!ok && (s.failRc & 0xff) == SQLITE_FULL && s.checkpointLog()) ok = s.writeDirty(&error, &refused);
    }
    if (!ok) {
        // Only a changed message is logged. A pending removeAll counts as one change, so with 3
        // dirty keys the line says 4.
        if (error != s.lastFlushError) {
            logError("store: flush of %s failed (%s); %zu changes kept in memory", s.path.c_str(),
                     error.c_str(), s.dirty.size() + (s.clearAll ? 1 : 0));
        }
        s.lastFlushError = error;
        // `dirty` and `clearAll` are left as they were, so the next flush tries the same changes
        // again.
        return false;
    }
    if (!s.lastFlushError.empty()) logInfo("store: %s is writable again", s.path.c_str());
    s.lastFlushError.clear();
    s.clearDirty();
    s.clearAll = false;
    s.checkpointIfGrown();
    for (const auto& [key, why] : refused) {
        // Put back only after clearDirty, which would otherwise drop them. With 3 dirty keys and 1
        // refused, that one stays pending and flush returns false.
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
        // Replaces the owner's earlier listener. Listeners run in order of owner name, because the
        // map is sorted.
        impl_->fileReadListeners[owner] = std::move(listener);
    } else {
        impl_->fileReadListeners.erase(owner);
    }
}

}  // namespace engine
