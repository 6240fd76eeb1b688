// Saved values as JSON: the one conversion the save tool and the runner's dump share.
#include "app/SavedValueJson.h"

#include <gtest/gtest.h>

#include <string>

#include "app/ScenarioDump.h"
#include "engine/assets/FileUtils.h"
#include "engine/store/Store.h"

namespace {

using nlohmann::json;

engine::Bytes hex(const std::string& text) {
    engine::Bytes out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// `depth` arrays each holding the next, around one empty array: depth + 1 levels.
engine::Bytes nestedArrays(size_t depth) {
    engine::Bytes out(depth, 0x91);  // fixarray of one element
    out.push_back(0x90);             // the empty array at the bottom
    return out;
}

}  // namespace

TEST(SavedValueJson, MessagePackValuesAsTheToolsShowThem) {
    struct Case {
        const char* bytes;
        const char* shown;  // JSON text; nullptr: not one MessagePack value
    } const cases[] = {
        {"93c3c2c3", "[true,false,true]"},                                 // a flag list
        {"82a16101a1629201cb3ff8000000000000", R"({"a":1,"b":[1,1.5]})"},  // the album's shape
        {"d0ff", "-1"},
        {"c403010203", R"({"bin":"010203"})"},
        {"d40105", R"({"ext":1,"data":"05"})"},
        {"8101a178", R"({"1":"x"})"},                    // a key that is not a string is shown as its JSON
        {"81820102a1610304", R"({"{1:2,\"a\":3}":4})"},  // once: its own keys are not quoted again
        {"818181010203c0", R"({"{{1:2}:3}":null})"},
        {"cb7ff0000000000000", R"("inf")"},  // JSON holds no infinity
        {"", nullptr},
        {"93c3c2", nullptr},      // shorter than its header says
        {"c3c3", nullptr},        // two values
        {"dd7fffffff", nullptr},  // an array header promising more than there is
        {"c1", nullptr},          // a byte MessagePack never uses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto value = glimmora::msgpackToJson(hex(c.bytes));
        if (c.shown == nullptr) {
            EXPECT_FALSE(value.has_value()) << value->dump();
        } else {
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, json::parse(c.shown));
        }
    }
}

TEST(SavedValueJson, NestingStopsAtTheOneLimit) {
    // 64 arrays deep (63 around the empty one) is the most; the same as 64 brackets in a JSON text.
    ASSERT_TRUE(glimmora::msgpackToJson(nestedArrays(glimmora::kMaxJsonDepth - 1)).has_value());
    EXPECT_FALSE(glimmora::msgpackToJson(nestedArrays(glimmora::kMaxJsonDepth)).has_value());
    // Deep enough to exhaust the stack of anything that recursed into it.
    EXPECT_FALSE(glimmora::msgpackToJson(nestedArrays(100000)).has_value());

    EXPECT_EQ(glimmora::jsonTextDepth("12"), 0);
    EXPECT_EQ(glimmora::jsonTextDepth(R"([1,{"a":[2]}])"), 3);
    EXPECT_EQ(glimmora::jsonTextDepth(R"(["[[[[", "\"[[["])"), 1);  // brackets inside strings do not count
    EXPECT_EQ(glimmora::jsonTextDepth(std::string(100000, '[')), 100000);
}

TEST(SavedValueJson, MapKeysNestedInMapKeysStayShort) {
    // 81 bytes: forty maps of one entry, each the key of the one around it. Quoting each key inside
    // the next doubled the text at every level.
    engine::Bytes keys(40, 0x81);
    keys.push_back(0x01);
    keys.insert(keys.end(), 40, 0xc0);
    ASSERT_EQ(keys.size(), 81u);
    engine::Store& store = engine::Store::getInstance();
    store.setData("ud_mv_lot_album", keys);
    const json shown = glimmora::savedValueJson(store, "ud_mv_lot_album", engine::StoreType::Bytes);
    ASSERT_TRUE(shown.is_object());
    ASSERT_EQ(shown.size(), 1u);
    const std::string key = shown.begin().key();
    EXPECT_EQ(key.rfind("{{{{{{{{", 0), 0u) << key;
    EXPECT_LE(key.size(), glimmora::kMaxKeyText + std::string("…").size());
    EXPECT_EQ(key.substr(key.size() - std::string("…").size()), "…");  // shortened, and says so

    // A long key of any kind is cut too; a string key is data and shown whole.
    struct Case {
        engine::Bytes bytes;
        bool shortened;
    } cases[] = {
        {[] {
             engine::Bytes b{0x81, 0xdc, 0x03, 0xe8};  // an array of 1,000 ones as the key
             b.insert(b.end(), 1000, 0x01);
             b.push_back(0xc0);
             return b;
         }(),
         true},
        {[] {
             engine::Bytes b{0x81, 0xda, 0x01, 0x00};  // a string key of 256 letters
             b.insert(b.end(), 256, 'k');
             b.push_back(0xc0);
             return b;
         }(),
         false},
    };
    for (const Case& c : cases) {
        auto value = glimmora::msgpackToJson(c.bytes);
        ASSERT_TRUE(value.has_value());
        const std::string k = value->begin().key();
        if (c.shortened)
            EXPECT_EQ(k.size(), glimmora::kMaxKeyText + std::string("…").size()) << k;
        else
            EXPECT_EQ(k, std::string(256, 'k'));
    }
}

TEST(SavedValueJson, EveryStoreTypeReadsAsOneJsonValue) {
    engine::Store& store = engine::Store::getInstance();
    store.setBool("b", true);
    store.setInt("i", -7);
    store.setFloat("f", 0.1f);
    store.setDouble("d", 12.5);
    store.setDouble("inf", -1.0 / 0.0);
    store.setString("s", "ab");
    store.setData("flags", hex("93c3c2c3"));
    store.setData("raw", hex("c1ff"));
    store.setData("deep", nestedArrays(100000));
    const struct {
        const char* key;
        engine::StoreType type;
        json shown;
    } cases[] = {
        {"b", engine::StoreType::Bool, true},
        {"i", engine::StoreType::Int, -7},
        {"f", engine::StoreType::Float, 0.1},  // the float's shortest text, not 0.10000000149011612
        {"d", engine::StoreType::Double, 12.5},
        {"inf", engine::StoreType::Double, "-inf"},
        {"s", engine::StoreType::String, "ab"},
        {"flags", engine::StoreType::Bytes, json::parse("[true,false,true]")},
        {"raw", engine::StoreType::Bytes, "c1ff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(glimmora::savedValueJson(store, c.key, c.type), c.shown);
    }
    // Too deep to decode: its hex, 91 for every array and 90 for the empty one at the bottom.
    std::string deepHex;
    for (int i = 0; i < 100000; ++i)
        deepHex += "91";
    EXPECT_TRUE(glimmora::savedValueJson(store, "deep", engine::StoreType::Bytes) == deepHex + "90");
}

TEST(SavedValueJson, TheDumpShowsPicturesRelativeToTheirAssetFolder) {
    auto& files = engine::FileUtils::getInstance();
    files.setDefaultResourceRootPath("/opt/pack/");
    files.setSearchPaths({"/home/me/art/", "morvel/"});
    EXPECT_EQ(glimmora::scenario::assetPathInDump("/opt/pack/morvel/ui/btn/red.png"), "ui/btn/red.png");
    EXPECT_EQ(glimmora::scenario::assetPathInDump("/home/me/art/ui/btn/red.png"), "ui/btn/red.png");
    EXPECT_EQ(glimmora::scenario::assetPathInDump("/opt/pack/fonts/a.ttf"), "fonts/a.ttf");
    // Not from an asset folder (a downloaded banner): kept whole.
    EXPECT_EQ(glimmora::scenario::assetPathInDump("/data/banner.png"), "/data/banner.png");
}
