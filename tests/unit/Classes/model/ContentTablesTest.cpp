// Every row of the content tables against the game's content sheet, value by value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/model/MVGameTemplates.h"

namespace {

// Holds a second, hand-written copy of the party, field and story tables and compares the game's
// tables with it row by row, by index. An intended change to the content therefore has to be made
// in both places, and inserting a row shifts the rows after it. The shop table has no copy here
// and is only checked for empty text.
struct PartyRow {
    // From row 2 on the numbers follow a pattern that helps to spot a typing slip. Attack rises by
    // 320 a row: 240, 560, 880. The step in cost itself grows by 640 a row: 2320 to 3280 is 960,
    // and 3280 to 4880 is 1600.
    int costBase, atkBase;
    float atkScale;
    float x, y;
    // Goes together with y: 0 is at 731, 1 at 685, 3 at 569, 4 at 503 and 5 at 437. The value 2
    // belongs to entry 0 alone, and -1 marks the three entries placed outside these lines (10, 18
    // and 26).
    int row;
    // Cannot be derived from the row: entries 8 and 9 both stand in row 1, yet only 8 has it set.
    bool inFrontOfRope;
};

struct FieldRow {
    // Across the whole table the friends lists hold each number from 1 to 30 exactly once, the
    // same range as the party entries after entry 0. The enemies lists do repeat numbers between
    // fields.
    std::vector<int> enemies, friends;
    // The same number can play different parts: 38 is the boss of field 0, the big boss of field 1
    // and an ordinary enemy in field 18.
    int boss, bigBoss;
    // Not derivable from the field's index: fields 6, 7 and 14 share one track, and field 5 uses
    // "10.mp3".
    std::string bgm;
};

// Party rows: costBase, atkBase, atkScale, x, y, row, inFrontOfRope.
const PartyRow kPartyRows[] = {
    {100, 100, 1.0f, 0, 0, 2, false},           // 0 Tivvy&Nuvo
    {500, 10, 1.0f, 290, 731, 0, false},        // 1 friendly ghost
    {2320, 240, 1.0f, 344, 731, 0, false},      // 2 squirrel
    {3280, 560, 1.0f, 400, 731, 0, false},      // 3 chicken
    {4880, 880, 1.0f, 450, 731, 0, false},      // 4 blue small animal
    {7120, 1200, 1.0f, 515, 731, 0, false},     // 5 Polite Nuvo
    {10000, 1520, 1.0f, 590, 731, 0, false},    // 6 monkey
    {13520, 1840, 1.0f, 380, 685, 1, false},    // 7 orange small animal
    {17680, 2160, 1.0f, 450, 685, 1, true},     // 8 raccoon
    {22480, 2480, 1.0f, 520, 685, 1, false},    // 9 pink capybara
    {27920, 2800, 1.0f, 536, 838, -1, false},   // 10 dragon
    {34000, 3120, 1.0f, 590, 685, 1, true},     // 11 fox
    {40720, 3440, 1.0f, 290, 569, 3, true},     // 12 dappled stray cat
    {48080, 3760, 1.0f, 350, 569, 3, false},    // 13 mouse
    {56080, 4080, 1.0f, 410, 569, 3, false},    // 14 pink small animal
    {64720, 4400, 1.0f, 470, 569, 3, false},    // 15 yellow squirrel
    {74000, 4720, 1.0f, 530, 569, 3, false},    // 16 pink chicken
    {83920, 5040, 1.0f, 590, 569, 3, false},    // 17 horse
    {94480, 5360, 1.0f, 0, 0, -1, false},       // 18 giant squid
    {105680, 5680, 1.0f, 300, 503, 4, false},   // 19 capybara
    {117520, 6000, 1.0f, 380, 503, 4, false},   // 20 pig
    {130000, 6320, 1.0f, 440, 503, 4, false},   // 21 pink squirrel
    {143120, 6640, 1.0f, 515, 503, 4, false},   // 22 purple small animal
    {156880, 6960, 1.0f, 590, 503, 4, false},   // 23 blue chicken
    {171280, 7280, 1.0f, 280, 437, 5, true},    // 24 stray cat
    {186320, 7600, 1.0f, 350, 437, 5, false},   // 25 grey capybara
    {202000, 7920, 1.0f, 108, 854, -1, false},  // 26 alien
    {218320, 8240, 1.0f, 410, 437, 5, false},   // 27 green small animal
    {235280, 8560, 1.0f, 470, 437, 5, false},   // 28 blue squirrel
    {252880, 8880, 1.0f, 530, 437, 5, false},   // 29 green chicken
    {271120, 9200, 1.0f, 590, 437, 5, false},   // 30 "nene" cat
};
const FieldRow kFieldRows[] = {
    {{0, 5, 36, 1}, {1, 2}, 38, 41, "00.mp3"},          // 0 Nuvo's Fields
    {{45, 1, 22, 41, 5}, {3, 4}, 16, 38, "00.mp3"},     // 1 Farm
    {{49, 50, 27, 1}, {6}, 10, 11, "01.mp3"},           // 2 Mushroom Forest
    {{8, 49, 50, 27}, {7, 8}, 10, 12, "01.mp3"},        // 3 Mushroom Village
    {{27, 29, 9, 11}, {5}, 13, 32, "02.mp3"},           // 4 Moon
    {{29, 9, 32, 13, 23}, {9, 10}, 32, 42, "10.mp3"},   // 5 Space
    {{0, 5, 49, 50, 43}, {11}, 3, 25, "03.mp3"},        // 6 Snow Country
    {{6, 5, 49, 50, 43}, {12}, 3, 25, "03.mp3"},        // 7 Snowy Night
    {{9, 47, 41, 30}, {13}, 33, 46, "04.mp3"},          // 8 Zombie Town
    {{9, 47, 33, 31, 46}, {14, 15}, 12, 41, "04.mp3"},  // 9 Halloween Night
    {{18, 51, 30, 4}, {16, 17}, 17, 19, "05.mp3"},      // 10 Desert
    {{18, 51, 29, 52, 17}, {19}, 19, 4, "05.mp3"},      // 11 Desert Night
    {{0, 22, 43, 14, 39}, {26}, 3, 26, "06.mp3"},       // 12 City
    {{3, 22, 43, 14, 45}, {20}, 26, 44, "06.mp3"},      // 13 City Oasis
    {{20, 21, 53, 54}, {21, 22}, 13, 15, "03.mp3"},     // 14 Deep Sea
    {{20, 13, 53, 54}, {23}, 15, 21, "01.mp3"},         // 15 Under the Sea
    {{10, 46, 48, 40, 12}, {24, 25}, 7, 35, "08.mp3"},  // 16 Jungle
    {{10, 46, 48, 35, 7}, {18, 27}, 40, 34, "08.mp3"},  // 17 Tropical Rainforest
    {{6, 38, 11, 28, 50}, {28, 29}, 24, 36, "09.mp3"},  // 18 Cloud Kingdom
    {{6, 38, 12, 28, 24}, {30}, 2, 37, "09.mp3"},       // 19 Sky
};
// The third number of each entry runs on without a gap from 31 to 147. An entry with -1 takes no
// number from that run: 38, -1, 39. The second number starts again at 0 with each new first number
// and repeats when neighbouring entries share it.
const MVStoryData kStoryRows[] = {
    {0, 0, 31},   {0, 0, 32},   {0, 1, 33},   {0, 2, 34},   {0, 3, 35},   {0, 4, 36},   {0, 5, 37},
    {0, 6, 38},   {0, 7, -1},   {0, 8, 39},   {0, 8, 40},   {0, 9, 41},   {0, 9, 42},   {0, 10, 43},
    {0, 10, 44},  {0, 11, 45},  {0, 12, 46},  {0, 12, 47},  {0, 13, 48},  {0, 13, 49},  {0, 14, -1},
    {0, 15, 50},  {0, 15, 51},  {0, 16, 52},  {0, 17, 53},  {0, 17, 54},  {0, 17, 55},  {0, 18, 56},
    {0, 19, 57},  {0, 19, 58},  {0, 20, 59},  {0, 20, 60},  {1, 0, 61},   {1, 1, 62},   {1, 2, 63},
    {1, 2, 64},   {1, 2, 65},   {1, 3, 66},   {1, 3, 67},   {2, 0, 68},   {2, 0, 69},   {2, 0, 70},
    {2, 1, 71},   {2, 1, 72},   {2, 2, -1},   {2, 3, 73},   {3, 0, 74},   {3, 0, 75},   {3, 1, 76},
    {3, 1, 77},   {3, 1, 78},   {3, 2, 79},   {3, 2, 80},   {3, 3, -1},   {3, 3, 81},   {4, 0, 82},
    {4, 0, 83},   {4, 0, 84},   {4, 1, 85},   {4, 1, 86},   {4, 1, 87},   {4, 1, 88},   {4, 2, 89},
    {4, 2, 90},   {4, 3, 91},   {4, 3, 92},   {4, 3, 93},   {5, 0, 94},   {5, 0, 95},   {5, 1, 96},
    {5, 2, 97},   {5, 3, -1},   {6, 0, 98},   {6, 1, 99},   {6, 1, 100},  {6, 2, 101},  {6, 2, 102},
    {6, 2, 103},  {6, 3, 104},  {6, 3, 105},  {6, 4, 106},  {6, 4, 107},  {6, 4, 108},  {7, 0, 109},
    {7, 0, 110},  {7, 0, 111},  {7, 1, 112},  {7, 2, 113},  {7, 3, 114},  {7, 3, 115},  {8, 0, 116},
    {8, 0, 117},  {8, 0, 118},  {8, 0, 119},  {8, 1, 120},  {8, 1, 121},  {8, 2, 122},  {8, 2, 123},
    {8, 2, 124},  {8, 2, 125},  {8, 3, -1},   {8, 4, 126},  {9, 0, 127},  {9, 1, -1},   {9, 2, -1},
    {9, 3, -1},   {9, 4, 128},  {9, 5, 129},  {9, 5, 130},  {9, 5, 131},  {10, 0, 132}, {10, 0, 133},
    {10, 0, 134}, {10, 1, 135}, {10, 1, 136}, {10, 1, 137}, {10, 2, 138}, {10, 2, 139}, {10, 3, 140},
    {10, 3, 141}, {10, 4, -1},  {10, 5, -1},  {10, 6, 142}, {10, 6, 143}, {10, 6, 144}, {10, 7, 145},
    {10, 7, 146}, {10, 7, 147},
};

TEST(ContentTables, EveryPartyRow) {
    // The size check is an ASSERT because the loop indexes both tables: with different lengths it
    // would read past the end of the shorter one.
    ASSERT_EQ(partyTemplates.size(), std::size(kPartyRows));
    for (size_t i = 0; i < partyTemplates.size(); ++i) {
        // Adds the row index to any failure message below, as the comparisons themselves do not
        // say which row they belong to.
        SCOPED_TRACE(i);
        const MVPartyTemplate& got = partyTemplates[i];
        const PartyRow& want = kPartyRows[i];
        EXPECT_EQ(got.costBase, want.costBase);
        EXPECT_EQ(got.atkBase, want.atkBase);
        // The float columns are compared with a tolerance of a few rounding steps, the integer
        // ones exactly.
        EXPECT_FLOAT_EQ(got.atkScale, want.atkScale);
        EXPECT_FLOAT_EQ(got.position.x, want.x);
        EXPECT_FLOAT_EQ(got.position.y, want.y);
        EXPECT_EQ(got.row, want.row);
        EXPECT_EQ(got.inFrontOfRope, want.inFrontOfRope);
    }
}

TEST(ContentTables, EveryFieldRow) {
    ASSERT_EQ(mapTemplates.size(), std::size(kFieldRows));
    for (size_t i = 0; i < mapTemplates.size(); ++i) {
        SCOPED_TRACE(i);
        const MVMapData& got = mapTemplates[i];
        const FieldRow& want = kFieldRows[i];
        EXPECT_TRUE(got.name.empty());  // the name comes from the text table when a record is built
        // Vector equality also compares the order, so the same enemies listed in another order
        // fail.
        EXPECT_EQ(got.enemies, want.enemies);
        EXPECT_EQ(got.friends, want.friends);
        EXPECT_EQ(got.boss, want.boss);
        EXPECT_EQ(got.bigBoss, want.bigBoss);
        EXPECT_EQ(got.bgm, want.bgm);
    }
}

TEST(ContentTables, EveryStoryPage) {
    // The expected rows use the game's own struct, so a field added to it is not compared until a
    // line is added to this loop.
    ASSERT_EQ(storyTemplete.size(), std::size(kStoryRows));
    for (size_t i = 0; i < storyTemplete.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(storyTemplete[i].chapter, kStoryRows[i].chapter);
        EXPECT_EQ(storyTemplete[i].picture, kStoryRows[i].picture);
        EXPECT_EQ(storyTemplete[i].text, kStoryRows[i].text);
    }
}

// Needs no expected table, since one rule holds for every row: both strings stay empty, and text
// typed straight into the table fails here.
TEST(ContentTables, ShopRowsCarryNoText) {
    for (const MVGoldShopData& row : shopTemplates) {
        EXPECT_TRUE(row.title.empty());
        EXPECT_TRUE(row.label.empty());
    }
}

}  // namespace
