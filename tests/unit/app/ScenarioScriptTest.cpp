// The scenario language: script parsing, the JSON paths of `expect` and its comparisons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"

using namespace glimmora::scenario;
using nlohmann::json;

namespace {

// Uses EXPECT because the ASSERT macros need a void function. Should the script parse after all,
// the caller gets an error without a fitting line or reason, and its own checks fail too.
ParseError parseFailure(const std::string& script) {
    std::vector<Command> commands;
    ParseError error;
    EXPECT_FALSE(parseScript(script, commands, error)) << script;
    return error;
}

// A failed parse is reported with its line and reason but still returns, so callers check the size
// before they index into the result.
std::vector<Command> parseOk(const std::string& script) {
    std::vector<Command> commands;
    ParseError error;
    EXPECT_TRUE(parseScript(script, commands, error)) << "line " << error.line << ": " << error.reason;
    return commands;
}

// Keeps two outcomes apart: a path that does not parse fails the test, while an empty result means
// a valid path that leads to nothing in root.
std::optional<json> at(const json& root, const std::string& path) {
    JsonPath p;
    std::string error;
    EXPECT_TRUE(parsePath(path, p, error)) << path << ": " << error;
    return evalPath(root, p);
}

}  // namespace

// Each faulty line is set between valid ones, and the parser must name its line and give a reason
// containing the listed text. The "saved" cases depend on this: they are well formed except for
// the float out of range, but a frames line already stands before them.
TEST(ScenarioScript, MalformedLinesReportTheirLineAndReason) {
    // Several values sit just past a limit. The largest float is about 3.4e38, so -3.5e38 is
    // refused; 1e400 exceeds even a double, hence "not a number" instead of a range message. 65
    // brackets are one more than the 64 allowed, and the 100,000 check that refusing deep nesting
    // does not itself exhaust the stack.
    struct Case {
        std::string line;
        const char* reason;  // a part of the message
    } const cases[] = {
        {"frames", "usage: frames N"},
        {"frames -1", "whole number"},
        {"frames 2.5", "whole number"},
        {"wait soon", "seconds"},
        {"tap 10", "usage: tap X Y"},
        {"tap 10 high", "'high' is not a number"},
        {"touch sideways 1 2", "not down, move or up"},
        {"background now", "usage: background"},
        {"clock 5", "usage: clock"},
        {"clock set 2026-02-31T10:00:00", "YYYY-MM-DD"},
        {"clock set 2026-03-01 10:00:00", "usage: clock"},
        {"seed -1", "seed wants"},
        {"host", "usage: host"},
        {"host chargeCard 5", "unknown host method 'chargeCard'"},
        {"host setLang ja", "one whole number"},
        {"host onIapCallback a,b", "usage: host onIapCallback"},
        {"host isAllPartyOpened 1", "takes no arguments"},
        {"host callCustomEvent \"open", "unterminated quote"},
        {"screenshot -", "needs a file"},
        {"dump", "usage: dump"},
        {"expect $.a ~= 1", "unknown operator '~='"},
        {"expect $.a[ == 1", "missing ']'"},
        {"expect $.a[x] == 1", "neither an index"},
        {"expect $.a ==", "needs a value after '=='"},
        {"expect", "a path, an operator and a value"},
        {"expect $.a.. == 1", "must follow '..'"},
        {"save k colour red", "unknown type 'colour'"},
        {"save k int many", "not an int"},
        {"save k bytes 0g", "pairs of hex digits"},
        {"save k bytes abc", "pairs of hex digits"},
        {"saved k int 1", "saved lines come first"},
        // No value the store's type cannot hold, as `glimmora save set` refuses them.
        {"save k float 1e300", "beyond the range of a float"},
        {"save k float -3.5e38", "beyond the range of a float"},
        {"saved k float 1e300", "beyond the range of a float"},
        {"save k double 1e400", "not a number"},
        {"save k double nan", "not a number"},
        {"tap 1e300 5", "beyond the range of a float"},
        // Comparing and printing walk a value recursively: its nesting has the tools' one limit.
        {"expect $.a == " + std::string(65, '[') + std::string(65, ']'), "deeper than 64"},
        {"expect $.a == " + std::string(100000, '[') + std::string(100000, ']'), "deeper than 64"},
        {"jump 3", "unknown command 'jump'"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters because the longest case holds 200,000 brackets.
        SCOPED_TRACE(c.line.substr(0, 80));
        // A comment and a blank line before the faulty one: the number counts every line.
        ParseError error = parseFailure(std::string("# setup\n\nframes 1\n") + c.line + "\nframes 1\n");
        EXPECT_EQ(error.line, 4);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    }
}

TEST(ScenarioScript, CommentsQuotesAndArguments) {
    std::vector<Command> c = parseOk(
        "# a whole-line comment\n"
        "frames 3   # and a trailing one\n"
        "wait 0.5\n"
        "tap 320.5 100\n"
        "touch move 1 2\n"
        "clock +90\n"
        "clock -30\n"
        "clock set 2026-03-01T10:00:00Z\n"
        "host onIapCallback id1,id2 \"¥120,¥ 360\"\n"
        "host onIapCallback \"\" \"\"\n"
        "expect $.scene..[?name=\"a b\"].text == \"x # y\"  # the first # is text\n"
        "save ud_mv_coin_count double 12.5\n");
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].kind, Command::Kind::Frames);
    // The meaning of count depends on the command: frames for "frames" and "wait", seconds to move
    // for a signed clock line, and a Unix time for "clock set".
    EXPECT_EQ(c[0].count, 3);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].count, 30);  // half a second at 60 frames a second
    EXPECT_FLOAT_EQ(c[2].x, 320.5f);
    EXPECT_EQ(c[3].phase, "move");
    EXPECT_EQ(c[4].count, 90);
    EXPECT_EQ(c[5].count, -30);
    EXPECT_EQ(c[6].count, 1772359200);
    // Quotes hold an argument with a space together and are removed from it. The method name is
    // not among the args.
    EXPECT_EQ(c[7].args, (std::vector<std::string>{"id1,id2", "¥120,¥ 360"}));
    // Quoted empty arguments are kept. If they were dropped, the call would have too few arguments
    // and be refused like "host onIapCallback a,b".
    EXPECT_EQ(c[8].args, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(c[9].kind, Command::Kind::Expect);
    EXPECT_EQ(c[9].expected, json("x # y"));
    // The space inside the quoted filter does not end the path, so its last step is still the
    // member after the filter.
    EXPECT_EQ(c[9].jsonPath.steps.back().key, "text");
    EXPECT_EQ(c[10].kind, Command::Kind::Save);
}

TEST(ScenarioScript, DateTimesAreLocalUnlessMarkedUtc) {
    // Tokyo is nine hours ahead of UTC and has no summer time, so a local time wrongly read as UTC
    // would be off by 32400 seconds.
    setenv("TZ", "Asia/Tokyo", 1);
    // Makes the C library take up the changed TZ before the first conversion.
    tzset();
    int64_t local = 0, utc = 0;
    ASSERT_TRUE(parseDateTime("2026-03-01T09:00:00", local));
    ASSERT_TRUE(parseDateTime("2026-03-01T00:00:00Z", utc));
    EXPECT_EQ(local, utc);  // 09:00 in Tokyo is midnight UTC
    // The refused forms are a month 13, a 29 February in a year that is not a leap year, hour 24,
    // a date without a time, a numeric offset, and text after the Z.
    for (const char* bad : {"2026-13-01T00:00:00", "2026-02-29T00:00:00", "2026-03-01T24:00:00", "2026-03-01",
                            "2026-03-01T00:00:00+09", "2026-03-01T00:00:00ZZ"}) {
        int64_t t = 0;
        EXPECT_FALSE(parseDateTime(bad, t)) << bad;
    }
}

// The document is built for the awkward cases: a key containing a dot, a real member called
// "length", and two labels with text at different depths.
TEST(ScenarioScript, PathsReachMembersIndicesFiltersAndDepth) {
    const json doc = json::parse(R"({
        "manager": {"gold": 12, "skills": [{"index": 0, "level": 2}, {"index": 1, "level": 0}]},
        "store": {"ud.dotted": "x", "length": 7},
        "scene": {"class": "Scene", "name": "", "children": [
            {"class": "Layer", "name": "layer", "children": [
                {"class": "Label", "name": "title", "text": "Hello", "children": []},
                {"class": "Panel", "name": "popup", "tag": 3, "children": [
                    {"class": "Label", "name": "", "text": "1,234", "children": []}]}]}]}
    })");
    // A search with ".." takes the first match in document order, so "$.scene..text" gives
    // "Hello", while searching below popup gives "1,234". Negative indices count from the end:
    // with two skills, -1 is the second and -3 leads nowhere. "length" gives the size of an array
    // or a string unless the object has a member of that name.
    struct Case {
        const char* path;
        const char* expected;  // JSON text, or nullptr when the path leads nowhere
    } const cases[] = {
        {"$.manager.gold", "12"},
        {"manager.gold", "12"},
        {"$.manager.skills[1].index", "1"},
        {"$.manager.skills[-1].index", "1"},
        {"$.manager.skills[2]", nullptr},
        {"$.manager.skills[-3]", nullptr},
        {"$.manager.skills.length", "2"},
        {"$.store.length", "7"},  // a real member wins over the size
        {"$.scene.children[0].name.length", "5"},
        {"$.store[\"ud.dotted\"]", "\"x\""},
        {"$.manager.skills[?level=2].index", "0"},
        {"$.manager.skills[?level=9]", nullptr},
        {"$.scene..[?name=title].text", "\"Hello\""},
        {"$.scene..[?name=\"popup\"].tag", "3"},
        {"$.scene..[?name=popup]..text", "\"1,234\""},
        {"$.scene..text", "\"Hello\""},
        {"$.scene..missing", nullptr},
        {"$.manager.gold.value", nullptr},
        {"$.nothing.here", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<json> value = at(doc, c.path);
        if (c.expected == nullptr) {
            // The message is built only when the expectation fails, which is when a value is
            // present, so the dereference holds.
            EXPECT_FALSE(value.has_value()) << value->dump();
        } else {
            // ASSERT leaves the test here on a missing value, before the next line dereferences
            // it.
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, json::parse(c.expected));
        }
    }
}

// Numbers compare by value, with room for rounding, and text that reads as a number counts as one,
// so "1772359200" is greater than 1772359199. Booleans are not numbers: true does not equal 1 and
// has no order against 0. "contains" looks for an element in an array, a part in a string and a
// key in an object. A missing value equals null, differs from 0 and contains nothing.
TEST(ScenarioScript, ComparisonsFollowTheValueKinds) {
    struct Case {
        const char* actual;  // JSON text, or nullptr for a missing value
        const char* op;
        const char* expected;  // as written in a script
        bool holds;
    } const cases[] = {
        {"12", "==", "12", true},
        {"12.0", "==", "12", true},
        {"0.30000000000000004", "==", "0.3", true},
        {"12", "!=", "13", true},
        {"\"seeds_10\"", "==", "seeds_10", true},
        {"\"seeds_10\"", "==", "\"seeds_10\"", true},
        {"\"1772359200\"", "==", "1772359200", true},  // time stamps are saved as text
        {"\"1772359200\"", ">", "1772359199", true},
        {"true", "==", "true", true},
        {"true", "==", "1", false},
        {"false", "!=", "true", true},
        {"[1,2]", "==", "[1,2]", true},
        {"[1,2]", "contains", "2", true},
        {"[1,2]", "contains", "3", false},
        {"\"Forward >\"", "contains", "ward", true},
        {"{\"a\":1}", "contains", "a", true},
        {"{\"a\":1}", "contains", "b", false},
        {"5", "<", "6", true},
        {"5", "<=", "5", true},
        {"5", ">", "5", false},
        {"5", ">=", "5", true},
        {"\"abc\"", "<", "6", false},  // not a number: no order
        {"true", ">", "0", false},
        {nullptr, "==", "null", true},
        {nullptr, "!=", "0", true},
        {nullptr, "==", "0", false},
        {nullptr, "contains", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.actual ? c.actual : "(missing)") + " " + c.op + " " + c.expected);
        CompareOp op;
        // ASSERT, because op has no value to compare with unless the operator was recognised.
        ASSERT_TRUE(parseCompareOp(c.op, op));
        // Stays empty for a missing value, the same form in which evalPath reports a path that
        // leads nowhere.
        std::optional<json> actual;
        if (c.actual != nullptr) actual = json::parse(c.actual);
        // The expected side goes through the script's own reading of values, so seeds_10 with and
        // without quotes must both match the same string.
        EXPECT_EQ(compareValues(actual, op, parseExpectedValue(c.expected)), c.holds);
    }
}
