#pragma once
// The path language of `expect` (docs/scenario.md, "Paths"): a path leads from the top of the dump
// to one value; and the comparisons `expect` makes with what it finds there.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace glimmora::scenario {

struct PathStep {
    enum class Kind { Member, Index, Filter, DeepMember, DeepFilter };
    Kind kind = Kind::Member;
    std::string key;    // Member / DeepMember name; Filter field
    int index = 0;      // Index (negative counts from the end)
    std::string value;  // Filter: the wanted value, as text
};

struct JsonPath {
    std::string text;
    std::vector<PathStep> steps;
};

// False with `error` set when `text` is not a path.
bool parsePath(const std::string& text, JsonPath& path, std::string& error);
// The value the path leads to in `root`, or nothing when it leads nowhere.
std::optional<nlohmann::json> evalPath(const nlohmann::json& root, const JsonPath& path);

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge, Contains };
bool parseCompareOp(const std::string& text, CompareOp& op);
const char* compareOpText(CompareOp op);
// The expected value as written: a JSON literal when it reads as one (nested at most
// kMaxJsonDepth deep), else the bare text.
nlohmann::json parseExpectedValue(const std::string& text);
// A missing actual value compares as null.
bool compareValues(const std::optional<nlohmann::json>& actual, CompareOp op, const nlohmann::json& expected);

}  // namespace glimmora::scenario
