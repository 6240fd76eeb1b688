// Saved bytes as the save tool and the dump show them: any bytes decode as one MessagePack value or
// not at all, without fault, and the text shown stays within a fixed multiple of the bytes (no
// input makes it double per level) and no deeper than the tools read back.
#include <string>

#include "app/SavedValueJson.h"
#include "tests/fuzz/FuzzSupport.h"

using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    const engine::Bytes bytes(data, data + size);
    auto value = glimmora::msgpackToJson(bytes);
    if (!value) {
        // Refused bytes are shown as their hex.
        if (glimmora::bytesToHex(bytes).size() != 2 * size) __builtin_trap();
        return 0;
    }
    const std::string shown = value->dump(-1, ' ', false, json::error_handler_t::replace);
    // The widest a byte ever shows is a control character in a string key inside a key
    // (\u0001 quoted twice) or a float; 32 characters a byte covers every kind.
    if (shown.size() > 32 * size + 16) __builtin_trap();
    // The tools refuse JSON deeper than this; what they show must read back.
    if (glimmora::jsonTextDepth(shown) > glimmora::kMaxJsonDepth) __builtin_trap();
    return 0;
}
