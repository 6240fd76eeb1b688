/*
 * Holds one value of several possible types and converts it on reading. type_ says which field is
 * in use; the constructors set both together and the other fields keep their defaults. Scalar
 * reads fall back to false, 0 or an empty string when the type has no conversion, so callers that
 * must tell the difference have to check the type first.
 */
#include "engine/base/Value.h"

#include <cstdlib>

namespace engine {

const Value Value::Null;

Value::Value(bool v) : type_(Type::Bool), bool_(v) {}
Value::Value(int v) : type_(Type::Int), int_(v) {}
Value::Value(double v) : type_(Type::Double), double_(v) {}
// A null pointer becomes an empty string, still of type String and not Null.
Value::Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
Value::Value(ValueVector v) : type_(Type::Vector), vector_(std::move(v)) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(std::move(v)) {}
Value::Value(ValueMapIntKey v) : type_(Type::IntKeyMap), intMap_(std::move(v)) {}

bool Value::asBool() const {
    switch (type_) {
        case Type::Bool:
            return bool_;
        case Type::Int:
            return int_ != 0;
        case Type::Double:
            return double_ != 0.0;
        case Type::String:
            // Only these three texts are false, and the match is exact: "0.0" and "False" read as
            // true.
            return !(string_.empty() || string_ == "0" || string_ == "false");
        default:
            return false;
    }
}

int Value::asInt() const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? 1 : 0;
        case Type::Int:
            return int_;
        case Type::Double:
            // Truncates toward zero, so -3.7 gives -3. The double must fit an int once truncated.
            return static_cast<int>(double_);
        case Type::String:
            // Reads the leading number and ignores the rest: "12abc" gives 12, "3.7" gives 3, and
            // "abc" or "true" gives 0.
            return static_cast<int>(std::strtol(string_.c_str(), nullptr, 10));
        default:
            return 0;
    }
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? 1.0 : 0.0;
        case Type::Int:
            return int_;
        case Type::Double:
            return double_;
        case Type::String:
            return std::strtod(string_.c_str(), nullptr);
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? "true" : "false";
        case Type::Int:
            return std::to_string(int_);
        case Type::Double: {
            char buf[64];
            // 17 significant digits bring the same double back when read again, at the price of
            // longer text: 0.1 is written as 0.10000000000000001.
            snprintf(buf, sizeof buf, "%.17g", double_);
            return buf;
        }
        case Type::String:
            return string_;
        default:
            return "";
    }
}

namespace {
// Shared by the const accessors, which return references and so need something that outlives the
// call.
ValueVector g_emptyVector;
ValueMap g_emptyMap;
ValueMapIntKey g_emptyIntMap;
}  // namespace

const ValueVector& Value::asValueVector() const {
    return type_ == Type::Vector ? vector_ : g_emptyVector;
}
const ValueMap& Value::asValueMap() const {
    return type_ == Type::Map ? map_ : g_emptyMap;
}
const ValueMapIntKey& Value::asIntKeyMap() const {
    return type_ == Type::IntKeyMap ? intMap_ : g_emptyIntMap;
}

ValueVector& Value::asValueVector() {
    // Writable access turns a value of another type into an empty container, and its old content
    // is lost. Use the const accessor to look without changing.
    if (type_ != Type::Vector) *this = Value(ValueVector{});
    return vector_;
}
ValueMap& Value::asValueMap() {
    if (type_ != Type::Map) *this = Value(ValueMap{});
    return map_;
}
ValueMapIntKey& Value::asIntKeyMap() {
    if (type_ != Type::IntKeyMap) *this = Value(ValueMapIntKey{});
    return intMap_;
}

bool Value::operator==(const Value& other) const {
    // No conversion between types: Value(1) and Value(1.0) differ, though both read as 1.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
            return bool_ == other.bool_;
        case Type::Int:
            return int_ == other.int_;
        case Type::Double:
            return double_ == other.double_;
        case Type::String:
            return string_ == other.string_;
        case Type::Vector:
            return vector_ == other.vector_;
        case Type::Map:
            return map_ == other.map_;
        case Type::IntKeyMap:
            return intMap_ == other.intMap_;
    }
    return false;
}

}  // namespace engine
