/*
 * Finds one value in a JSON document by a written path and compares it with an expected one.
 * parsePath turns the text into steps, evalPath follows them from the root, and compareValues
 * judges what was found, where a path that leads nowhere counts as null. No state is kept outside
 * the arguments, so one parsed path can be evaluated against many documents. The final comparison
 * lets a number equal text that spells it and allows for rounding, while filters inside a path
 * compare numbers exactly.
 */
#include "app/ScenarioPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/SavedValueJson.h"
#include "app/ScenarioText.h"

using nlohmann::json;

namespace glimmora::scenario {
namespace {

// The wanted value is text, so the type of the found value decides how it is read: a number 5 is
// compared by value, a string "5" letter by letter. Numbers get no tolerance, and an object or
// array matches nothing.
bool scalarMatches(const json& v, const std::string& wanted) {
    if (v.is_string()) return v.get<std::string>() == wanted;
    if (v.is_number()) {
        double w = 0;
        return parseNumber(wanted, w) && v.get<double>() == w;
    }
    if (v.is_boolean()) return wanted == (v.get<bool>() ? "true" : "false");
    if (v.is_null()) return wanted == "null";
    return false;
}

// A missing field is no match even for the wanted text null; the field must be present and hold
// null.
bool filterMatches(const json& v, const PathStep& step) {
    if (!v.is_object()) return false;
    auto it = v.find(step.key);
    return it != v.end() && scalarMatches(*it, step.value);
}

// Depth first, the value itself before what it holds.
const json* deepFind(const json& v, const PathStep& step) {
    // An object's own key wins over the same key deeper down: in {"a":{"x":1},"x":2} the step ..x
    // gives 2. The pointer returned goes into the searched document and is valid only as long as
    // that is.
    if (step.kind == PathStep::Kind::DeepMember) {
        if (v.is_object()) {
            auto it = v.find(step.key);
            if (it != v.end()) return &*it;
        }
    } else if (filterMatches(v, step)) {
        return &v;
    }
    if (v.is_object() || v.is_array()) {
        for (const json& child : v)
            if (const json* found = deepFind(child, step)) return found;
    }
    return nullptr;
}

}  // namespace

// The cursor i is shared: both lambdas below move it, and each turn of the loop leaves it just
// past one step. For scene.children[-1]..[?tag=5] the steps are Member, Member, Index and
// DeepFilter. Empty text or a lone $ gives no steps, which means the whole document. On failure
// path may hold the steps read before the error.
bool parsePath(const std::string& text, JsonPath& path, std::string& error) {
    path.text = text;
    path.steps.clear();
    size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;
    // Stops before a dot, bracket or blank, so a key containing one of those has to be written as
    // ["key"].
    auto readName = [&](std::string& name) {
        size_t start = i;
        while (i < text.size() && text[i] != '.' && text[i] != '[' && text[i] != ']' && !isBlank(text[i]))
            ++i;
        name = text.substr(start, i - start);
        return !name.empty();
    };
    // Inside "[...]": a number, a "quoted key" or ?field=value.
    auto readBracket = [&](PathStep& step, bool deep) -> bool {
        ++i;  // '['
        size_t close = std::string::npos;
        bool quoted = false;
        // Looks for the closing bracket outside quotes, so ["a]b"] is one key. Skipping the
        // character after a backslash keeps an escaped quote from ending the quoted part.
        for (size_t j = i; j < text.size(); ++j) {
            if (quoted) {
                if (text[j] == '\\')
                    ++j;
                else if (text[j] == '"')
                    quoted = false;
            } else if (text[j] == '"') {
                quoted = true;
            } else if (text[j] == ']') {
                close = j;
                break;
            }
        }
        if (close == std::string::npos) {
            error = "missing ']'";
            return false;
        }
        std::string inside = text.substr(i, close - i);
        i = close + 1;
        if (!inside.empty() && inside[0] == '?') {
            size_t eq = inside.find('=');
            // The ? is at 0, so an = at 1 means an empty field name. The first = splits, and the
            // value may contain more.
            if (eq == std::string::npos || eq == 1) {
                error = "a filter is [?field=value]";
                return false;
            }
            step.kind = deep ? PathStep::Kind::DeepFilter : PathStep::Kind::Filter;
            step.key = inside.substr(1, eq - 1);
            std::string value = inside.substr(eq + 1);
            // Quotes let a value hold a bracket or escapes and are removed here, so [?tag=5] and
            // [?tag="5"] end up the same. Quoted text that is not valid JSON is taken as it stands
            // between the quotes.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                json parsed = json::parse(value, nullptr, false);
                value = parsed.is_string() ? parsed.get<std::string>() : value.substr(1, value.size() - 2);
            }
            step.value = value;
            return true;
        }
        if (deep) {
            error = "after '..' comes a name or a [?field=value] filter";
            return false;
        }
        if (inside.size() >= 2 && inside.front() == '"' && inside.back() == '"') {
            json parsed = json::parse(inside, nullptr, false);
            if (!parsed.is_string()) {
                error = "bad quoted key " + inside;
                return false;
            }
            step.kind = PathStep::Kind::Member;
            step.key = parsed.get<std::string>();
            return true;
        }
        int64_t index = 0;
        // The range is tested before the cast to int, which would change a larger number.
        if (!parseInt64(inside, index) || index < INT32_MIN || index > INT32_MAX) {
            error = "'[" + inside + "]' is neither an index, a \"key\" nor a [?field=value] filter";
            return false;
        }
        step.kind = PathStep::Kind::Index;
        step.index = static_cast<int>(index);
        return true;
    };

    while (i < text.size()) {
        PathStep step;
        // Tested before the single dot, which would otherwise take the first of the two and find
        // an empty name.
        if (text.compare(i, 2, "..") == 0) {
            i += 2;
            if (i < text.size() && text[i] == '[') {
                if (!readBracket(step, true)) return false;
            } else {
                step.kind = PathStep::Kind::DeepMember;
                if (!readName(step.key)) {
                    error = "a name or filter must follow '..'";
                    return false;
                }
            }
        } else if (text[i] == '.') {
            ++i;
            step.kind = PathStep::Kind::Member;
            if (!readName(step.key)) {
                error = "a name must follow '.'";
                return false;
            }
        } else if (text[i] == '[') {
            if (!readBracket(step, false)) return false;
        } else if (path.steps.empty() && i == 0) {
            // A path may start with a bare name: "manager.gold".
            step.kind = PathStep::Kind::Member;
            // Only position 0 gets here, so after a $ a dot or bracket is needed: $.manager is a
            // path, $manager is not.
            if (!readName(step.key)) {
                error = std::string("unexpected '") + text[i] + "'";
                return false;
            }
        } else {
            error = std::string("unexpected '") + text[i] + "'";
            return false;
        }
        path.steps.push_back(step);
    }
    return true;
}

// v points into root, or at holder for a computed length; just the final value is copied, so the
// result may outlive root. A step that does not fit the value's kind ends the walk with nothing,
// not with an error.
std::optional<json> evalPath(const json& root, const JsonPath& path) {
    const json* v = &root;
    json holder;  // for computed values (length)
    for (const PathStep& step : path.steps) {
        switch (step.kind) {
            case PathStep::Kind::Member: {
                if (v->is_object()) {
                    auto it = v->find(step.key);
                    if (it != v->end()) {
                        v = &*it;
                        break;
                    }
                }
                // Reached when no real key matched, so an object's own length member wins over its
                // computed size. The length of a string is in bytes, not letters.
                if (step.key == "length" && (v->is_array() || v->is_object() || v->is_string())) {
                    const size_t size = v->is_string() ? v->get<std::string>().size() : v->size();
                    holder = size;
                    v = &holder;
                    break;
                }
                return std::nullopt;
            }
            case PathStep::Kind::Index: {
                if (!v->is_array()) return std::nullopt;
                long long n = static_cast<long long>(v->size());
                // With three items -1 becomes 2, the last one, while -4 becomes -1 and leads
                // nowhere.
                long long at = step.index < 0 ? n + step.index : step.index;
                if (at < 0 || at >= n) return std::nullopt;
                v = &(*v)[static_cast<size_t>(at)];
                break;
            }
            case PathStep::Kind::Filter: {
                if (!v->is_array()) return std::nullopt;
                const json* found = nullptr;
                for (const json& item : *v)
                    if (filterMatches(item, step)) {
                        found = &item;
                        break;
                    }
                if (found == nullptr) return std::nullopt;
                v = found;
                break;
            }
            case PathStep::Kind::DeepMember:
            case PathStep::Kind::DeepFilter: {
                const json* found = deepFind(*v, step);
                if (found == nullptr) return std::nullopt;
                v = found;
                break;
            }
        }
    }
    return *v;
}

// ---------------------------------------------------------------- comparisons

bool parseCompareOp(const std::string& text, CompareOp& op) {
    static const std::pair<const char*, CompareOp> kOps[] = {
        {"==", CompareOp::Eq},
        {"!=", CompareOp::Ne},
        {"<", CompareOp::Lt},
        {"<=", CompareOp::Le},
        {">", CompareOp::Gt},
        {">=", CompareOp::Ge},
        {"contains", CompareOp::Contains},
    };
    for (const auto& [name, value] : kOps)
        if (text == name) {
            op = value;
            return true;
        }
    return false;
}

const char* compareOpText(CompareOp op) {
    switch (op) {
        case CompareOp::Eq:
            return "==";
        case CompareOp::Ne:
            return "!=";
        case CompareOp::Lt:
            return "<";
        case CompareOp::Le:
            return "<=";
        case CompareOp::Gt:
            return ">";
        case CompareOp::Ge:
            return ">=";
        case CompareOp::Contains:
            return "contains";
    }
    return "?";
}

json parseExpectedValue(const std::string& text) {
    // Comparing and printing recurse into a value: one nested past the limit stays text (a script
    // line holding one is refused before it gets here).
    if (jsonTextDepth(text) > kMaxJsonDepth) return json(text);
    // With exceptions off a failed parse gives a discarded value: 5 becomes a number, "5" a
    // string, and a bare hello stays text.
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_discarded()) return parsed;
    return json(text);
}

namespace {

// Numbers, and strings that hold a number (the store keeps time stamps as text).
bool asNumber(const json& v, double& out) {
    if (v.is_number()) {
        out = v.get<double>();
        return true;
    }
    if (v.is_boolean()) return false;
    if (v.is_string()) return parseNumber(v.get<std::string>(), out);
    return false;
}

// The tolerance is absolute up to 1 and relative above it: 1e-9 near zero, 0.001 at a million. The
// first test also lets equal infinities pass, whose difference would be NaN.
bool nearlyEqual(double a, double b) {
    if (a == b) return true;
    double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= 1e-9 * scale;
}

std::string asText(const json& v) {
    return v.is_string() ? v.get<std::string>() : jsonText(v);
}

bool valuesEqual(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return nearlyEqual(a.get<double>(), b.get<double>());
    // Holds when exactly one side is a string and the other is a number or boolean. Null is kept
    // out, so the string "null" does not equal null.
    if (a.is_string() != b.is_string() && (a.is_string() || b.is_string()) && !a.is_null() && !b.is_null() &&
        !a.is_structured() && !b.is_structured()) {
        // "42" in the store equals 42 in a script; so does "true" and true.
        return asText(a) == asText(b);
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        // Items are compared by these same rules, so tolerance and text matching reach into
        // arrays. Objects fall to the plain JSON comparison below, members included.
        for (size_t i = 0; i < a.size(); ++i)
            if (!valuesEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace

// Because a missing value becomes null, both "== null" and "!= 5" hold for a path that leads
// nowhere.
bool compareValues(const std::optional<json>& actualOpt, CompareOp op, const json& expected) {
    const json actual = actualOpt ? *actualOpt : json(nullptr);
    switch (op) {
        case CompareOp::Eq:
            return valuesEqual(actual, expected);
        case CompareOp::Ne:
            return !valuesEqual(actual, expected);
        case CompareOp::Lt:
        case CompareOp::Le:
        case CompareOp::Gt:
        case CompareOp::Ge: {
            double a = 0, b = 0;
            // Unless both sides give a number every ordering is false, so a failed < does not
            // imply >=. Text counts by its number: "9" is below 10.
            if (!asNumber(actual, a) || !asNumber(expected, b)) return false;
            if (op == CompareOp::Lt) return a < b;
            // Only the inclusive operators get the tolerance, so that they hold wherever == holds
            // for two numbers.
            if (op == CompareOp::Le) return a <= b || nearlyEqual(a, b);
            if (op == CompareOp::Gt) return a > b;
            return a >= b || nearlyEqual(a, b);
        }
        case CompareOp::Contains: {
            // Text is searched for a substring, an array for an item equal by valuesEqual, and an
            // object for a key, not for a value.
            if (actual.is_string())
                return actual.get<std::string>().find(asText(expected)) != std::string::npos;
            if (actual.is_array()) {
                for (const json& item : actual)
                    if (valuesEqual(item, expected)) return true;
                return false;
            }
            if (actual.is_object()) return actual.contains(asText(expected));
            return false;
        }
    }
    return false;
}

}  // namespace glimmora::scenario
