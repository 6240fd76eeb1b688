// The content tables and the records built from them.
#include <gtest/gtest.h>

#include <map>

#include "Classes/model/MVGameTemplates.h"
#include "Classes/shell/MVLang.h"
#include "ModelTestSupport.h"

namespace {

// Pins the static content tables row by row, then the records the game manager builds from them.
// The plain tests read the tables directly and need no game state, while the later ones use the
// model fixture to go through the manager's lookups. A row's position in its table is its id, and
// other tables and the text table refer to it by that number, so inserting or reordering rows
// shifts more than the row itself.
TEST(Templates, TablesHaveTheGameCounts) {
    EXPECT_EQ(partyTemplates.size(), 31u);
    EXPECT_EQ(enemyTempletes.size(), 55u);
    EXPECT_EQ(skillTempletes.size(), 6u);
    EXPECT_EQ(mapTemplates.size(), 20u);
    EXPECT_EQ(shopTemplates.size(), 16u);
    EXPECT_EQ(storyTemplete.size(), 128u);
}

TEST(Templates, PartyRowsSample) {
    const auto& ghost = partyTemplates[1];
    EXPECT_EQ(ghost.costBase, 500);
    EXPECT_EQ(ghost.atkBase, 10);
    EXPECT_EQ(ghost.position, engine::Vec2(290, 731));
    EXPECT_EQ(ghost.row, 0);
    const auto& raccoon = partyTemplates[8];
    EXPECT_TRUE(raccoon.inFrontOfRope);
    EXPECT_EQ(raccoon.row, 1);
    const auto& squid = partyTemplates[18];
    EXPECT_EQ(squid.position, engine::Vec2(0, 0));
    // A friend that stands on no row has -1 here; the squid's position is then left at zero.
    EXPECT_EQ(squid.row, -1);
    EXPECT_EQ(partyTemplates[30].costBase, 271120);
    EXPECT_EQ(partyTemplates[30].atkBase, 9200);
    // Friends' bases grow strictly with their id.
    for (size_t i = 2; i < partyTemplates.size(); ++i) {
        // The loop starts at 2 and so compares back to row 1; row 0 is left out of the rule. Equal
        // values fail as well, since the growth must be strict.
        EXPECT_GT(partyTemplates[i].costBase, partyTemplates[i - 1].costBase) << i;
        EXPECT_GT(partyTemplates[i].atkBase, partyTemplates[i - 1].atkBase) << i;
        EXPECT_FLOAT_EQ(partyTemplates[i].atkScale, 1.0f);
    }
    int outsideRows = 0;
    for (const auto& row : partyTemplates)
        outsideRows += row.row == -1 ? 1 : 0;
    EXPECT_EQ(outsideRows, 3);  // dragon, giant squid, alien
}

// The order matters as much as the values, because skills are addressed by index: skills[2] is
// "megumi", for example. Cost, duration and recovery are compared in that order.
TEST(Templates, SkillRows) {
    const struct {
        const char* key;
        int cost, duration, recovery;
    } expected[] = {{"kakusei", 500, 20, 600},  {"cheer", 1250, 30, 900},     {"megumi", 2500, 30, 1200},
                    {"bubble", 5000, 30, 1800}, {"bunshin", 10000, 40, 2700}, {"critical", 15000, 40, 2700}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(skillTempletes[i].key, expected[i].key);
        EXPECT_EQ(skillTempletes[i].cost, expected[i].cost);
        EXPECT_EQ(skillTempletes[i].duration, expected[i].duration);
        EXPECT_EQ(skillTempletes[i].recovery, expected[i].recovery);
    }
}

TEST(Templates, FieldRowsSample) {
    EXPECT_EQ(mapTemplates[0].enemies, (std::vector<int>{0, 5, 36, 1}));
    EXPECT_EQ(mapTemplates[0].boss, 38);
    EXPECT_EQ(mapTemplates[0].bigBoss, 41);
    EXPECT_EQ(mapTemplates[5].bgm, "10.mp3");
    EXPECT_EQ(mapTemplates[17].friends, (std::vector<int>{18, 27}));
    EXPECT_EQ(mapTemplates[19].bigBoss, 37);
    EXPECT_EQ(mapTemplates[19].boss, 2);
    for (const auto& field : mapTemplates) {
        // Names are empty in the table on purpose of the lookup: getMapData() fills them in from
        // the text table.
        EXPECT_TRUE(field.name.empty());
        // Each entry is an index into the enemy table, whose 55 rows end at 54.
        for (int id : field.enemies)
            EXPECT_LT(id, 55);
    }
}

// Type and target together tell the rows apart: types 1 and 3 each have six rows, with targets 0
// to 5.
TEST(Templates, ShopRows) {
    const struct {
        int type, target, price;
    } expected[] = {{4, 0, 0},   {5, 0, 0},   {0, 0, 3},   {1, 0, 3},   {1, 1, 3},   {1, 2, 3},
                    {1, 3, 3},   {1, 4, 3},   {1, 5, 3},   {2, 0, 100}, {3, 0, 100}, {3, 1, 100},
                    {3, 2, 100}, {3, 3, 100}, {3, 4, 100}, {3, 5, 100}};
    // The table's size bounds the loop, so the expected list has to grow together with the table.
    for (size_t i = 0; i < shopTemplates.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shopTemplates[i].type, expected[i].type);
        EXPECT_EQ(shopTemplates[i].target, expected[i].target);
        EXPECT_EQ(shopTemplates[i].price, expected[i].price);
    }
}

TEST(Templates, StoryChaptersAndPages) {
    // Reading a chapter that has no pages yields 0 from the map, so a missing chapter shows up as
    // a wrong count.
    std::map<int, int> pages;
    for (const auto& page : storyTemplete)
        ++pages[page.chapter];
    // The counts add up to the table's 128 pages. Chapters 0 to 9 take 110 of them, so chapter 10
    // fills rows 110 to 127.
    const int expected[] = {32, 7, 7, 9, 12, 5, 11, 7, 12, 8, 18};
    for (int chapter = 0; chapter <= 10; ++chapter)
        EXPECT_EQ(pages[chapter], expected[chapter]) << chapter;
    EXPECT_EQ(storyTemplete[0].text, 31);
    // A text of -1 marks a page that has a picture but no text.
    EXPECT_EQ(storyTemplete[8].text, -1);
    EXPECT_EQ(storyTemplete[8].picture, 7);
    EXPECT_EQ(storyTemplete[127].chapter, 10);
    EXPECT_EQ(storyTemplete[127].picture, 7);
    EXPECT_EQ(storyTemplete[127].text, 147);
    // Every text row 31–147 is used exactly once, in order.
    int nextText = 31;
    for (const auto& page : storyTemplete) {
        if (page.text >= 0) {
            // Pages without text do not move the counter. It advances even on a mismatch, so a
            // single wrong number is reported once and does not spoil the pages after it.
            EXPECT_EQ(page.text, nextText++);
        }
    }
    // The counter stands one past the last text used, so 148 proves that 147 was reached.
    EXPECT_EQ(nextText, 148);
}

// Adds nothing to the model fixture; it only gives the tests below their own name and a game
// manager.
class TemplateRecords : public ModelTest {};

// Tries one below the first index and one past the last of each table. The answer is an empty
// record whose id, or index for skills, is -1, so callers can test for that.
TEST_F(TemplateRecords, OutOfRangeLookupsAnswerNone) {
    EXPECT_EQ(gm()->getEnemyData(-1).id, -1);
    EXPECT_EQ(gm()->getEnemyData(55).id, -1);
    EXPECT_EQ(gm()->getPartyData(-1).id, -1);
    EXPECT_EQ(gm()->getPartyData(31).id, -1);
    EXPECT_EQ(gm()->getSkillData(-1).index, -1);
    EXPECT_EQ(gm()->getSkillData(6).index, -1);
    EXPECT_TRUE(gm()->getPartyData(31).name.empty());
}

TEST_F(TemplateRecords, RecordsTakeTheirTextsFromTheTable) {
    // Enemy names start at text row 169, so the last one, 54, is row 223; descriptions start at
    // 290. Party names use the id itself as the row.
    EXPECT_EQ(gm()->getEnemyData(54).name, MVLang::lang(169 + 54));
    EXPECT_EQ(gm()->getEnemyData(3).description, MVLang::lang(290 + 3));
    EXPECT_EQ(gm()->getMapData(2).name, MVLang::lang(226));
    EXPECT_EQ(gm()->getMapData(2).bgm, "01.mp3");
    EXPECT_EQ(gm()->getPartyData(5).name, MVLang::lang(5));
    EXPECT_EQ(gm()->getPartyData(5).description, MVLang::lang(469));
    EXPECT_TRUE(gm()->getPartyData(0).description.empty());
    EXPECT_EQ(gm()->getSkillData(4).name, MVLang::lang(349));
    EXPECT_EQ(gm()->getSkillData(4).description, MVLang::lang(400));
    EXPECT_TRUE(gm()->getPartyData(18).isSquid);
    EXPECT_FALSE(gm()->getPartyData(17).isSquid);
}

// Only the big boss at the end of a field counts. Enemy 16 is a field's smaller boss and still
// answers false.
TEST_F(TemplateRecords, BigBossesAreKnown) {
    EXPECT_TRUE(gm()->isBossEnemy(41));
    EXPECT_TRUE(gm()->isBossEnemy(37));
    EXPECT_FALSE(gm()->isBossEnemy(0));   // an ordinary vegetable
    EXPECT_FALSE(gm()->isBossEnemy(16));  // only the boss of stages 10–30 of the farm
}

}  // namespace
