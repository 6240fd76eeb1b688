#pragma once
// A variant value: the engine's loosely typed data (event payloads, parsed documents, node user data).
#include <map>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;
using ValueMapIntKey = std::map<int, Value>;

class Value {
  public:
    enum class Type { Null, Bool, Int, Double, String, Vector, Map, IntKeyMap };

    Value() = default;
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(double v);
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    explicit Value(ValueMapIntKey v);

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    // Conversions are lenient, as the game reads server documents: "12" reads as 12, 3.7 as 3, etc.
    bool asBool() const;
    int asInt() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    std::string asString() const;

    // Container access; a value of another type answers with an empty container.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const ValueMapIntKey& asIntKeyMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();
    ValueMapIntKey& asIntKeyMap();

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value Null;

  private:
    Type type_ = Type::Null;
    bool bool_ = false;
    int int_ = 0;
    double double_ = 0.0;
    std::string string_;
    ValueVector vector_;
    ValueMap map_;
    ValueMapIntKey intMap_;
};

}  // namespace engine
