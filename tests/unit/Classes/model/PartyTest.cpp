// Levelling the pair and the friends, the friends' total attack and the pair's styles.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"

namespace {

// Levels the pair and the friends through partyLvUp and checks that the manager's fields, its
// party data, the raised events and the store agree afterwards. Index 0 is the pair and 1 to 30
// are the friends. Level 0 means not hired, so a friend's first partyLvUp hires it and later ones
// raise it. Where a value must survive, restart() drops the managers and the store, and the next
// gm() call has to rebuild it from saved data.
class Party : public ModelTest {
  protected:
    // Does nothing when the level is already reached. The loop ends only because each partyLvUp(0)
    // raises playerLv.
    void levelPairTo(int level) {
        while (gm()->playerLv < level)
            gm()->partyLvUp(0);
    }
};

TEST_F(Party, FirstStartHasOnlyThePair) {
    EXPECT_TRUE(gm()->getPartyList(false).empty());
    auto all = gm()->getPartyList(true);
    ASSERT_EQ(all.size(), 31u);
    EXPECT_EQ(all[0].id, 0);
    EXPECT_EQ(all[0].level, 1);
    EXPECT_DOUBLE_EQ(all[0].atk, 10);
    EXPECT_NEAR(all[0].lvUpCost, 10.06, 0.01);
    EXPECT_EQ(all[1].level, 0);
    EXPECT_DOUBLE_EQ(all[1].lvUpCost, 500);  // the hiring price
    EXPECT_DOUBLE_EQ(all[30].lvUpCost, 271120);
}

TEST_F(Party, HiringAFriend) {
    gm()->partyLvUp(1);
    const auto ghost = gm()->getPartyData(1);
    EXPECT_EQ(ghost.level, 1);
    EXPECT_DOUBLE_EQ(ghost.atk, 10);
    // The price is now that of the next level, no longer the 500 asked for hiring.
    EXPECT_DOUBLE_EQ(ghost.lvUpCost, 63.5);
    EXPECT_DOUBLE_EQ(gm()->partyAtkTotal, 10);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "pz_event_add_party");
    EXPECT_TRUE(events[0].hasInt);
    EXPECT_EQ(events[0].value, 1);

    // The second level takes friend 1 from 10 to 11 attack, which is the 11 in the totals below.
    gm()->partyLvUp(1);
    gm()->partyLvUp(30);
    gm()->partyLvUp(30);
    EXPECT_DOUBLE_EQ(gm()->getPartyData(30).atk, 10120);
    EXPECT_DOUBLE_EQ(gm()->getPartyData(30).lvUpCost, 33894);
    EXPECT_DOUBLE_EQ(gm()->partyAtkTotal, 11 + 10120);
    auto hired = gm()->getPartyList(false);
    ASSERT_EQ(hired.size(), 2u);
    EXPECT_EQ(hired[0].id, 1);
    EXPECT_EQ(hired[1].id, 30);
    // The pair does not count in the friends' total and never appears among them.
    gm()->partyLvUp(0);
    EXPECT_DOUBLE_EQ(gm()->partyAtkTotal, 11 + 10120);
    EXPECT_EQ(gm()->getPartyList(false).size(), 2u);

    restart();
    EXPECT_DOUBLE_EQ(gm()->partyAtkTotal, 11 + 10120);
    EXPECT_EQ(gm()->playerLv, 2);
}

TEST_F(Party, IndicesOutsideThePartyAreIgnored) {
    // Without this call `before` would be read as empty, and the manager created by the next line
    // would then make the last comparison fail.
    gm();  // the first start writes the initial levels
    const std::string before = store().getString("ud_mv_user_party_lv", "");
    gm()->partyLvUp(-1);
    gm()->partyLvUp(31);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(store().getString("ud_mv_user_party_lv", ""), before);
}

TEST_F(Party, PairLevelsKeepEveryCopyInStep) {
    gm()->partyLvUp(0);
    EXPECT_EQ(gm()->playerLv, 2);
    EXPECT_EQ(gm()->partyLevels[0], 2);
    EXPECT_EQ(gm()->getPartyData(0).level, 2);
    EXPECT_DOUBLE_EQ(gm()->playerAtk, 20);
    EXPECT_DOUBLE_EQ(gm()->getPartyData(0).atk, 20);
    EXPECT_EQ(store().getInt("ud_mv_user_lv", 0), 2);
    restart();
    EXPECT_EQ(gm()->playerLv, 2);
    EXPECT_DOUBLE_EQ(gm()->playerAtk, 20);
}

TEST_F(Party, ReachingFiftyPutsOnTheNextStyle) {
    levelPairTo(49);
    EXPECT_EQ(gm()->getPlayerVisualLv(), 0);
    // Drops the events of the first 48 level-ups, so that only those of level 50 are compared, in
    // order.
    events.clear();
    gm()->partyLvUp(0);
    EXPECT_EQ(gm()->getUnlockedPlayerVisualLv(), 1);
    EXPECT_EQ(gm()->getPlayerVisualLv(), 1);
    EXPECT_EQ(
        (std::vector<std::string>{"MV_EVENT_MORPHING_START", "pz_event_show_popup", "pz_event_add_party"}),
        eventNames());
    EXPECT_EQ(popups()[0].type, 9);
    EXPECT_EQ(popups()[0].value, 1);
    EXPECT_DOUBLE_EQ(gm()->getPartyData(0).atk, 1000);
    EXPECT_NEAR(gm()->getPartyData(0).lvUpCost, 313.71, 0.01);

    events.clear();
    gm()->partyLvUp(0);  // 51: nothing new to put on
    EXPECT_EQ(eventNames(), std::vector<std::string>{"pz_event_add_party"});
}

TEST_F(Party, StyleTableAndAChoiceOverriddenByTheNextUnlock) {
    const std::pair<int, int> unlocked[] = {{1, 0},   {49, 0},  {50, 1},  {99, 1},  {100, 2},
                                            {199, 2}, {200, 3}, {299, 3}, {300, 4}, {1000, 4}};
    for (const auto& [level, style] : unlocked) {
        // Set directly, so no level-up runs and no style is put on while the table is checked.
        gm()->playerLv = level;
        EXPECT_EQ(gm()->getUnlockedPlayerVisualLv(), style) << level;
    }
    // The table leaves playerLv at 1000, from which levelPairTo(120) would return at once.
    gm()->playerLv = 1;
    levelPairTo(120);
    // Style 2 is unlocked at 120, yet an earlier one may be chosen. It holds until the unlock at
    // 200 replaces it.
    gm()->setPlayerVisualLv(0);
    EXPECT_EQ(gm()->getPlayerVisualLv(), 0);
    levelPairTo(200);
    EXPECT_EQ(gm()->getPlayerVisualLv(), 3);
    EXPECT_EQ(eventsNamed("MV_EVENT_MORPHING_START").size(), 3u);  // at 50, 100 and 200
    restart();
    EXPECT_EQ(gm()->getPlayerVisualLv(), 3);
}

TEST_F(Party, DrawingOrder) {
    // The rope flag changes the order for the same member: 1 goes from 0 to 4, and 0 from 6 to 1.
    // Numbers outside 0 to 30 give 0.
    const struct {
        int n;
        bool rope;
        int z;
    } cases[] = {{0, false, 6},   {8, false, 5}, {1, false, 0}, {12, false, 11}, {10, false, -3},
                 {26, false, -3}, {1, true, 4},  {0, true, 1},  {31, false, 0},  {-1, false, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(gm()->getPartyZPos(c.n, c.rope), c.z) << c.n << " " << c.rope;
}

}  // namespace
