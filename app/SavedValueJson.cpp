/*
 * Turns stored values into JSON, and bytes into hex text and back. savedValueJson reads a key as
 * the type it is given, sends numbers through their shortest text and tries byte values as
 * MessagePack before falling back to hex. msgpackToJson unpacks under size and depth limits, then
 * toJson walks the resulting tree recursively. JSON object keys must be strings, so other map keys
 * go through keyText, which has writeKeyText build a bounded text and then trims it. The functions
 * share no state.
 */
#include "app/SavedValueJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <msgpack.hpp>

namespace glimmora {
namespace {

using nlohmann::json;

// The type matters: to_chars finds the fewest digits that are unique within T. 0.1f gives "0.1" as
// a float, but widened to double first it would give "0.10000000149011612".
template <class T>
std::string shortest(T value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

// The compact text of `o`, written straight into `out` and stopped once it is past `limit`, so a
// key costs no more than its limit whatever it holds. Keys inside are written the same way, once,
// and not quoted again as a JSON string would be (quoting at every level doubles the text).
void writeKeyText(const msgpack::object& o, std::string& out, size_t limit) {
    // The limit is a point to stop at, not an exact length: the piece that crosses it is still
    // added, as are the closing brackets. keyText relies on that overrun to see that a text was
    // cut.
    if (out.size() > limit) return;
    // Each byte becomes two digits, so encoding the first `limit` bytes is enough to pass the
    // limit. With a limit of 80, a 1000-byte value yields 160 digits instead of 2000.
    auto hexOf = [limit](const char* p, size_t size) {
        auto* b = reinterpret_cast<const uint8_t*>(p);
        return bytesToHex(engine::Bytes(b, b + std::min(size, limit)));
    };
    switch (o.type) {
        case msgpack::type::NIL:
            out += "null";
            return;
        case msgpack::type::BOOLEAN:
            out += o.via.boolean ? "true" : "false";
            return;
        case msgpack::type::POSITIVE_INTEGER:
            out += std::to_string(o.via.u64);
            return;
        case msgpack::type::NEGATIVE_INTEGER:
            out += std::to_string(o.via.i64);
            return;
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            out += shortest(o.via.f64);
            return;
        case msgpack::type::STR:
            // Clipping by bytes can split a UTF-8 character, and dump would throw on that by
            // default; the replace handler writes a substitute character instead. The two added
            // quotes keep a clipped string longer than the limit, so it is still recognised as
            // cut.
            out += json(std::string(o.via.str.ptr, std::min<size_t>(o.via.str.size, limit)))
                       .dump(-1, ' ', false, json::error_handler_t::replace);
            return;
        case msgpack::type::BIN:
            out += "{\"bin\":\"" + hexOf(o.via.bin.ptr, o.via.bin.size) + "\"}";
            return;
        case msgpack::type::EXT:
            out += "{\"ext\":" + std::to_string(o.via.ext.type()) + ",\"data\":\"" +
                   hexOf(o.via.ext.data(), o.via.ext.size) + "\"}";
            return;
        case msgpack::type::ARRAY:
            out += '[';
            for (uint32_t i = 0; i < o.via.array.size && out.size() <= limit; ++i) {
                if (i > 0) out += ',';
                writeKeyText(o.via.array.ptr[i], out, limit);
            }
            out += ']';
            return;
        case msgpack::type::MAP:
            out += '{';
            for (uint32_t i = 0; i < o.via.map.size && out.size() <= limit; ++i) {
                if (i > 0) out += ',';
                writeKeyText(o.via.map.ptr[i].key, out, limit);
                out += ':';
                writeKeyText(o.via.map.ptr[i].val, out, limit);
            }
            out += '}';
            return;
    }
}

// A map key that is not a string, as the text it is shown under: at most kMaxKeyText bytes, and a
// cut one ends in "…" (never inside a UTF-8 character).
std::string keyText(const msgpack::object& key) {
    std::string text;
    writeKeyText(key, text, kMaxKeyText);
    if (text.size() <= kMaxKeyText) return text;
    // text[cut] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), the cut
    // moves back to that character's lead byte, so the whole character goes. A three-byte
    // character at offsets 79 to 81 moves the cut from 80 to 79.
    size_t cut = kMaxKeyText;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        --cut;
    text.resize(cut);
    return text + "…";
}

// The unpacker has already refused anything nested deeper than kMaxJsonDepth, so this recursion
// is bounded.
json toJson(const msgpack::object& o) {
    switch (o.type) {
        case msgpack::type::NIL:
            return nullptr;
        case msgpack::type::BOOLEAN:
            return o.via.boolean;
        case msgpack::type::POSITIVE_INTEGER:
            return o.via.u64;
        case msgpack::type::NEGATIVE_INTEGER:
            return o.via.i64;
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            // msgpack keeps both float widths in f64, so a 32-bit value is shown with its double
            // digits. NaN and infinities become text, because JSON numbers cannot express them.
            return std::isfinite(o.via.f64) ? json(o.via.f64) : json(shortest(o.via.f64));
        case msgpack::type::STR:
            return std::string(o.via.str.ptr, o.via.str.size);
        case msgpack::type::BIN: {
            auto* p = reinterpret_cast<const uint8_t*>(o.via.bin.ptr);
            return json{{"bin", bytesToHex(engine::Bytes(p, p + o.via.bin.size))}};
        }
        case msgpack::type::EXT: {
            auto* p = reinterpret_cast<const uint8_t*>(o.via.ext.data());
            return json{{"ext", o.via.ext.type()},
                        {"data", bytesToHex(engine::Bytes(p, p + o.via.ext.size))}};
        }
        case msgpack::type::ARRAY: {
            json a = json::array();
            for (uint32_t i = 0; i < o.via.array.size; ++i)
                a.push_back(toJson(o.via.array.ptr[i]));
            return a;
        }
        case msgpack::type::MAP: {
            json m = json::object();
            for (uint32_t i = 0; i < o.via.map.size; ++i) {
                const auto& kv = o.via.map.ptr[i];
                // Keys that end up with the same text share one entry and the later one wins: the
                // integer 1 and the string "1" both land under "1".
                m[kv.key.type == msgpack::type::STR ? std::string(kv.key.via.str.ptr, kv.key.via.str.size)
                                                    : keyText(kv.key)] = toJson(kv.val);
            }
            return m;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<json> msgpackToJson(const engine::Bytes& data) {
    if (data.empty()) return std::nullopt;
    const char* p = reinterpret_cast<const char*>(data.data());
    // No header may announce more elements than there are bytes, so damaged data cannot make the
    // unpacker reserve gigabytes.
    const auto n = data.size();
    // The five sizes are for arrays, maps, strings, binaries and extensions, in that order.
    // Exceeding one throws, which the catch below turns into an empty result.
    msgpack::unpack_limit limit(n, n, n, n, n, kMaxJsonDepth);
    try {
        std::size_t offset = 0;
        // The handle owns the memory the object tree points into, so it must live until toJson has
        // copied everything out.
        msgpack::object_handle handle = msgpack::unpack(p, n, offset, nullptr, nullptr, limit);
        // Bytes left over mean the data is not a single value: 01 02 decodes the integer 1 and
        // stops at offset 1 of 2, so it is rejected.
        if (offset != n) return std::nullopt;
        return toJson(handle.get());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The text [{"a":"]"}] gives 2, since the quoted bracket is skipped. Bracket kinds are not matched
// against each other, so the result says nothing about whether the text is valid JSON.
int jsonTextDepth(const std::string& text) {
    int depth = 0, deepest = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Skipping the escaped character keeps \" from ending the string early.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth > 0 test ignores stray closers; otherwise "]][[" would count as 0 instead
            // of 2.
            --depth;
        }
    }
    return deepest;
}

std::string bytesToHex(const engine::Bytes& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

std::optional<engine::Bytes> hexToBytes(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    engine::Bytes out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t byte = 0;
        auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        // from_chars succeeds on a partial match, so "1g" would pass as 1 without the pointer
        // test. Both letter cases are accepted, and an empty text gives empty bytes, not a
        // failure.
        if (ec != std::errc() || p != text.data() + i + 2) return std::nullopt;
        out.push_back(byte);
    }
    return out;
}

std::string shortestNumberText(float value) {
    return shortest(value);
}

std::string shortestNumberText(double value) {
    return shortest(value);
}

json savedValueJson(const engine::Store& store, const std::string& key, engine::StoreType type) {
    // Through the shortest text, so 0.1f shows as 0.1 and not 0.100000001490116; a non-finite
    // number, which JSON cannot hold, as its text.
    auto number = [](auto value) {
        // Parsing the text lets its form decide the JSON type: 12.0f becomes "12" and so an
        // integer in the JSON, while 12.5f stays a float.
        return std::isfinite(value) ? json::parse(shortest(value)) : json(shortest(value));
    };
    switch (type) {
        case engine::StoreType::Bool:
            return store.getBool(key);
        case engine::StoreType::Int:
            return store.getInt(key);
        case engine::StoreType::Float:
            return number(store.getFloat(key));
        case engine::StoreType::Double:
            return number(store.getDouble(key));
        case engine::StoreType::String:
            return store.getString(key);
        case engine::StoreType::Bytes: {
            engine::Bytes bytes = store.getData(key);
            // Short data can happen to be valid MessagePack: the single byte 41 shows as the
            // number 65, not as the text "41".
            if (auto decoded = msgpackToJson(bytes)) return *decoded;
            return bytesToHex(bytes);
        }
    }
    return nullptr;
}

}  // namespace glimmora
