/*
 * Keeps an album of lists, whose entries hold one opened flag per background, and stores it as
 * MessagePack bytes under a single save key. Loading starts from a blank album and replaces it
 * only when the saved bytes decode completely; damaged bytes leave it blank. Shorter saved lists
 * are padded to their present size, so an older album still fits. Setting a flag changes memory
 * only, and the caller has to save the album afterwards to keep it.
 */
#include "Classes/model/MVLotAlbum.h"

#include <msgpack.hpp>

#include "Classes/model/MVMsgPackUtil.h"
#include "Classes/shell/MVSaveKeys.h"
#include "engine/base/Log.h"

namespace {

const char* kAlbumKey = MVSaveKey::kLotAlbum;
// A damaged header must not make the reader reserve room for billions of elements.
const msgpack::unpack_limit kAlbumLimits(0xffff, 0, 0, 0, 0, 8);

// Guards the index into the fixed array of lists, which has no range check of its own.
bool validList(int list) {
    return list >= 0 && list < MVLotAlbum::kListCount;
}

}  // namespace

MVLotAlbum::MVLotAlbum() {
    for (int list = 0; list < kListCount; ++list)
        lists[list].assign(static_cast<size_t>(kListSizes[list]), State());
}

MVLotAlbum MVLotAlbum::load() {
    MVLotAlbum album;
    const engine::Bytes data = engine::Store::getInstance().getData(kAlbumKey);
    // No saved data is the normal case for a new player and passes without a warning.
    if (!data.empty() && !album.fromData(data)) {
        engine::logWarn("MVLotAlbum: saved album is damaged; starting a new one");
    }
    return album;
}

void MVLotAlbum::save() const {
    auto& store = engine::Store::getInstance();
    store.setData(kAlbumKey, toData());
    store.flush();
}

engine::Bytes MVLotAlbum::toData() const {
    return MVMsgPackUtil::toData(*this);
}

bool MVLotAlbum::fromData(const engine::Bytes& data) {
    // The levels from outside in are list, entry, the array wrapped around an entry's fields, and
    // the flags, which are its first field.
    std::vector<std::vector<std::vector<std::vector<bool>>>> stored;
    try {
        msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(data.data()),
                                                        data.size(), nullptr, nullptr, kAlbumLimits);
        // Throws when the data has another shape, so wrong types end in the handler below just as
        // broken bytes do.
        handle.get().convert(stored);
    } catch (const std::exception& error) {
        engine::logWarn("MVLotAlbum: cannot read the album (%s)", error.what());
        return false;
    }
    // Filled separately and moved over at the end, so a failure leaves the current album as it
    // was. Lists the data doesn't have keep the blank entries from the constructor.
    MVLotAlbum read;
    for (size_t list = 0; list < stored.size() && list < kListCount; ++list) {
        std::vector<State> states;
        for (const auto& wrapped : stored[list]) {
            State state;
            if (!wrapped.empty()) state.flags = wrapped[0];
            // Every State keeps a flag per background, so a draw never writes outside it.
            if (state.flags.size() < kBackgroundCount) state.flags.resize(kBackgroundCount, false);
            states.push_back(std::move(state));
        }
        // Pads but never shortens: 7 saved entries in a list of 10 gain 3 blank ones, while 12
        // stay 12.
        if (states.size() < static_cast<size_t>(kListSizes[list]))
            states.resize(static_cast<size_t>(kListSizes[list]));
        read.lists[list] = std::move(states);
    }
    *this = std::move(read);
    return true;
}

// False means the position doesn't exist and nothing changed. Setting a flag that is already set
// returns true as well, so the result doesn't tell whether it was new.
bool MVLotAlbum::setFlag(int list, int entry, int background) {
    if (!validList(list) || entry < 0 || static_cast<size_t>(entry) >= lists[list].size()) return false;
    auto& flags = lists[list][static_cast<size_t>(entry)].flags;
    if (background < 0 || static_cast<size_t>(background) >= flags.size()) return false;
    flags[static_cast<size_t>(background)] = true;
    return true;
}

// An unknown position reads as not opened.
bool MVLotAlbum::getFlag(int list, int entry, int background) const {
    if (!validList(list) || entry < 0 || static_cast<size_t>(entry) >= lists[list].size()) return false;
    const auto& flags = lists[list][static_cast<size_t>(entry)].flags;
    if (background < 0 || static_cast<size_t>(background) >= flags.size()) return false;
    return flags[static_cast<size_t>(background)];
}

// Returns the opened flags and the possible total. The total uses the list's actual length, so
// entries kept beyond the standard size count too.
std::pair<int, int> MVLotAlbum::calcOpenCount(int list) const {
    if (!validList(list)) return {0, 0};
    int open = 0;
    for (const State& state : lists[list]) {
        for (bool flag : state.flags)
            open += flag ? 1 : 0;
    }
    return {open, static_cast<int>(lists[list].size()) * kBackgroundCount};
}
