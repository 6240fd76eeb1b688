// The path list's pattern language: what a line expands to, and the lines it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/base/DataDir.h"
#include "tools/assetgen/AssetList.h"
#include "tools/assetgen/Painters.h"

namespace {

using assetgen::AssetEntry;

// Feeds single lines of the path list to the expander and compares the entries that come out:
// paths, sizes, options, sheets and frame names. expand supplies a fixed line number and returns
// the entries, and pathsOf reduces them to their paths so that a whole expansion compares as one
// vector. Lines that must be refused, and whole files, go to the library directly, because those
// tests look at the return value and the message. The last test loads the real list and checks its
// entries against each other and against the painters.
std::vector<AssetEntry> expand(const std::string& line, std::string* error = nullptr) {
    std::vector<AssetEntry> out;
    std::string err;
    bool ok = assetgen::expandAssetLine(line, 7, out, err);
    // Reports "" on success whatever err holds, so a caller can test for acceptance by comparing
    // with the empty string.
    if (error) *error = ok ? "" : err;
    return out;
}

std::vector<std::string> pathsOf(const std::vector<AssetEntry>& entries) {
    std::vector<std::string> paths;
    for (const auto& e : entries)
        paths.push_back(e.path);
    return paths;
}

// The last brace varies fastest: {s:0..1}_{f:00..01} gives 0_00, 0_01, 1_00, 1_01. The digits
// written in a range set the padding, so 08..10 gives 08, 09, 10. A later {v} repeats the value
// already chosen and adds no entries, and a choice may be empty, as in {c:|cheer/}.
TEST(AssetList, ExpandsRangesChoicesVariablesAndLanguages) {
    struct Case {
        const char* line;
        std::vector<std::string> paths;
    } cases[] = {
        {"ui/seed/{n:00..02}.png seedpile 120x100", {"ui/seed/00.png", "ui/seed/01.png", "ui/seed/02.png"}},
        {"chara/wait/00_{s:0..1}_{f:00..01}.png pair 200x200",
         {"chara/wait/00_0_00.png", "chara/wait/00_0_01.png", "chara/wait/00_1_00.png",
          "chara/wait/00_1_01.png"}},
        {"enemy/{v:08..10}/enemy_{v}_ko_.png veg 240x300",
         {"enemy/08/enemy_08_ko_.png", "enemy/09/enemy_09_ko_.png", "enemy/10/enemy_10_ko_.png"}},
        {"chara/walk/{c:|cheer/}05_00.png friend 96x96",
         {"chara/walk/05_00.png", "chara/walk/cheer/05_00.png"}},
        {"ui/popup/failed{lang}.png title 440x90",
         {"ui/popup/failed.png", "ui/popup/failed_en.png", "ui/popup/failed_zh.png"}},
        {"ui/stage/-1.png stagepic 432x60", {"ui/stage/-1.png"}},
        {"   # a comment only", {}},
        {"", {}},
        {"sound/se/coin.mp3 se kind=coin  # trailing comment", {"sound/se/coin.mp3"}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto entries = expand(c.line, &error);
        EXPECT_EQ(error, "") << c.line;
        // Vector equality checks the order of the expansion as well as its contents.
        EXPECT_EQ(pathsOf(entries), c.paths) << c.line;
    }
}

TEST(AssetList, CarriesSizesOptionsAndFrameNames) {
    // Choices keep their written order, so entry 0 is red and entry 1 is gray.
    auto entries = expand("ui/btn/{c:red|gray}_long.png button 400x90 color={c} pressed=1");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].kind, "button");
    EXPECT_EQ(entries[1].width, 400);
    EXPECT_EQ(entries[1].height, 90);
    EXPECT_EQ(entries[1].param("color"), "gray") << "an option takes the value chosen for its own path";
    EXPECT_EQ(entries[1].intParam("pressed"), 1);
    EXPECT_EQ(entries[1].intParam("missing", 9), 9);
    // 7 is the line number expand passes in; each entry keeps it for later messages.
    EXPECT_EQ(entries[0].line, 7);

    auto coloured = expand("ui/a.png icon 4x4 color=#e8503c # the red one");
    ASSERT_EQ(coloured.size(), 1u);
    EXPECT_EQ(coloured[0].param("color"), "#e8503c") << "a '#' inside a word is not a comment";
    // One parameter means the words after the free-standing '#' were dropped and not read as
    // options.
    EXPECT_EQ(coloured[0].params.size(), 1u);

    auto langs = expand("x/t{lang}.png title 10x10 words=ja|en|zh");
    ASSERT_EQ(langs.size(), 3u);
    // The fallback "?" tells an empty value from an absent one: the base file does carry lang, set
    // to "".
    EXPECT_EQ(langs[0].param("lang", "?"), "") << "Japanese is the base file";
    EXPECT_EQ(langs[2].param("lang"), "_zh");
    EXPECT_EQ(assetgen::wordsOf(langs[0]), "ja");
    EXPECT_EQ(assetgen::wordsOf(langs[1]), "en");
    EXPECT_EQ(assetgen::wordsOf(langs[2]), "zh");
    // The words are split at '|', and '~' stands for a space inside a word, so the second choice
    // reads "Retry boss".
    EXPECT_EQ(assetgen::wordsOf(expand("x/b.png button 10x10 words=ボス|Retry~boss|魔王")[0]), "Retry boss")
        << "a picture without language variants shows the English words";

    // The part before the colon is the sheet and the part after it the frame. Two ranges of two
    // values give 00, 00_unopened, 01, 01_unopened, which is why index 1 is the unopened frame and
    // index 2 is the first of field 01.
    auto frames =
        expand("map/bg/bg.plist:{f:00..01}{u:|_unopened}.png mapframe 534x440 field={f} locked={u}");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1].sheet(), "map/bg/bg.plist");
    EXPECT_EQ(frames[1].frameName(), "00_unopened.png");
    EXPECT_EQ(frames[1].param("locked"), "_unopened");
    EXPECT_EQ(frames[2].param("field"), "01");
    // An empty sheet name marks an entry that is a file of its own; the pack tests sort entries by
    // this.
    EXPECT_EQ(expand("ui/a.png icon 4x4")[0].sheet(), "");
}

TEST(AssetList, RefusesMalformedLines) {
    const char* bad[] = {
        "ui/a.png",                              // no kind
        "ui/{n:00..02.png icon 4x4",             // unclosed brace
        "ui/{n:05..02}.png icon 4x4",            // reversed range
        "ui/{n:a..b}.png icon 4x4",              // not numbers
        "ui/{n:0..5000}.png icon 4x4",           // runaway range
        "ui/{n}.png icon 4x4",                   // a variable never chosen
        "ui/{:a|b}.png icon 4x4",                // a variable without a name
        "ui/a.png icon 4x4 loose",               // an option without '='
        "ui/a.png icon 4x4 =3",                  // an option without a name
        "ui/a.png icon 4x4 color={c:red|blue}",  // an option may not open a new range
        "ui/a.png icon 4x4 color={c}",           // nor name an unknown variable
    };
    for (const char* line : bad) {
        std::string error;
        std::vector<AssetEntry> out;
        // Called without the expand helper so that the returned bool and the line number, here 3,
        // are both under test.
        EXPECT_FALSE(assetgen::expandAssetLine(line, 3, out, error)) << line;
        EXPECT_NE(error.find("line 3"), std::string::npos) << "the message names the line: " << error;
    }
}

TEST(AssetList, LoadingStopsAtTheFirstBadLineAndReportsAMissingFile) {
    std::string file = engine::dataDirectory() + "/paths.txt";
    std::ofstream(file) << "ui/a.png icon 4x4\n\nui/{b.png icon 4x4\nui/c.png icon 4x4\n";
    std::vector<AssetEntry> out;
    std::string error;
    EXPECT_FALSE(assetgen::loadAssetList(file, out, error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;

    out.clear();
    EXPECT_FALSE(assetgen::loadAssetList(engine::dataDirectory() + "/none.txt", out, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// The real list: it loads, names each file once, and every kind it uses can be made.
TEST(AssetList, TheRealListIsConsistent) {
    std::vector<AssetEntry> entries;
    std::string error;
    ASSERT_TRUE(assetgen::loadAssetList(GLIMMORA_ASSET_LIST, entries, error)) << error;
    // Keeps the loops below from passing on a list that is nearly empty.
    EXPECT_GT(entries.size(), 1000u);
    // Sheets are gathered in a first pass, so a frame may be listed before the sheet it belongs
    // to.
    std::set<std::string> seen, sheets;
    for (const auto& e : entries) {
        EXPECT_TRUE(seen.insert(e.path).second) << "named twice: " << e.path << " (line " << e.line << ")";
        if (e.kind == "sheet") sheets.insert(e.path);
    }
    for (const auto& e : entries) {
        // These four kinds skip the painter, pictogram and size checks; duplicates among them were
        // still caught above.
        if (e.kind == "external" || e.kind == "sheet" || e.kind == "se" || e.kind == "bgm") continue;
        EXPECT_NE(assetgen::findPainter(e.kind), nullptr) << e.path << ": kind " << e.kind;
        // a pictogram name nobody paints would quietly come out as a plain disc
        std::string shape = e.kind == "icon" ? e.param("shape", "star") : e.param("icon");
        // For kinds other than icon the pictogram is optional, and an empty name means there is
        // none to check.
        if (!shape.empty()) {
            EXPECT_TRUE(assetgen::knowsIcon(shape)) << e.path << ": shape " << shape;
        }
        EXPECT_TRUE(e.width > 0 && e.height > 0) << e.path << " has no size";
        if (!e.sheet().empty()) {
            // A frame's path only names its sheet, so the sheet needs an entry of its own with
            // kind "sheet".
            EXPECT_EQ(sheets.count(e.sheet()), 1u) << e.path << ": its sheet is not listed";
        }
    }
}

}  // namespace
