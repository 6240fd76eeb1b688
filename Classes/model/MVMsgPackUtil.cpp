#include "Classes/model/MVMsgPackUtil.h"

#include <msgpack.hpp>

#include "engine/base/Log.h"

engine::Bytes MVMsgPackUtil::toData(const std::vector<bool>& flags) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(static_cast<uint32_t>(flags.size()));
    for (bool flag : flags)
        flag ? packer.pack_true() : packer.pack_false();
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    return engine::Bytes(bytes, bytes + buffer.size());
}

bool MVMsgPackUtil::fromData(const engine::Bytes& data, std::vector<bool>& flags) {
    if (data.empty()) return false;
    try {
        msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(data.data()), data.size());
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
