/*
 * Turns flag lists and the draw album into MessagePack bytes and reads flag lists back. The
 * writers emit array headers and booleans by hand, so each header's count must match the elements
 * that follow it. loadFlags and saveFlags put the store around this, and loadFlags writes a fresh
 * list back when it finds nothing usable.
 */
#include "Classes/model/MVMsgPackUtil.h"

#include <msgpack.hpp>

#include "Classes/model/MVLotAlbum.h"

#include "engine/base/Log.h"

namespace {

// A damaged header must not make the reader reserve room for billions of flags.
const msgpack::unpack_limit kFlagListLimits(1u << 20, 0, 0, 0, 0, 4);

}  // namespace

// Two flags, true and false, become the bytes 92 c3 c2; an empty list is just the header 90.
engine::Bytes MVMsgPackUtil::toData(const std::vector<bool>& flags) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(static_cast<uint32_t>(flags.size()));
    for (bool flag : flags)
        flag ? packer.pack_true() : packer.pack_false();
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    // Copies the bytes out, because the buffer frees its memory on return.
    return engine::Bytes(bytes, bytes + buffer.size());
}

engine::Bytes MVMsgPackUtil::toData(const MVLotAlbum& album) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(MVLotAlbum::kListCount);
    for (const auto& list : album.lists) {
        packer.pack_array(static_cast<uint32_t>(list.size()));
        for (const MVLotAlbum::State& state : list) {
            // The one-element wrapper is the level MVLotAlbum::fromData unwraps with wrapped[0]. A
            // State with 20 flags takes 24 bytes: one for this header, three for the next and 20
            // for the flags.
            packer.pack_array(1);
            packer.pack_array(static_cast<uint32_t>(state.flags.size()));
            for (bool flag : state.flags)
                flag ? packer.pack_true() : packer.pack_false();
        }
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    return engine::Bytes(bytes, bytes + buffer.size());
}

bool MVMsgPackUtil::fromData(const engine::Bytes& data, std::vector<bool>& flags) {
    if (data.empty()) return false;
    try {
        msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(data.data()),
                                                        data.size(), nullptr, nullptr, kFlagListLimits);
        // Converted into a local first, so an exception midway leaves the caller's list as it was.
        std::vector<bool> read;
        handle.get().convert(read);
        flags = std::move(read);
        return true;
    } catch (const std::exception& error) {
        engine::logWarn("MVMsgPackUtil: not a list of flags (%s)", error.what());
        return false;
    }
}

std::vector<bool> MVMsgPackUtil::loadFlags(const std::string& key, size_t count) {
    std::vector<bool> flags;
    const engine::Bytes data = engine::Store::getInstance().getData(key);
    if (!data.empty() && fromData(data, flags)) {
        // Three saved flags with a count of 5 gain two false ones. The longer list is returned but
        // not stored here, and extra saved flags are kept.
        if (flags.size() < count) flags.resize(count, false);
        return flags;
    }
    if (!data.empty()) engine::logWarn("MVMsgPackUtil: %s is damaged; starting a new list", key.c_str());
    flags.assign(count, false);
    saveFlags(key, flags);
    return flags;
}

void MVMsgPackUtil::saveFlags(const std::string& key, const std::vector<bool>& flags) {
    auto& store = engine::Store::getInstance();
    store.setData(key, toData(flags));
    store.flush();
}
