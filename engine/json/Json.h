#pragma once
// Reading JSON documents (server settings, ad settings) without exceptions: malformed text gives a
// log line and an empty result, and every getter takes the value to answer when the key is missing
// or holds something else.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Value.h"

namespace engine {

// Documents nested deeper than this are refused: they are never legitimate and would cost stack.
constexpr int kJsonMaxDepth = 256;

// The whole document as an engine value (objects → ValueMap, arrays → ValueVector, integers that fit
// in 32 bits → Int, other numbers → Double, null → Null). Malformed text: Value::Null, `ok` false.
Value parseJsonToValue(const std::string& text, bool* ok = nullptr);

// Compact JSON text of a value (IntKeyMap keys are written as decimal strings).
std::string valueToJson(const Value& value);

// A read-only view of one element of a parsed document. A missing element is a null node, so chains
// like doc.root()["a"]["b"][3].asString() are always safe.
class JsonNode {
  public:
    JsonNode() = default;

    bool isNull() const;  // also true for a missing element
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;
    bool isBool() const;

    // Elements of an array or members of an object; 0 for anything else.
    size_t size() const;
    bool has(const std::string& key) const;
    JsonNode operator[](const std::string& key) const;
    JsonNode operator[](const char* key) const { return (*this)[std::string(key)]; }
    JsonNode operator[](size_t index) const;
    JsonNode operator[](int index) const;

    // Lenient conversions: a string holding a decimal number reads as that number, a number reads as
    // its decimal text; anything else answers `def`.
    std::string asString(const std::string& def = "") const;
    int asInt(int def = 0) const;
    double asDouble(double def = 0.0) const;
    bool asBool(bool def = false) const;

    std::string getString(const std::string& key, const std::string& def = "") const {
        return (*this)[key].asString(def);
    }
    int getInt(const std::string& key, int def = 0) const { return (*this)[key].asInt(def); }
    double getDouble(const std::string& key, double def = 0.0) const { return (*this)[key].asDouble(def); }
    bool getBool(const std::string& key, bool def = false) const { return (*this)[key].asBool(def); }

    Value toValue() const;

  private:
    friend class JsonDocument;
    JsonNode(std::shared_ptr<const nlohmann::json> doc, const nlohmann::json* node)
        : doc_(std::move(doc)), node_(node) {}
    std::shared_ptr<const nlohmann::json> doc_;  // keeps the document alive while a view exists
    const nlohmann::json* node_ = nullptr;
};

class JsonDocument {
  public:
    // Never throws. Malformed (or too deeply nested) text logs one line and gives an invalid
    // document whose root is a null node.
    static JsonDocument parse(const std::string& text);

    bool isValid() const { return doc_ != nullptr; }
    const std::string& getError() const { return error_; }
    JsonNode root() const;

  private:
    std::shared_ptr<const nlohmann::json> doc_;
    std::string error_;
};

}  // namespace engine
