#include "app/ScenarioRunner.h"

#include <cxxabi.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "Classes/model/MVGameManager.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVNativeBridge.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ss/Player.h"
#include "Classes/store/MVAdFunc.h"
#include "app/SessionRecorder.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/MessageBox.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace glimmora::scenario {
namespace {

constexpr double kFramesPerSecond = 60.0;

// ---------------------------------------------------------------- small text helpers

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Walks a line the way paths are written: `stop(i)` is asked only outside quotes and brackets.
// Gives the first stop (or the size) and whether a quote or a bracket was left open.
struct TopLevelScan {
    size_t at = 0;
    bool unterminatedQuote = false;
    bool unclosedBracket = false;
};

template <typename Stop>
TopLevelScan scanTopLevel(const std::string& text, Stop stop) {
    bool quoted = false;
    int brackets = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '\\' && i + 1 < text.size())
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '[')
            ++brackets;
        else if (c == ']' && brackets > 0)
            --brackets;
        else if (brackets == 0 && stop(i))
            break;
    }
    return TopLevelScan{i, quoted, brackets > 0};
}

// Cuts a trailing "# comment": a '#' at the start or after a blank, outside quotes and brackets.
std::string withoutComment(const std::string& line) {
    auto scan =
        scanTopLevel(line, [&](size_t i) { return line[i] == '#' && (i == 0 || isBlank(line[i - 1])); });
    return line.substr(0, scan.at);
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Words separated by blanks; "double quotes" keep blanks inside one word (\" and \\ escape).
bool splitWords(const std::string& s, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i]))
            ++i;
        if (i >= s.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < s.size(); ++i) {
            char c = s[i];
            if (quoted) {
                if (c == '\\' && i + 1 < s.size()) {
                    word += s[++i];
                } else if (c == '"') {
                    quoted = false;
                } else {
                    word += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (isBlank(c)) {
                break;
            } else {
                word += c;
            }
        }
        if (quoted) {
            error = "unterminated quote";
            return false;
        }
        words.push_back(word);
    }
    return true;
}

bool parseInt64(const std::string& s, int64_t& value) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        long long v = std::stoll(s, &used, 10);
        if (used != s.size()) return false;
        value = v;
        return true;
    } catch (...) {
        return false;
    }
}

bool parseNumber(const std::string& s, double& value) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v)) return false;
        value = v;
        return true;
    } catch (...) {
        return false;
    }
}

// The lines a script may begin with to set up the start; they run before the game launches.
bool isStartLine(const Command& c) {
    return c.kind == Command::Kind::Seed || c.kind == Command::Kind::ClockSet ||
           c.kind == Command::Kind::ClockAdvance || (c.kind == Command::Kind::Save && c.beforeStart);
}

// "0aff" into its bytes; nothing when the text is not pairs of hex digits.
std::optional<std::vector<uint8_t>> hexBytes(const std::string& s) {
    if (s.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < s.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(s[i])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 1])))
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// "a,b,c" into its items; "\," is a comma inside an item (prices such as "¥1\,400").
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> items;
    if (s.empty()) return items;
    std::string item;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == ',') {
            item += ',';
            ++i;
        } else if (s[i] == ',') {
            items.push_back(std::move(item));
            item.clear();
        } else {
            item += s[i];
        }
    }
    items.push_back(std::move(item));
    return items;
}

// Saved strings and host texts may hold bytes that are not UTF-8: shown replaced, never thrown on.
std::string jsonText(const json& v, int indent = -1) {
    return v.dump(indent, ' ', false, json::error_handler_t::replace);
}

std::string demangledClass(const void* object, const std::type_info& type) {
    (void)object;
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name != nullptr) ? name : type.name();
    std::free(name);
    return result;
}

// ---------------------------------------------------------------- JSON path evaluation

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

bool filterMatches(const json& v, const PathStep& step) {
    if (!v.is_object()) return false;
    auto it = v.find(step.key);
    return it != v.end() && scalarMatches(*it, step.value);
}

// Depth first, the value itself before what it holds.
const json* deepFind(const json& v, const PathStep& step) {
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

bool parsePath(const std::string& text, JsonPath& path, std::string& error) {
    path.text = text;
    path.steps.clear();
    size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;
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
            if (eq == std::string::npos || eq == 1) {
                error = "a filter is [?field=value]";
                return false;
            }
            step.kind = deep ? PathStep::Kind::DeepFilter : PathStep::Kind::Filter;
            step.key = inside.substr(1, eq - 1);
            std::string value = inside.substr(eq + 1);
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
    if (a.is_string() != b.is_string() && (a.is_string() || b.is_string()) && !a.is_null() && !b.is_null() &&
        !a.is_structured() && !b.is_structured()) {
        // "42" in the store equals 42 in a script; so does "true" and true.
        return asText(a) == asText(b);
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!valuesEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace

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
            if (!asNumber(actual, a) || !asNumber(expected, b)) return false;
            if (op == CompareOp::Lt) return a < b;
            if (op == CompareOp::Le) return a <= b || nearlyEqual(a, b);
            if (op == CompareOp::Gt) return a > b;
            return a >= b || nearlyEqual(a, b);
        }
        case CompareOp::Contains: {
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

// ---------------------------------------------------------------- parsing scripts

bool parseDateTime(const std::string& text, int64_t& seconds) {
    std::tm tm{};
    int year, month, day, hour, minute, second;
    char tail = '\0';
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                        &second, &tail);
    const bool utc = n == 7 && tail == 'Z' && text.back() == 'Z';
    if (!(n == 6 || utc)) return false;
    if (text.size() != (utc ? 20u : 19u)) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
        year < 1970)
        return false;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    std::time_t t = utc ? timegm(&tm) : std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    // mktime and timegm roll 31 February over into March; such a date is a typo.
    if (tm.tm_mday != day || tm.tm_mon != month - 1) return false;
    seconds = static_cast<int64_t>(t);
    return true;
}

namespace {

// Splits an expect line's rest into path, operator and the value (the remainder of the line).
bool splitExpect(const std::string& rest, std::string& path, std::string& op, std::string& value,
                 std::string& error) {
    auto scan = scanTopLevel(rest, [&](size_t i) { return isBlank(rest[i]); });
    const size_t i = scan.at;
    if (scan.unclosedBracket || scan.unterminatedQuote) {
        error = scan.unterminatedQuote ? "unterminated quote in the path" : "missing ']' in the path";
        return false;
    }
    path = rest.substr(0, i);
    std::string after = trimmed(rest.substr(i));
    size_t blank = 0;
    while (blank < after.size() && !isBlank(after[blank]))
        ++blank;
    op = after.substr(0, blank);
    value = trimmed(after.substr(blank));
    if (path.empty() || op.empty()) {
        error = "expect takes a path, an operator and a value";
        return false;
    }
    if (value.empty()) {
        error = "expect needs a value after '" + op + "'";
        return false;
    }
    return true;
}

const char* const kHostMethods[] = {"setLang",         "addGold",        "onIapCallback",
                                    "callCustomEvent", "getSkillOkTime", "getCanOpenPartyTime",
                                    "isAllPartyOpened"};

bool parseLine(const std::string& source, Command& c, std::string& error) {
    c.source = source;
    const std::string body = trimmed(source);
    size_t blank = 0;
    while (blank < body.size() && !isBlank(body[blank]))
        ++blank;
    const std::string name = body.substr(0, blank);
    const std::string rest = trimmed(body.substr(blank));

    if (name == "expect") {
        c.kind = Command::Kind::Expect;
        std::string path, op, value;
        if (!splitExpect(rest, path, op, value, error)) return false;
        std::string pathError;
        if (!parsePath(path, c.jsonPath, pathError)) {
            error = "bad path '" + path + "': " + pathError;
            return false;
        }
        if (!parseCompareOp(op, c.op)) {
            error = "unknown operator '" + op + "' (==, !=, <, <=, >, >=, contains)";
            return false;
        }
        c.expectedText = value;
        c.expected = parseExpectedValue(value);
        return true;
    }

    std::vector<std::string> words;
    if (!splitWords(rest, words, error)) return false;
    auto wantArgs = [&](size_t n, const char* usage) {
        if (words.size() == n) return true;
        error = std::string("usage: ") + usage;
        return false;
    };
    auto number = [&](const std::string& s, float& out, const char* what) {
        double v = 0;
        if (!parseNumber(s, v)) {
            error = std::string(what) + " '" + s + "' is not a number";
            return false;
        }
        out = static_cast<float>(v);
        return true;
    };

    if (name == "frames") {
        c.kind = Command::Kind::Frames;
        if (!wantArgs(1, "frames N")) return false;
        if (!parseInt64(words[0], c.count) || c.count < 0) {
            error = "frames wants a whole number of frames, 0 or more, not '" + words[0] + "'";
            return false;
        }
        return true;
    }
    if (name == "wait") {
        c.kind = Command::Kind::Wait;
        if (!wantArgs(1, "wait SECONDS")) return false;
        double seconds = 0;
        if (!parseNumber(words[0], seconds) || seconds < 0 || seconds > 1e9) {
            error = "wait wants seconds, 0 or more, not '" + words[0] + "'";
            return false;
        }
        c.count = std::llround(seconds * kFramesPerSecond);
        return true;
    }
    if (name == "tap") {
        c.kind = Command::Kind::Tap;
        return wantArgs(2, "tap X Y") && number(words[0], c.x, "x") && number(words[1], c.y, "y");
    }
    if (name == "touch") {
        c.kind = Command::Kind::Touch;
        if (!wantArgs(3, "touch down|move|up|cancel X Y")) return false;
        c.phase = words[0];
        if (c.phase != "down" && c.phase != "move" && c.phase != "up" && c.phase != "cancel") {
            error = "touch phase '" + c.phase + "' is not down, move or up, nor cancel";
            return false;
        }
        return number(words[1], c.x, "x") && number(words[2], c.y, "y");
    }
    if (name == "background" || name == "foreground") {
        c.kind = name == "background" ? Command::Kind::Background : Command::Kind::Foreground;
        return wantArgs(0, name == "background" ? "background" : "foreground");
    }
    if (name == "restart") {
        c.kind = Command::Kind::Restart;
        return wantArgs(0, "restart");
    }
    if (name == "clock") {
        if (words.size() == 1 && !words[0].empty() && (words[0][0] == '+' || words[0][0] == '-')) {
            c.kind = Command::Kind::ClockAdvance;
            std::string digits = words[0][0] == '+' ? words[0].substr(1) : words[0];
            if (!parseInt64(digits, c.count)) {
                error = "clock " + words[0] + ": not a whole number of seconds";
                return false;
            }
            return true;
        }
        if (words.size() == 2 && words[0] == "set") {
            c.kind = Command::Kind::ClockSet;
            if (!parseDateTime(words[1], c.count)) {
                error = "clock set wants YYYY-MM-DDTHH:MM:SS (local) or YYYY-MM-DDTHH:MM:SSZ, not '" +
                        words[1] + "'";
                return false;
            }
            return true;
        }
        error = "usage: clock +SECONDS | clock set YYYY-MM-DDTHH:MM:SS";
        return false;
    }
    if (name == "seed") {
        c.kind = Command::Kind::Seed;
        if (!wantArgs(1, "seed N")) return false;
        if (!parseInt64(words[0], c.count) || c.count < 0 || c.count > UINT32_MAX) {
            error = "seed wants a number from 0 to 4294967295, not '" + words[0] + "'";
            return false;
        }
        return true;
    }
    if (name == "screenshot" || name == "dump") {
        c.kind = name == "dump" ? Command::Kind::Dump : Command::Kind::Screenshot;
        if (!wantArgs(1, name == "dump" ? "dump PATH|-" : "screenshot PATH")) return false;
        c.path = words[0];
        if (c.kind == Command::Kind::Screenshot && c.path == "-") {
            error = "a screenshot needs a file";
            return false;
        }
        return true;
    }
    if (name == "host") {
        c.kind = Command::Kind::Host;
        if (words.empty()) {
            error = "usage: host METHOD ARGS...";
            return false;
        }
        c.method = words[0];
        c.args.assign(words.begin() + 1, words.end());
        bool known = false;
        for (const char* m : kHostMethods)
            known = known || c.method == m;
        if (!known) {
            error = "unknown host method '" + c.method + "'";
            return false;
        }
        int64_t v = 0;
        if (c.method == "setLang" || c.method == "addGold") {
            if (c.args.size() != 1 || !parseInt64(c.args[0], v) || v < INT32_MIN || v > INT32_MAX) {
                error = "host " + c.method + " wants one whole number";
                return false;
            }
        } else if (c.method == "onIapCallback") {
            if (c.args.size() != 2) {
                error = "usage: host onIapCallback ID,ID,... PRICE,PRICE,... (\"\" for an empty list)";
                return false;
            }
        } else if (c.method == "callCustomEvent") {
            if (c.args.size() != 1) {
                error = "usage: host callCustomEvent NAME";
                return false;
            }
        } else if (!c.args.empty()) {
            error = "host " + c.method + " takes no arguments";
            return false;
        }
        return true;
    }
    if (name == "save" || name == "saved") {
        c.kind = Command::Kind::Save;
        c.beforeStart = name == "saved";
        if (!wantArgs(3, c.beforeStart ? "saved KEY bool|int|float|double|string|bytes VALUE"
                                       : "save KEY bool|int|float|double|string|bytes VALUE"))
            return false;
        c.method = words[0];
        c.valueType = words[1];
        c.args = {words[2]};
        const std::string& v = words[2];
        double number = 0;
        int64_t whole = 0;
        if (c.valueType == "bool") {
            if (v != "true" && v != "false") {
                error = "a bool is true or false, not '" + v + "'";
                return false;
            }
        } else if (c.valueType == "int") {
            if (!parseInt64(v, whole) || whole < INT32_MIN || whole > INT32_MAX) {
                error = "'" + v + "' is not an int";
                return false;
            }
        } else if (c.valueType == "float" || c.valueType == "double") {
            if (!parseNumber(v, number)) {
                error = "'" + v + "' is not a number";
                return false;
            }
        } else if (c.valueType == "bytes") {
            if (!hexBytes(v)) {
                error = "bytes are written as pairs of hex digits, not '" + v + "'";
                return false;
            }
        } else if (c.valueType != "string") {
            error = "unknown type '" + c.valueType + "' (bool, int, float, double, string, bytes)";
            return false;
        }
        return true;
    }
    error = name.empty() ? "empty command" : "unknown command '" + name + "'";
    return false;
}

}  // namespace

bool parseScript(const std::string& text, std::vector<Command>& commands, ParseError& error) {
    commands.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    bool startLines = true;  // still in the lines that set up the start
    while (std::getline(in, raw)) {
        ++line;
        std::string source = trimmed(withoutComment(raw));
        if (source.empty()) continue;
        Command c;
        c.line = line;
        std::string reason;
        if (!parseLine(source, c, reason)) {
            error.line = line;
            error.reason = reason;
            return false;
        }
        if (c.kind == Command::Kind::Save && c.beforeStart && !startLines) {
            error.line = line;
            error.reason = "saved lines come first, with seed and clock lines (later: save, then restart)";
            return false;
        }
        startLines = startLines && isStartLine(c);
        commands.push_back(std::move(c));
    }
    return true;
}

// ---------------------------------------------------------------- the dump

namespace {

json storeValue(const engine::Store& store, const std::string& key, engine::StoreType type) {
    switch (type) {
        case engine::StoreType::Bool:
            return store.getBool(key);
        case engine::StoreType::Int:
            return store.getInt(key);
        case engine::StoreType::Float:
            return store.getFloat(key);
        case engine::StoreType::Double:
            return store.getDouble(key);
        case engine::StoreType::String:
            return store.getString(key);
        case engine::StoreType::Bytes: {
            // Flag lists and the album are MessagePack: show what they hold, else the bytes in hex.
            engine::Bytes bytes = store.getData(key);
            json decoded = json::from_msgpack(bytes, true, false);
            if (!decoded.is_discarded()) return decoded;
            std::ostringstream hex;
            for (uint8_t b : bytes)
                hex << std::hex << std::setw(2) << std::setfill('0') << int(b);
            return hex.str();
        }
    }
    return nullptr;
}

json finite(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

json managerState() {
    MVGameManager* m = MVGameManager::getInstance();
    json skills = json::array();
    for (const MVSkillData& s : m->skills)
        skills.push_back({{"index", s.index},
                          {"level", s.level},
                          {"state", s.state},
                          {"time", finite(s.time)},
                          {"duration", finite(s.duration)},
                          {"recovery", finite(s.recovery)},
                          {"cost", s.cost},
                          {"isFreeStart", s.isFreeStart}});
    json party = json::array();
    for (const MVPartyData& p : m->partyList)
        party.push_back({{"id", p.id},
                         {"level", p.level},
                         {"atk", finite(p.atk)},
                         {"lvUpCost", finite(p.lvUpCost)},
                         {"row", p.row},
                         {"isSquid", p.isSquid}});
    json shop = json::array();
    for (const MVShopData& s : m->shopItems)
        shop.push_back({{"productId", s.productId}, {"priceText", s.priceText}});
    return {
        {"coin", finite(m->coin)},
        {"gold", finite(m->gold)},
        {"stage", m->stage},
        {"map", m->map},
        {"index", m->index},
        {"playerLv", m->playerLv},
        {"playerAtk", finite(m->playerAtk)},
        {"criticalRate", m->criticalRate},
        {"skillCount", m->skillCount},
        {"cloneTimer", finite(m->cloneTimer)},
        {"skills", skills},
        {"waitCutLevels", m->waitCutLevels},
        {"partyList", party},
        {"partyLevels", m->partyLevels},
        {"partyCount", m->partyCount},
        {"partyAtkTotal", finite(m->partyAtkTotal)},
        {"enemyMaxHp", finite(m->enemyMaxHp)},
        {"enemyHp", finite(m->enemyHp)},
        {"isBossStage", m->isBossStage},
        {"isSettled", m->isSettled},
        {"bossTimeLeft", finite(m->bossTimeLeft)},
        {"bossTimeLimit", finite(m->bossTimeLimit)},
        {"isTrainingMode", m->isTrainingMode},
        {"trainingCount", m->trainingCount},
        {"openedEnemies", m->openedEnemies},
        {"shopItems", shop},
        {"bonusCharaShown", m->bonusCharaShown},
        {"isDebugMode", m->isDebugMode},
        {"transitionPause", m->transitionPause},
        {"popupPause", m->popupPause},
        {"tutorialPause", m->tutorialPause},
        {"adPause", m->adPause},
        {"dialogPause", m->dialogPause},
        {"isNowPause", m->isNowPause()},
    };
}

json nodeTree(const engine::Node* node) {
    json j = {
        {"class", demangledClass(node, typeid(*node))},
        {"name", node->getName()},
        {"tag", node->getTag()},
        {"x", node->getPositionX()},
        {"y", node->getPositionY()},
        {"z", node->getLocalZOrder()},
        {"visible", node->isVisible()},
        {"opacity", node->getOpacity()},
    };
    if (auto* label = dynamic_cast<const engine::Label*>(node)) j["text"] = label->getString();
    if (auto* button = dynamic_cast<const engine::Button*>(node)) j["title"] = button->getTitleText();
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        if (engine::Texture2D* texture = sprite->getTexture()) j["texture"] = texture->getPath();
    }
    if (auto* player = dynamic_cast<const ss::Player*>(node)) {
        j["animation"] = player->getCurrentPackName().empty()
                             ? std::string()
                             : player->getCurrentPackName() + "/" + player->getCurrentAnimationName();
        j["playing"] = player->isPlaying();
    }
    json children = json::array();
    for (const engine::Node* child : node->getChildren())
        children.push_back(nodeTree(child));
    j["children"] = std::move(children);
    return j;
}

const char* languageName(eMVLanguage lang) {
    switch (lang) {
        case eMVLanguageJapanese:
            return "ja";
        case eMVLanguageEnglish:
            return "en";
        case eMVLanguageChinese:
            return "zh";
    }
    return "?";
}

}  // namespace

json buildDump(const DumpExtras& extras) {
    json dump;
    dump["manager"] = managerState();

    engine::Store& store = engine::Store::getInstance();
    json values = json::object(), types = json::object();
    for (const std::string& key : store.keys()) {
        auto type = store.typeOf(key);
        if (!type) continue;
        values[key] = storeValue(store, key, *type);
        types[key] = engine::storeTypeName(*type);
    }
    dump["store"] = std::move(values);
    dump["storeTypes"] = std::move(types);

    auto* director = engine::Director::getInstance();
    json scenes = json::array();
    for (const auto& scene : director->getSceneStack())
        scenes.push_back(
            {{"class", demangledClass(scene.get(), typeid(*scene))}, {"name", scene->getName()}});
    dump["scenes"] = std::move(scenes);
    engine::Scene* running = director->getRunningScene();
    dump["scene"] = running ? nodeTree(running) : json(nullptr);

    json tutorial = json::array();
    for (int k = 0; k < MVTutorialManager::kFlagCount; ++k)
        if (MVTutorialManager::getInstance()->isRead(k)) tutorial.push_back(k);

    json boxes = json::array();
    for (const auto& box : engine::MessageBox::getShown())
        boxes.push_back({{"title", box.title}, {"message", box.message}});

    const int64_t now = engine::Clock::now();
    auto* harvest = director->getSceneStack().empty()
                        ? nullptr
                        : dynamic_cast<MVGameScene*>(director->getSceneStack().front().get());
    dump["runtime"] = {
        {"frames", director->getTotalFrames()},
        {"gameTime", director->getTotalTime()},
        {"clock", now},
        {"date", engine::Clock::formatLocal(now, "%Y-%m-%dT%H:%M:%S")},
        {"background", engine::Application::getInstance()->isInBackground()},
        {"lang", languageName(MVUtil::getLang())},
        {"gameHeight", Glimmora::game_height},
        {"adHeight", Glimmora::ad_height},
        {"contentScaleFactor", director->getContentScaleFactor()},
        {"mapResourcesLoaded", harvest && harvest->layer ? harvest->layer->mapResourcesLoaded : false},
        {"tutorialRead", tutorial},
        {"messageBoxes", boxes},
        {"adRequests", MVAdFunc::requests()},
        {"adSettingsListeners",
         engine::EventDispatcher::getInstance().listenerCount("ad_event_load_adsettings")},
        {"hostResult", extras.lastHostResult},
    };
    return dump;
}

// ---------------------------------------------------------------- the runner

struct ScenarioRunner::Stats {
    int64_t frames = 0;
    int taps = 0;
    int touches = 0;
    int trips = 0;
    int restarts = 0;
    int hostCalls = 0;
    int expects = 0;
    int clockMoves = 0;
    std::vector<std::string> screenshots;
    std::vector<std::string> dumps;
    double coinAtStart = 0, goldAtStart = 0;
    unsigned stageAtStart = 0;
    bool started = false;
    bool finished = false;
    int exitCode = 0;
    std::string failure;
};

ScenarioRunner::ScenarioRunner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), stats_(std::make_unique<Stats>()) {}

ScenarioRunner::~ScenarioRunner() = default;

std::string ScenarioRunner::where(const Command& c) const {
    return options_.scriptName + ":" + std::to_string(c.line);
}

bool ScenarioRunner::launch() {
    std::shared_ptr<Host> host = options_.hostFactory ? options_.hostFactory() : nullptr;
    return startRuntime(options_.runtime, std::move(host));
}

void ScenarioRunner::stepFrames(int64_t n) {
    const float dt = static_cast<float>(1.0 / kFramesPerSecond);
    for (int64_t i = 0; i < n; ++i) {
        stepFrame(dt);
        // The wall clock is held still by the runner and moves with the frames, a second per 60.
        wallRemainder_ += 1.0 / kFramesPerSecond;
        if (wallRemainder_ >= 1.0 - 1e-9) {
            engine::Clock::advance(1);
            wallRemainder_ -= 1.0;
        }
    }
    stats_->frames += n;
}

void ScenarioRunner::sendTouch(const std::string& phase, float x, float y) {
    engine::InputEvent e;
    e.type = phase == "down"     ? engine::InputEvent::Type::TouchBegan
             : phase == "move"   ? engine::InputEvent::Type::TouchMoved
             : phase == "cancel" ? engine::InputEvent::Type::TouchCancelled
                                 : engine::InputEvent::Type::TouchEnded;
    e.touchId = 0;
    e.designPoint = engine::Vec2(x, y);
    engine::Director::getInstance()->dispatchInputEvent(e);
}

int ScenarioRunner::runHost(const Command& c) {
    ++stats_->hostCalls;
    extras_.lastHostResult = nullptr;
    if (c.method == "setLang") {
        bridge::setLang(std::stoi(c.args[0]));
    } else if (c.method == "addGold") {
        bridge::addGold(std::stoi(c.args[0]));
    } else if (c.method == "onIapCallback") {
        bridge::onIapCallback(splitList(c.args[0]), splitList(c.args[1]));
    } else if (c.method == "callCustomEvent") {
        bridge::callCustomEvent(c.args[0]);
    } else if (c.method == "getSkillOkTime") {
        extras_.lastHostResult = bridge::getSkillOkTime();
    } else if (c.method == "getCanOpenPartyTime") {
        extras_.lastHostResult = bridge::getCanOpenPartyTime();
    } else if (c.method == "isAllPartyOpened") {
        extras_.lastHostResult = bridge::isAllPartyOpened();
    }
    if (!extras_.lastHostResult.is_null())
        out_ << c.method << " -> " << jsonText(extras_.lastHostResult) << "\n";
    return kExitOk;
}

int ScenarioRunner::execute(const Command& c) {
    using K = Command::Kind;
    switch (c.kind) {
        case K::Frames:
        case K::Wait:
            stepFrames(c.count);
            return kExitOk;
        case K::Tap:
            sendTouch("down", c.x, c.y);
            sendTouch("up", c.x, c.y);
            ++stats_->taps;
            return kExitOk;
        case K::Touch:
            sendTouch(c.phase, c.x, c.y);
            ++stats_->touches;
            return kExitOk;
        case K::Background:
            enterBackground();
            ++stats_->trips;
            return kExitOk;
        case K::Foreground:
            enterForeground();
            return kExitOk;
        case K::ClockAdvance:
            engine::Clock::advance(c.count);
            ++stats_->clockMoves;
            return kExitOk;
        case K::ClockSet:
            engine::Clock::setNow(c.count);
            wallRemainder_ = 0.0;
            ++stats_->clockMoves;
            return kExitOk;
        case K::Seed:
            engine::Random::seed(static_cast<uint32_t>(c.count));
            return kExitOk;
        case K::Host:
            return runHost(c);
        case K::Screenshot: {
            engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
            std::error_code ec;
            fs::path file(c.path);
            if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
            if (renderer == nullptr || !renderer->saveScreenshot(c.path)) {
                err_ << where(c) << ": screenshot " << c.path
                     << " could not be written (no frame drawn yet, or no renderer output)\n";
                return kExitCommandFailed;
            }
            stats_->screenshots.push_back(c.path);
            return kExitOk;
        }
        case K::Dump: {
            const std::string text = jsonText(buildDump(extras_), 2) + "\n";
            if (c.path == "-") {
                out_ << text;
            } else {
                std::error_code ec;
                fs::path file(c.path);
                if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
                std::ofstream f(c.path, std::ios::binary);
                f << text;
                if (!f) {
                    err_ << where(c) << ": dump " << c.path << " could not be written\n";
                    return kExitCommandFailed;
                }
            }
            stats_->dumps.push_back(c.path);
            return kExitOk;
        }
        case K::Expect: {
            const json dump = buildDump(extras_);
            std::optional<json> actual = evalPath(dump, c.jsonPath);
            ++stats_->expects;
            if (compareValues(actual, c.op, c.expected)) return kExitOk;
            err_ << where(c) << ": expect failed: " << c.source << "\n"
                 << "  path:     " << c.jsonPath.text << "\n"
                 << "  actual:   " << (actual ? jsonText(*actual) : std::string("(missing)")) << "\n"
                 << "  expected: " << compareOpText(c.op) << " " << jsonText(c.expected) << "\n";
            stats_->failure = "expect at line " + std::to_string(c.line) + " failed";
            return kExitExpectFailed;
        }
        case K::Save: {
            engine::Store& store = engine::Store::getInstance();
            const std::string& v = c.args[0];
            if (c.valueType == "bool")
                store.setBool(c.method, v == "true");
            else if (c.valueType == "int")
                store.setInt(c.method, std::stoi(v));
            else if (c.valueType == "float")
                store.setFloat(c.method, static_cast<float>(std::stod(v)));
            else if (c.valueType == "double")
                store.setDouble(c.method, std::stod(v));
            else if (c.valueType == "bytes")
                store.setData(c.method, *hexBytes(v));
            else
                store.setString(c.method, v);
            if (!store.flush()) {
                err_ << where(c) << ": the store could not be written\n";
                return kExitCommandFailed;
            }
            return kExitOk;
        }
        case K::Restart:
            stopRuntime();
            ++stats_->restarts;
            if (!launch()) {
                err_ << where(c) << ": the game could not be started again\n";
                return kExitCommandFailed;
            }
            return kExitOk;
    }
    return kExitOk;
}

int ScenarioRunner::runScript(const std::string& text) {
    std::vector<Command> commands;
    ParseError error;
    if (!parseScript(text, commands, error)) {
        err_ << options_.scriptName << ":" << error.line << ": " << error.reason << "\n";
        stats_->exitCode = kExitMalformed;
        stats_->failure = "line " + std::to_string(error.line) + " is malformed";
        return kExitMalformed;
    }
    // Scripts own the wall clock: it stands still unless frames pass or a `clock` line moves it.
    if (!engine::Clock::isFixed()) engine::Clock::setNow(engine::Clock::now());
    wallRemainder_ = 0.0;
    // The seed, clock and saved lines a script begins with set up the start: the game launches after them.
    size_t first = 0;
    if (!runtimeStarted()) {
        if (!options_.runtime.dataDir.empty()) engine::setDataDirectory(options_.runtime.dataDir);
        for (; first < commands.size() && isStartLine(commands[first]); ++first) {
            if (options_.recorder) options_.recorder->onCommand(commands[first]);
            if (int rc = execute(commands[first]); rc != kExitOk) {
                stats_->exitCode = rc;
                stats_->failure = "line " + std::to_string(commands[first].line) + " failed";
                return rc;
            }
        }
    }
    if (options_.recorder) options_.recorder->beforeLaunch(options_.runtime.lang);
    if (!runtimeStarted() && !launch()) {
        err_ << options_.scriptName << ": the game could not be started\n";
        stats_->exitCode = kExitCommandFailed;
        stats_->failure = "the game could not be started";
        return kExitCommandFailed;
    }
    stats_->started = true;
    MVGameManager* m = MVGameManager::getInstance();
    stats_->coinAtStart = m->coin;
    stats_->goldAtStart = m->gold;
    stats_->stageAtStart = m->stage;
    for (size_t i = first; i < commands.size(); ++i) {
        const Command& c = commands[i];
        if (options_.recorder) options_.recorder->onCommand(c);
        int rc = execute(c);
        if (rc != kExitOk) {
            stats_->exitCode = rc;
            if (stats_->failure.empty()) stats_->failure = "line " + std::to_string(c.line) + " failed";
            return rc;
        }
    }
    stats_->finished = true;
    return kExitOk;
}

std::string ScenarioRunner::summary() const {
    const Stats& s = *stats_;
    std::ostringstream text;
    text << "Played " << options_.scriptName << ": ";
    if (!s.started) {
        text << "nothing ran (" << s.failure << ").";
        return text.str();
    }
    text << s.frames << " frames (" << std::fixed << std::setprecision(1) << s.frames / kFramesPerSecond
         << " s of game time)";
    text << ", " << s.taps << (s.taps == 1 ? " tap" : " taps");
    if (s.touches > 0) text << ", " << s.touches << " touch events";
    if (s.trips > 0) text << ", " << s.trips << (s.trips == 1 ? " trip" : " trips") << " to the background";
    if (s.restarts > 0) text << ", " << s.restarts << (s.restarts == 1 ? " restart" : " restarts");
    if (s.hostCalls > 0) text << ", " << s.hostCalls << " host calls";
    text << ". ";
    if (runtimeStarted()) {
        MVGameManager* m = MVGameManager::getInstance();
        text << std::setprecision(0) << "Acorns went from " << s.coinAtStart << " to " << m->coin
             << ", golden seeds from " << s.goldAtStart << " to " << m->gold << ", the stage from "
             << s.stageAtStart << " to " << m->stage << ". ";
        std::string stack;
        for (const auto& scene : engine::Director::getInstance()->getSceneStack()) {
            if (!stack.empty()) stack += " > ";
            stack +=
                scene->getName().empty() ? demangledClass(scene.get(), typeid(*scene)) : scene->getName();
        }
        text << "Scene stack at the end: " << (stack.empty() ? "(none)" : stack) << ". ";
    }
    if (!s.screenshots.empty()) {
        text << s.screenshots.size() << (s.screenshots.size() == 1 ? " screenshot" : " screenshots")
             << " written (";
        for (size_t i = 0; i < s.screenshots.size(); ++i)
            text << (i ? ", " : "") << s.screenshots[i];
        text << "). ";
    }
    if (s.expects > 0) text << s.expects << " expectations checked. ";
    text << (s.finished ? "Finished." : "Stopped early: " + s.failure + ".");
    return text.str();
}

}  // namespace glimmora::scenario
