/*
 * Checks the logger's level filter, replaceable sink and once-per-key logging, then the typed
 * reads, nesting and equality of Value. The logger keeps its sink and level between calls, and the
 * sinks here capture locals by reference, so each Log test puts a null sink back before those
 * locals go.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Value.h"

namespace {

using engine::LogLevel;
using engine::Value;

TEST(Log, LevelFiltersAndTheSinkSeesWhatPasses) {
    std::vector<std::pair<LogLevel, std::string>> seen;
    engine::setLogSink([&](LogLevel level, const std::string& line) { seen.emplace_back(level, line); });
    engine::setLogLevel(LogLevel::Warn);
    engine::logDebug("debug %d", 1);
    engine::logInfo("info %d", 2);
    engine::logWarn("warn %d", 3);
    engine::logError("error %s", "four");
    // Lowering the threshold lets the next debug line through, so the third entry is "debug 5",
    // while "debug 1" and "info 2" were dropped under Warn.
    engine::setLogLevel(LogLevel::Debug);
    engine::logDebug("debug %d", 5);
    engine::setLogSink(nullptr);
    engine::setLogLevel(LogLevel::Info);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(LogLevel::Warn, std::string("warn 3")));
    EXPECT_EQ(seen[1], std::make_pair(LogLevel::Error, std::string("error four")));
    EXPECT_EQ(seen[2], std::make_pair(LogLevel::Debug, std::string("debug 5")));
}

TEST(Log, OnceLogsAKeyOnlyTheFirstTime) {
    int lines = 0;
    engine::setLogSink([&](LogLevel, const std::string&) { ++lines; });
    // Six calls with two distinct keys leave two lines.
    for (int i = 0; i < 3; ++i) {
        engine::logOnce("missing:a.png", "a.png missing");
        engine::logOnce("missing:b.png", "b.png missing");
    }
    engine::setLogSink(nullptr);
    EXPECT_EQ(lines, 2);
}

TEST(Value, HoldsEachKindAndComparesByContent) {
    engine::ValueMap payload{
        {"id", Value(7)}, {"name", Value("acorn")}, {"rate", Value(1.5)}, {"on", Value(true)}};
    Value v(payload);
    EXPECT_EQ(v.getType(), Value::Type::Map);
    EXPECT_EQ(v.asValueMap().at("id").asInt(), 7);
    EXPECT_EQ(v.asValueMap().at("name").asString(), "acorn");
    EXPECT_DOUBLE_EQ(v.asValueMap().at("rate").asDouble(), 1.5);
    EXPECT_TRUE(v.asValueMap().at("on").asBool());
    EXPECT_EQ(v, Value(payload));
    // Editing the source map must not reach v, which still holds 7 and so now differs.
    payload["id"] = Value(8);
    EXPECT_NE(v, Value(payload));

    Value list(engine::ValueVector{Value(1), Value("2")});
    EXPECT_EQ(list.asValueVector().size(), 2u);
    EXPECT_TRUE(list.asValueMap().empty()) << "a list read as a map is an empty map";
    Value byInt(engine::ValueMapIntKey{{3, Value("three")}});
    EXPECT_EQ(byInt.asIntKeyMap().at(3).asString(), "three");

    // Kinds differ, values differ: 1 is not "1", and null is only null.
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value(), Value::Null);
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value("abc").asInt(), 0);
    // Leading blanks are skipped when a number is read, while text without a number gives 0.
    EXPECT_EQ(Value(" 2.5").asDouble(), 2.5);
}

}  // namespace
