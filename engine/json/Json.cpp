/*
 * Turns JSON text into engine values or read-only node views, and engine values back into compact
 * text. Both reading paths go through parseChecked, which keeps parser exceptions inside and
 * reports failure as a null pointer plus a message. From there parseJsonToValue converts the whole
 * tree with toValueOf, while JsonDocument keeps the parsed tree and hands out JsonNode views that
 * share ownership of it. The getters of a view test the stored type first and fall back to the
 * caller's default.
 */
#include "engine/json/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Returns nullptr (and logs) when the text is not a JSON document we accept.
std::shared_ptr<const json> parseChecked(const std::string& text, std::string& error) {
    bool tooDeep = false;
    // The parser calls this as it meets each element; answering false drops the element. The flag
    // stays set once raised, so everything after the first too-deep element is dropped as well.
    json::parser_callback_t limitDepth = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kJsonMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        auto doc = std::make_shared<json>(json::parse(text, limitDepth, /*allow_exceptions=*/false));
        // Tested before is_discarded(), because dropping elements also spoils the result and would
        // otherwise be reported as malformed text.
        if (tooDeep) {
            error = "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels";
        } else if (doc->is_discarded()) {
            // Parse again with exceptions on, only to learn where the text goes wrong.
            try {
                json again = json::parse(text);
                (void)again;
                error = "malformed document";
            } catch (const std::exception& e) {
                error = e.what();
            }
        } else {
            return doc;
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    logWarn("json: cannot parse a document of %zu bytes: %s", text.size(), error.c_str());
    return nullptr;
}

// Recurses once per nesting level; the stack use stays bounded because the trees come from
// parseChecked, which enforces kJsonMaxDepth.
Value toValueOf(const json& j) {
    switch (j.type()) {
        case json::value_t::boolean:
            return Value(j.get<bool>());
        case json::value_t::number_integer: {
            int64_t v = j.get<int64_t>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return Value(static_cast<int>(v));
            // Too wide for Int: 3000000000 becomes the Double 3000000000.0. Doubles hold whole
            // numbers exactly up to 2^53; larger ones may be rounded.
            return Value(static_cast<double>(v));
        }
        // The parser stores non-negative integers as unsigned, so an ordinary 5 arrives here and
        // the signed case above sees the negative ones.
        case json::value_t::number_unsigned: {
            uint64_t v = j.get<uint64_t>();
            if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
                return Value(static_cast<int>(v));
            return Value(static_cast<double>(v));
        }
        case json::value_t::number_float:
            return Value(j.get<double>());
        case json::value_t::string:
            return Value(j.get<std::string>());
        case json::value_t::array: {
            ValueVector out;
            out.reserve(j.size());
            for (const auto& e : j)
                out.push_back(toValueOf(e));
            return Value(std::move(out));
        }
        case json::value_t::object: {
            ValueMap out;
            for (auto it = j.begin(); it != j.end(); ++it)
                out.emplace(it.key(), toValueOf(it.value()));
            return Value(std::move(out));
        }
        default:
            return Value();
    }
}

// Builds the JSON tree for a value. The root is depth 0, and whatever lies below level
// kJsonMaxDepth is written as null, which bounds the recursion.
json fromValue(const Value& v, int depth) {
    if (depth > kJsonMaxDepth) return nullptr;
    switch (v.getType()) {
        case Value::Type::Null:
            return nullptr;
        case Value::Type::Bool:
            return v.asBool();
        case Value::Type::Int:
            return v.asInt();
        case Value::Type::Double: {
            double d = v.asDouble();
            return std::isfinite(d) ? json(d) : json(nullptr);  // JSON has no NaN or infinity
        }
        case Value::Type::String:
            return v.asString();
        case Value::Type::Vector: {
            json out = json::array();
            for (const auto& e : v.asValueVector())
                out.push_back(fromValue(e, depth + 1));
            return out;
        }
        case Value::Type::Map: {
            json out = json::object();
            for (const auto& [k, e] : v.asValueMap())
                out[k] = fromValue(e, depth + 1);
            return out;
        }
        case Value::Type::IntKeyMap: {
            json out = json::object();
            // JSON member names must be strings, so key 7 is written as "7"; reading the text back
            // gives a string-keyed map.
            for (const auto& [k, e] : v.asIntKeyMap())
                out[std::to_string(k)] = fromValue(e, depth + 1);
            return out;
        }
    }
    return nullptr;
}

// Succeeds when the whole string is one integer, give or take outer spaces and tabs. " +42 " gives
// 42, while "42px" fails because parsing stops at the p. The trimming and the skipped plus sign
// are needed since from_chars accepts neither.
bool parseWholeInt(const std::string& s, int64_t& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && (*b == ' ' || *b == '\t'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t'))
        --e;
    if (b < e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && b != e;
}

// Leading blanks are skipped by strtod itself, trailing ones by the loop. "2.5 " gives 2.5; "2.5x"
// fails on the leftover character, and "1e999" fails because it overflows to infinity.
bool parseWholeDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    return end != s.c_str() && end && *end == '\0' && std::isfinite(out);
}

// Converting an out-of-range double to int is undefined, so the limits are tested before the cast.
// NaN gives 0, 1e20 gives the largest int, and 2.9 is cut to 2.
int clampToInt(double d) {
    if (!(d == d)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

}  // namespace

// A document holding just null also converts to a Null value, so `ok` is what tells it from a
// failed parse.
Value parseJsonToValue(const std::string& text, bool* ok) {
    std::string error;
    auto doc = parseChecked(text, error);
    if (ok) *ok = doc != nullptr;
    return doc ? toValueOf(*doc) : Value();
}

std::string valueToJson(const Value& value) {
    try {
        // The replace handler swaps invalid UTF-8 bytes for the Unicode replacement character;
        // with the default handler dump() would throw on them.
        return fromValue(value, 0).dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        logWarn("json: cannot write a value: %s", e.what());
        return "null";
    }
}

JsonDocument JsonDocument::parse(const std::string& text) {
    JsonDocument d;
    d.doc_ = parseChecked(text, d.error_);
    return d;
}

// The view gets a share of the tree along with the raw pointer into it, so it stays usable after
// the JsonDocument is gone.
JsonNode JsonDocument::root() const {
    return doc_ ? JsonNode(doc_, doc_.get()) : JsonNode();
}

bool JsonNode::isNull() const {
    return !node_ || node_->is_null();
}
bool JsonNode::isObject() const {
    return node_ && node_->is_object();
}
bool JsonNode::isArray() const {
    return node_ && node_->is_array();
}
bool JsonNode::isString() const {
    return node_ && node_->is_string();
}
bool JsonNode::isNumber() const {
    return node_ && node_->is_number();
}
bool JsonNode::isBool() const {
    return node_ && node_->is_boolean();
}

size_t JsonNode::size() const {
    return (isObject() || isArray()) ? node_->size() : 0;
}

bool JsonNode::has(const std::string& key) const {
    return isObject() && node_->contains(key);
}

JsonNode JsonNode::operator[](const std::string& key) const {
    if (!isObject()) return {};
    // Uses find() because the library's const operator[] requires the key to exist.
    auto it = node_->find(key);
    if (it == node_->end()) return {};
    return JsonNode(doc_, &*it);
}

JsonNode JsonNode::operator[](size_t index) const {
    // The library does not check array bounds on const access, so the index is tested here.
    if (!isArray() || index >= node_->size()) return {};
    return JsonNode(doc_, &(*node_)[index]);
}

// An exact match for plain int arguments: without it, node[0] would be ambiguous between the
// size_t and const char* overloads.
JsonNode JsonNode::operator[](int index) const {
    if (index < 0) return {};
    return (*this)[static_cast<size_t>(index)];
}

std::string JsonNode::asString(const std::string& def) const {
    if (!node_) return def;
    if (node_->is_string()) return node_->get<std::string>();
    // Also true for unsigned integers. Dumping them directly keeps every digit, where toValueOf
    // would turn a wide one into a double. Booleans, null and containers fall through to `def`.
    if (node_->is_number_integer()) return node_->dump();
    if (node_->is_number_float()) return toValueOf(*node_).asString();
    return def;
}

int JsonNode::asInt(int def) const {
    if (!node_) return def;
    if (node_->is_number_integer()) {
        // Unsigned values above INT64_MAX are capped first, so the cast cannot turn them negative.
        // The clamp below then brings them to the largest int.
        int64_t v = node_->is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(node_->get<uint64_t>(), INT64_MAX))
                        : node_->get<int64_t>();
        return clampToInt(static_cast<double>(v));
    }
    if (node_->is_number_float()) return clampToInt(node_->get<double>());
    if (node_->is_boolean()) return node_->get<bool>() ? 1 : 0;
    if (node_->is_string()) {
        const std::string& s = node_->get_ref<const std::string&>();
        int64_t i = 0;
        // Whole integers are tried first, then doubles, which also catch what overflows 64 bits.
        // "2.9" gives 2, and "99999999999999999999" ends as the largest int.
        if (parseWholeInt(s, i)) return clampToInt(static_cast<double>(i));
        double d = 0;
        if (parseWholeDouble(s, d)) return clampToInt(d);
    }
    return def;
}

double JsonNode::asDouble(double def) const {
    if (!node_) return def;
    if (node_->is_number()) return node_->get<double>();
    if (node_->is_boolean()) return node_->get<bool>() ? 1.0 : 0.0;
    if (node_->is_string()) {
        double d = 0;
        if (parseWholeDouble(node_->get_ref<const std::string&>(), d)) return d;
    }
    return def;
}

bool JsonNode::asBool(bool def) const {
    if (!node_) return def;
    if (node_->is_boolean()) return node_->get<bool>();
    if (node_->is_number()) return node_->get<double>() != 0.0;
    // The match is exact and case-sensitive: "TRUE", "yes" or "2" answer `def`, although the
    // number 2 reads as true.
    if (node_->is_string()) {
        const std::string& s = node_->get_ref<const std::string&>();
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
    }
    return def;
}

Value JsonNode::toValue() const {
    return node_ ? toValueOf(*node_) : Value();
}

}  // namespace engine
