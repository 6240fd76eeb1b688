/*
 * Turns the text of a scenario into a list of Command values, or into the number and reason of the
 * first bad line. parseScript strips and counts lines, parseLine looks the first word up in
 * kCommands, and the entry's parser checks the arguments and fills the fields that
 * ScenarioRunner::execute reads. Ranges and spellings are settled here, so that execute can use
 * the values as they come. environmentLines stands apart: it reads the raw text for assignments
 * and ignores the commands.
 */
#include "app/ScenarioScript.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <sstream>

#include "app/SavedValueJson.h"
#include "app/ScenarioText.h"

namespace glimmora::scenario {

// Reads a fixed-width date and time, with a final Z for UTC and without one for the machine's time
// zone, so the form without Z can name another instant on another machine. seconds is written only
// on success.
bool parseDateTime(const std::string& text, int64_t& seconds) {
    std::tm tm{};
    int year, month, day, hour, minute, second;
    char tail = '\0';
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                        &second, &tail);
    const bool utc = n == 7 && tail == 'Z' && text.back() == 'Z';
    if (!(n == 6 || utc)) return false;
    // The length test refuses what sscanf lets through: 2024-1-2T3:4:5 fills six fields but has 14
    // characters, not 19.
    if (text.size() != (utc ? 20u : 19u)) return false;
    // A second of 60 is let in and rolls over: 12:00:60 becomes 12:01:00, while 23:59:60 changes
    // the day and is refused further down.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
        year < 1970)
        return false;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime work out whether daylight saving time holds on that date; 0 would shift
    // summer times by an hour where it is in use.
    tm.tm_isdst = -1;
    std::time_t t = utc ? timegm(&tm) : std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    // mktime and timegm roll 31 February over into March; such a date is a typo.
    if (tm.tm_mday != day || tm.tm_mon != month - 1) return false;
    seconds = static_cast<int64_t>(t);
    return true;
}

namespace {

// What a command's parser is given: the words after the command's name, and the same rest of the
// line as written (expect reads its path and value from the text, not from words).
struct Line {
    std::string rest;
    std::vector<std::string> words;
};

using Parser = bool (*)(const Line& line, Command& c, std::string& error);

bool wantArgs(const Line& line, size_t n, const char* usage, std::string& error) {
    if (line.words.size() == n) return true;
    error = std::string("usage: ") + usage;
    return false;
}

bool coordinate(const std::string& s, float& out, const char* what, std::string& error) {
    double v = 0;
    if (!parseNumber(s, v)) {
        error = std::string(what) + " '" + s + "' is not a number";
        return false;
    }
    // Tested as a double first, because converting a value outside the range of a float is
    // undefined; 1e39 is refused here.
    if (std::fabs(v) > std::numeric_limits<float>::max()) {
        error = std::string(what) + " '" + s + "' is beyond the range of a float";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// Splits an expect line's rest into path, operator and the value (the remainder of the line).
bool splitExpect(const std::string& rest, std::string& path, std::string& op, std::string& value,
                 std::string& error) {
    // The path ends at the first blank outside brackets and quotes, so a filter may contain
    // blanks. From a.b >= 10 20 come the path a.b, the operator >= and the value 10 20, which
    // keeps its inner blank.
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

// Checks the path, then the operator, then the value, and reports the first that is wrong. Depth
// is measured on the text before parseExpectedValue builds anything from it.
bool parseExpect(const Line& line, Command& c, std::string& error) {
    std::string path, op, value;
    if (!splitExpect(line.rest, path, op, value, error)) return false;
    std::string pathError;
    if (!parsePath(path, c.jsonPath, pathError)) {
        error = "bad path '" + path + "': " + pathError;
        return false;
    }
    if (!parseCompareOp(op, c.op)) {
        error = "unknown operator '" + op + "' (==, !=, <, <=, >, >=, contains)";
        return false;
    }
    // Comparing and printing a value walk it recursively: refuse one nested past the tools' limit.
    if (jsonTextDepth(value) > kMaxJsonDepth) {
        error = "the value nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    c.expectedText = value;
    c.expected = parseExpectedValue(value);
    return true;
}

bool parseFrames(const Line& line, Command& c, std::string& error) {
    if (!wantArgs(line, 1, "frames N", error)) return false;
    if (!parseInt64(line.words[0], c.count) || c.count < 0) {
        error = "frames wants a whole number of frames, 0 or more, not '" + line.words[0] + "'";
        return false;
    }
    return true;
}

bool parseWait(const Line& line, Command& c, std::string& error) {
    if (!wantArgs(line, 1, "wait SECONDS", error)) return false;
    double seconds = 0;
    // The upper limit keeps the frame count computed below well inside what llround can return.
    if (!parseNumber(line.words[0], seconds) || seconds < 0 || seconds > 1e9) {
        error = "wait wants seconds, 0 or more, not '" + line.words[0] + "'";
        return false;
    }
    // At 60 frames a second, 0.5 gives 30 frames, 0.01 gives 0.6 and rounds to 1, and 0.005 gives
    // 0.3 and rounds to no frame at all.
    c.count = std::llround(seconds * kFramesPerSecond);
    return true;
}

bool parseTap(const Line& line, Command& c, std::string& error) {
    return wantArgs(line, 2, "tap X Y", error) && coordinate(line.words[0], c.x, "x", error) &&
           coordinate(line.words[1], c.y, "y", error);
}

bool parseTouch(const Line& line, Command& c, std::string& error) {
    if (!wantArgs(line, 3, "touch down|move|up|cancel X Y", error)) return false;
    c.phase = line.words[0];
    // sendTouch takes an unknown phase for an up, so a misspelt one has to be stopped here.
    if (c.phase != "down" && c.phase != "move" && c.phase != "up" && c.phase != "cancel") {
        error = "touch phase '" + c.phase + "' is not down, move or up, nor cancel";
        return false;
    }
    return coordinate(line.words[1], c.x, "x", error) && coordinate(line.words[2], c.y, "y", error);
}

bool parseBackground(const Line& line, Command&, std::string& error) {
    return wantArgs(line, 0, "background", error);
}

bool parseForeground(const Line& line, Command&, std::string& error) {
    return wantArgs(line, 0, "foreground", error);
}

bool parseRestart(const Line& line, Command&, std::string& error) {
    return wantArgs(line, 0, "restart", error);
}

bool parseQuit(const Line& line, Command&, std::string& error) {
    return wantArgs(line, 0, "quit", error);
}

// Serves two kinds and overrides the one parseLine set from the table. A sign is required for a
// move: clock 90 gets the usage text, clock +90 moves forward and clock -30 back.
bool parseClock(const Line& line, Command& c, std::string& error) {
    const auto& words = line.words;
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
            error =
                "clock set wants YYYY-MM-DDTHH:MM:SS (local) or YYYY-MM-DDTHH:MM:SSZ, not '" + words[1] + "'";
            return false;
        }
        return true;
    }
    error = "usage: clock +SECONDS | clock set YYYY-MM-DDTHH:MM:SS";
    return false;
}

bool parseSeed(const Line& line, Command& c, std::string& error) {
    if (!wantArgs(line, 1, "seed N", error)) return false;
    // The upper bound makes the cast to uint32_t in execute lossless; a larger seed would silently
    // become another one.
    if (!parseInt64(line.words[0], c.count) || c.count < 0 || c.count > UINT32_MAX) {
        error = "seed wants a number from 0 to 4294967295, not '" + line.words[0] + "'";
        return false;
    }
    return true;
}

bool parseTaps(const Line& line, Command& c, std::string& error) {
    if (line.words.empty() || line.words.size() > 2) {
        error = "usage: taps N [SEED]";
        return false;
    }
    if (!parseInt64(line.words[0], c.count) || c.count < 0 || c.count > 100000000) {
        error = "taps wants a whole number of taps from 0 to 100000000, not '" + line.words[0] + "'";
        return false;
    }
    // Without a second word c.seed keeps its default. Zero is a seed like any other, so the test
    // allows it.
    if (line.words.size() == 2 && (!parseInt64(line.words[1], c.seed) || c.seed < 0 || c.seed > UINT32_MAX)) {
        error = "the seed of taps is a number from 0 to 4294967295, not '" + line.words[1] + "'";
        return false;
    }
    return true;
}

bool parseCheckpoint(const Line& line, Command& c, std::string& error) {
    // -1 in both fields stands for no limits given, and runCheckpoint then tests only that coin
    // and gold have not fallen. The two slacks come together or not at all, and a slack of 0
    // allows no growth.
    c.count = -1;
    c.memorySlackKiB = -1;
    if (line.words.empty()) return true;
    if (line.words.size() != 2) {
        error = "usage: checkpoint [NODE_SLACK MEMORY_SLACK_KIB]";
        return false;
    }
    if (!parseInt64(line.words[0], c.count) || c.count < 0 || !parseInt64(line.words[1], c.memorySlackKiB) ||
        c.memorySlackKiB < 0) {
        error =
            "checkpoint wants two whole numbers, 0 or more: the nodes and the KiB it allows above the first";
        return false;
    }
    return true;
}

bool parseScreenshot(const Line& line, Command& c, std::string& error) {
    if (!wantArgs(line, 1, "screenshot PATH", error)) return false;
    c.path = line.words[0];
    if (c.path == "-") {
        error = "a screenshot needs a file";
        return false;
    }
    return true;
}

bool parseDump(const Line& line, Command& c, std::string& error) {
    if (!wantArgs(line, 1, "dump PATH|-", error)) return false;
    c.path = line.words[0];
    return true;
}

// The native methods a script may call, with what each takes.
enum class HostArgs { None, OneInt, TwoLists, OneName };
struct HostMethod {
    const char* name;
    HostArgs args;
};
// The names a script may use. A new one also needs a branch in runHost, where a name that matches
// nothing is passed over without an error.
constexpr HostMethod kHostMethods[] = {
    {"setLang", HostArgs::OneInt},         {"addGold", HostArgs::OneInt},
    {"onIapCallback", HostArgs::TwoLists}, {"callCustomEvent", HostArgs::OneName},
    {"getSkillOkTime", HostArgs::None},    {"getCanOpenPartyTime", HostArgs::None},
    {"isAllPartyOpened", HostArgs::None},
};

bool parseHost(const Line& line, Command& c, std::string& error) {
    if (line.words.empty()) {
        error = "usage: host METHOD ARGS...";
        return false;
    }
    c.method = line.words[0];
    c.args.assign(line.words.begin() + 1, line.words.end());
    const HostMethod* method = nullptr;
    for (const HostMethod& m : kHostMethods)
        if (c.method == m.name) method = &m;
    if (method == nullptr) {
        error = "unknown host method '" + c.method + "'";
        return false;
    }
    int64_t v = 0;
    switch (method->args) {
        case HostArgs::OneInt:
            // The limits are those of a 32-bit int, because runHost reads the text with stoi,
            // which throws on a number too large for it.
            if (c.args.size() != 1 || !parseInt64(c.args[0], v) || v < INT32_MIN || v > INT32_MAX) {
                error = "host " + c.method + " wants one whole number";
                return false;
            }
            return true;
        case HostArgs::TwoLists:
            if (c.args.size() != 2) {
                error = "usage: host onIapCallback ID,ID,... PRICE,PRICE,... (\"\" for an empty list)";
                return false;
            }
            return true;
        case HostArgs::OneName:
            if (c.args.size() != 1) {
                error = "usage: host " + c.method + " NAME";
                return false;
            }
            return true;
        case HostArgs::None:
            if (!c.args.empty()) {
                error = "host " + c.method + " takes no arguments";
                return false;
            }
            return true;
    }
    return true;
}

// The same values `glimmora save set` accepts: no number the store's type cannot hold.
bool parseSaveValue(const Line& line, Command& c, std::string& error) {
    // beforeStart has to be set before this call, as it picks the usage text; parseSave and
    // parseSaved do so.
    if (!wantArgs(line, 3,
                  c.beforeStart ? "saved KEY bool|int|float|double|string|bytes VALUE"
                                : "save KEY bool|int|float|double|string|bytes VALUE",
                  error))
        return false;
    // method is reused for the key; the value stays text in args[0] and is converted by execute
    // when the line is played.
    c.method = line.words[0];
    c.valueType = line.words[1];
    c.args = {line.words[2]};
    const std::string& v = line.words[2];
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
        // A value such as 1e39 is a fine double but becomes infinite as a float, so it is refused
        // for one type and allowed for the other.
        if (c.valueType == "float" && !std::isfinite(static_cast<float>(number))) {
            error = "'" + v + "' is beyond the range of a float";
            return false;
        }
    } else if (c.valueType == "bytes") {
        if (!hexToBytes(v)) {
            error = "bytes are written as pairs of hex digits, not '" + v + "'";
            return false;
        }
    } else if (c.valueType != "string") {
        error = "unknown type '" + c.valueType + "' (bool, int, float, double, string, bytes)";
        return false;
    }
    return true;
}

bool parseSave(const Line& line, Command& c, std::string& error) {
    c.beforeStart = false;
    return parseSaveValue(line, c, error);
}

// A `saved` line holds what a save line does, written before the game starts (a start line).
bool parseSaved(const Line& line, Command& c, std::string& error) {
    // execute writes both forms in the same way; the flag decides whether the line may run before
    // the launch.
    c.beforeStart = true;
    return parseSaveValue(line, c, error);
}

struct CommandEntry {
    const char* name;
    Command::Kind kind;  // a parser may refine it (clock)
    bool splitsWords;    // false: the parser reads the rest of the line as written
    Parser parse;
};

// Names are compared whole, so tap and taps do not clash and the order of entries is free. A new
// kind of command needs a line here and a case in execute. expect is the one entry that reads its
// line unsplit, since its value may hold quotes and blanks that must stay.
constexpr CommandEntry kCommands[] = {
    {"frames", Command::Kind::Frames, true, parseFrames},
    {"wait", Command::Kind::Wait, true, parseWait},
    {"tap", Command::Kind::Tap, true, parseTap},
    {"taps", Command::Kind::Taps, true, parseTaps},
    {"checkpoint", Command::Kind::Checkpoint, true, parseCheckpoint},
    {"touch", Command::Kind::Touch, true, parseTouch},
    {"background", Command::Kind::Background, true, parseBackground},
    {"foreground", Command::Kind::Foreground, true, parseForeground},
    {"clock", Command::Kind::ClockAdvance, true, parseClock},
    {"seed", Command::Kind::Seed, true, parseSeed},
    {"host", Command::Kind::Host, true, parseHost},
    {"screenshot", Command::Kind::Screenshot, true, parseScreenshot},
    {"dump", Command::Kind::Dump, true, parseDump},
    {"expect", Command::Kind::Expect, false, parseExpect},
    {"restart", Command::Kind::Restart, true, parseRestart},
    {"quit", Command::Kind::Quit, true, parseQuit},
    {"save", Command::Kind::Save, true, parseSave},
    {"saved", Command::Kind::Save, true, parseSaved},
};

bool parseLine(const std::string& source, Command& c, std::string& error) {
    c.source = source;
    const std::string body = trimmed(source);
    size_t blank = 0;
    while (blank < body.size() && !isBlank(body[blank]))
        ++blank;
    const std::string name = body.substr(0, blank);
    for (const CommandEntry& entry : kCommands) {
        if (name != entry.name) continue;
        Line line;
        line.rest = trimmed(body.substr(blank));
        if (entry.splitsWords && !splitWords(line.rest, line.words, error)) return false;
        // Set before the parser runs: parseClock changes the kind for clock set, and a later
        // assignment would undo that.
        c.kind = entry.kind;
        return entry.parse(line, c, error);
    }
    error = name.empty() ? "empty command" : "unknown command '" + name + "'";
    return false;
}

}  // namespace

// Tells which lines may be played before the game exists. parseScript uses it to place saved lines
// and runScript to find where the launch belongs, so a change here moves both.
bool isStartLine(const Command& c) {
    return c.kind == Command::Kind::Seed || c.kind == Command::Kind::ClockSet ||
           c.kind == Command::Kind::ClockAdvance || (c.kind == Command::Kind::Save && c.beforeStart);
}

bool parseScript(const std::string& text, std::vector<Command>& commands, ParseError& error) {
    commands.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    bool startLines = true;  // still in the lines that set up the start
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the number matches the one an editor shows.
        ++line;
        std::string source = trimmed(withoutComment(raw));
        if (source.empty()) continue;
        Command c;
        c.line = line;
        std::string reason;
        // On failure commands still holds the lines parsed before the bad one.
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
        // Once false it stays false. After a seed, a saved and a frames line, a further saved line
        // is refused, while a later seed is accepted and played in its turn.
        startLines = startLines && isStartLine(c);
        commands.push_back(std::move(c));
    }
    return true;
}

// Collects NAME=VALUE pairs from lines that begin with exactly #!env and a blank. Pairs keep their
// order and duplicates stay in, and a line that does not fit is passed over without an error.
std::vector<std::pair<std::string, std::string>> environmentLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.rfind("#!env ", 0) != 0) continue;
        const std::string assignment = line.substr(6);
        const size_t eq = assignment.find('=');
        // The first = divides the text, so A=b=c gives A and b=c, and A= gives an empty value. =x
        // has no name and a bare A has no =, so both are skipped.
        if (eq == 0 || eq == std::string::npos) continue;
        found.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
    }
    return found;
}

}  // namespace glimmora::scenario
