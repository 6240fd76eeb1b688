/*
 * Feeds JSON text to parseJsonToValue and to JsonDocument::parse and checks what comes out, then
 * writes an engine Value as text and parses it back. The first route gives a Value tree and a
 * success flag; the second gives a document whose root node is indexed step by step and read
 * through getters that take a default. Malformed text goes through both, so they must refuse the
 * same inputs. Log lines are counted through the engine's shared log sink, which is taken over for
 * one input at a time.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/json/Json.h"

namespace {

using engine::JsonDocument;
using engine::Value;

// Collects log lines of level Warn and above while it lives. The sink's lambda keeps a pointer to
// this object, so the object must stay where it was built until its destructor clears the sink.
struct LogCapture {
    LogCapture() {
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warn) lines.push_back(line);
        });
    }
    // The body runs before the vector is destroyed, so no line can reach a dead vector. It clears
    // the sink and restores no earlier one, so captures cannot be nested.
    ~LogCapture() { engine::setLogSink(nullptr); }
    std::vector<std::string> lines;
};

TEST(JsonValue, DocumentBecomesEngineValues) {
    // Starts as the opposite of the expected result, so a parser that never sets the flag fails
    // the test.
    bool ok = false;
    Value v = engine::parseJsonToValue(
        R"({"n": 3, "big": 3000000000, "neg": -7, "f": 1.5, "s": "あいう", "b": true, "z": null,
            "list": [1, "two", [3]], "obj": {"k": "v"}})",
        &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(v.getType(), Value::Type::Map);
    const auto& m = v.asValueMap();
    EXPECT_EQ(m.at("n").getType(), Value::Type::Int);
    EXPECT_EQ(m.at("n").asInt(), 3);
    // Past 32 bits an integer keeps its value as a double instead of wrapping.
    EXPECT_EQ(m.at("big").getType(), Value::Type::Double);
    EXPECT_DOUBLE_EQ(m.at("big").asDouble(), 3000000000.0);
    EXPECT_EQ(m.at("neg").asInt(), -7);
    EXPECT_DOUBLE_EQ(m.at("f").asDouble(), 1.5);
    EXPECT_EQ(m.at("s").asString(), "あいう");
    EXPECT_TRUE(m.at("b").asBool());
    EXPECT_TRUE(m.at("z").isNull());
    const auto& list = m.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2].asValueVector().at(0).asInt(), 3);
    EXPECT_EQ(m.at("obj").asValueMap().at("k").asString(), "v");
}

TEST(JsonValue, MalformedInputGivesNullAndALogLine) {
    // The 300 nested arrays are well-formed and refused for depth alone. Since 100 levels pass in
    // the next test, the limit lies between the two.
    const std::vector<std::string> bad = {
        "",
        "{",
        "[1, 2",
        R"({"a": })",
        "{'single': 1}",
        "nul",
        "[1,]",
        "\xff\xfe garbage",
        "\"\xc3\x28\"",  // invalid UTF-8 inside a string
        "{} trailing",
        std::string(300, '[') + std::string(300, ']'),  // deeper than we accept
    };
    for (const auto& text : bad) {
        LogCapture log;
        bool ok = true;
        Value v = engine::parseJsonToValue(text, &ok);
        EXPECT_FALSE(ok) << text.substr(0, 40);
        EXPECT_TRUE(v.isNull()) << text.substr(0, 40);
        // Counted before the second parse below, so the single line belongs to parseJsonToValue
        // alone.
        EXPECT_EQ(log.lines.size(), 1u) << text.substr(0, 40);
        JsonDocument doc = JsonDocument::parse(text);
        EXPECT_FALSE(doc.isValid());
        EXPECT_FALSE(doc.getError().empty());
        EXPECT_TRUE(doc.root().isNull());
        // Indexing a null node gives a null node again, by key or by position, so a chain needs no
        // check at each step and ends in the default, 42.
        EXPECT_EQ(doc.root()["x"][0].getInt("y", 42), 42);
    }
}

TEST(JsonValue, ModerateNestingIsAccepted) {
    std::string text = std::string(100, '[') + "7" + std::string(100, ']');
    bool ok = false;
    Value v = engine::parseJsonToValue(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v.getType(), Value::Type::Vector);
}

// The shape of the ad settings: numbers sent as strings, keys that may be missing.
TEST(JsonNode, TypedGettersWithDefaults) {
    JsonDocument doc = JsonDocument::parse(
        R"([{"pid": "97", "ad_data": [{"sid": "2", "per": "50"}, {"sid": 3, "per": 30.9}, {"per": "x"}]},
            {"ad_data": "not a list"}])");
    ASSERT_TRUE(doc.isValid());
    auto root = doc.root();
    ASSERT_TRUE(root.isArray());
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root[0].getInt("pid"), 97);
    auto shares = root[0]["ad_data"];
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0].getInt("sid"), 2);
    EXPECT_EQ(shares[0].getInt("per"), 50);
    EXPECT_EQ(shares[1].getInt("sid"), 3);
    // The fraction is dropped, not rounded: 30.9 gives 30.
    EXPECT_EQ(shares[1].getInt("per"), 30);
    EXPECT_EQ(shares[2].getInt("sid", -1), -1);  // missing
    EXPECT_EQ(shares[2].getInt("per", 0), 0);    // not a number
    EXPECT_EQ(root[1].getInt("pid", 0), 0);
    EXPECT_EQ(root[1]["ad_data"].size(), 0u);  // a string has no elements
    EXPECT_TRUE(root[1]["ad_data"][0].isNull());
    EXPECT_TRUE(root[5].isNull());
    // A negative index is out of range; it does not count from the end.
    EXPECT_TRUE(root[-1].isNull());
    EXPECT_TRUE(root["key of an array"].isNull());
}

TEST(JsonNode, LenientConversionTable) {
    JsonDocument doc = JsonDocument::parse(
        R"({"i": 12, "f": 2.75, "si": "34", "sf": " 5.5 ", "sx": "12abc", "t": true, "no": null,
            "huge": 1e300, "o": {}, "s": "text", "u": 18446744073709551615})");
    ASSERT_TRUE(doc.isValid());
    auto r = doc.root();
    // What the four getters must return for one key. The loop passes -1, -1.0, "<def>" and false
    // as defaults, so those values mean a refused conversion; in the bool column alone, false
    // cannot be told from a real false.
    struct Case {
        const char* key;
        int asInt;
        double asDouble;
        std::string asString;
        bool asBool;
    };
    // A numeric string may have spaces around it, yet getString returns them unchanged. "12abc" is
    // refused whole, not read as 12. Numbers too large for an int stop at 2147483647, while
    // getDouble still gives their size.
    const Case cases[] = {
        {"i", 12, 12.0, "12", true},
        {"f", 2, 2.75, "2.75", true},
        {"si", 34, 34.0, "34", false},  // only "true"/"1" strings read as true
        {"sf", 5, 5.5, " 5.5 ", false},
        {"sx", -1, -1.0, "12abc", false},
        {"t", 1, 1.0, "<def>", true},
        {"no", -1, -1.0, "<def>", false},
        {"huge", 2147483647, 1e300, "1.0000000000000001e+300", true},
        {"o", -1, -1.0, "<def>", false},
        {"s", -1, -1.0, "text", false},
        {"u", 2147483647, 18446744073709551615.0, "18446744073709551615", true},
        {"missing", -1, -1.0, "<def>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(r.getInt(c.key, -1), c.asInt);
        EXPECT_DOUBLE_EQ(r.getDouble(c.key, -1.0), c.asDouble);
        EXPECT_EQ(r.getString(c.key, "<def>"), c.asString);
        EXPECT_EQ(r.getBool(c.key, false), c.asBool);
    }
    // Presence does not depend on type: the object under "o" fails all four conversions and still
    // counts.
    EXPECT_TRUE(r.has("o"));
    EXPECT_FALSE(r.has("missing"));
}

TEST(JsonNode, ViewsOutliveTheirDocument) {
    engine::JsonNode banner;
    {
        JsonDocument doc = JsonDocument::parse(R"({"banners": [{"images": {"en": "https://x/e.png"}}]})");
        // The document dies at the end of this block, so the node itself has to keep the parsed
        // data alive for the reads below.
        banner = doc.root()["banners"][0];
    }
    EXPECT_EQ(banner["images"].getString("en"), "https://x/e.png");
    EXPECT_EQ(banner.toValue().asValueMap().at("images").asValueMap().at("en").asString(), "https://x/e.png");
}

TEST(JsonWrite, RoundTripsAndStaysValid) {
    engine::ValueMap m;
    m["name"] = Value("Nuvo \"&\" Tivvy\n");
    m["level"] = Value(12);
    m["gold"] = Value(2.5);
    m["flags"] = Value(engine::ValueVector{Value(true), Value(false)});
    m["nothing"] = Value();
    m["bad"] = Value(std::string("\xff"));  // not UTF-8: replaced, never thrown
    std::string text = engine::valueToJson(Value(m));
    bool ok = false;
    Value back = engine::parseJsonToValue(text, &ok);
    // Shows that the odd entries did not spoil the text as a whole; "gold" and "bad" are not
    // compared further.
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(back.asValueMap().at("name").asString(), "Nuvo \"&\" Tivvy\n");
    EXPECT_EQ(back.asValueMap().at("level").asInt(), 12);
    EXPECT_EQ(back.asValueMap().at("flags").asValueVector().size(), 2u);
    EXPECT_TRUE(back.asValueMap().at("nothing").isNull());
    // JSON has no notation for infinity, so null keeps the output parseable.
    EXPECT_EQ(engine::valueToJson(Value(std::numeric_limits<double>::infinity())), "null");
}

}  // namespace
