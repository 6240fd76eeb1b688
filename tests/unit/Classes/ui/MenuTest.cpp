// The tab menu with its two panels, driven by taps at the buttons' places on the screen: opening,
// switching and closing panels, levelling the pair and choosing styles, hiring and levelling
// friends in the scrolling row, and what of it is saved.
#include <gtest/gtest.h>

#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/ui/MVUIMenuCard.h"
#include "Classes/ui/MVUIMenuGold.h"
#include "Classes/ui/MVUIMenuParty.h"
#include "Classes/ui/MVUIMenuPlayer.h"
#include "engine/nodes/Label.h"
#include "tests/unit/Classes/ui/UiTestSupport.h"

namespace {

// Drives the tab menu by taps at computed screen points and checks the open panel, the game
// manager's state, the raised events and what a restart brings back. The constants and centre
// functions repeat the layout's numbers, so moving a button means changing them too, or the taps
// miss. Tests that need a particular game write it to the store first, then build the screen, then
// tap. Cards take their look from the balance and levels, so tests that change the balance
// directly close and reopen the panel before looking again.
constexpr float kA = 100.f;  // banner strip
// Tab i's centre: five 112-point buttons 10 apart from x 20, centred at A + 56.
engine::Vec2 tabCentre(int tab) {
    // The step of 122 is one button plus one gap; tab 4 is centred at 76 + 488 = 564, so the row
    // ends at x 620.
    return {76.f + 122.f * float(tab), kA + 56.f};
}
// The level-up button of the player card (card at x 25; button 200 × 94 from y 16 in the panel).
const engine::Vec2 kPairLevelUp{145.f, kA + 120.f + 16.f + 47.f};
// Styles lie 65 points apart in one row; style 1 is tapped at x 262 + 24 + 65 + 30 = 381 and y 100
// + 120 + 24 + 30 = 274.
engine::Vec2 styleCentre(int style) {
    return {262.f + 24.f + 65.f * float(style) + 30.f, kA + 120.f + 24.f + 30.f};
}

class Menu : public UiTest {
  protected:
    // A saved game: balance, stage, the pair's and the friends' levels.
    void savedGame(double coin, unsigned stage, std::vector<int> levels = {}) {
        // The old manager has to go before the store is written, so that the gm() call at the end
        // starts a new one from these values.
        MVGameManager::destroyInstance();
        store().setDouble("ud_mv_coin_count", coin);
        store().setInt("ud_mv_stage_num", int(stage));
        if (!levels.empty()) {
            // Record 0 is the pair and records 1 to 30 are the friends; a short list such as {1}
            // is padded with zeros, which means not hired.
            levels.resize(31, 0);
            store().setString("ud_mv_user_party_lv", MVSaveFormat::joinIntegers(levels));
            // The pair's level is kept under two keys, which must agree. With an empty list
            // neither is touched.
            store().setInt("ud_mv_user_lv", levels[0]);
        }
        store().flush();
        gm();
    }

    // The tutorial read to the end, the pair at level 1 and friends 1 … `hired` at `level`.
    void savedFriends(int hired, int level, double coin) {
        readTutorialUpTo(13);
        std::vector<int> levels(31, 0);
        levels[0] = 1;
        for (int k = 1; k <= hired; ++k)
            levels[size_t(k)] = level;
        // Stage 50 is well past stage 5, where the row still offers just one card however many
        // friends are hired.
        savedGame(coin, 50, levels);
    }
    // Call it once, after the game is seeded: the panel is filled from the current state, and a
    // second tap on the same tab would close it again.
    void openFriendsTab() {
        buildScreen(false, true);
        tap(tabCentre(1).x, tabCentre(1).y);
    }

    // The cast gives null both when no panel is open and when the other kind is, so one check
    // tells that the right panel is showing.
    MVUIMenuParty* partyPanel() { return dynamic_cast<MVUIMenuParty*>(menu->panel); }
    MVUIMenuPlayer* playerPanel() { return dynamic_cast<MVUIMenuPlayer*>(menu->panel); }

    // The card is a child of its cell; the badge is not inside the card but beside it on the cell,
    // so tests look for the badge on the cell itself.
    static engine::Node* card(engine::Node* cell) { return cell->getChildByTag(MVUIMenuCard::kCard); }
    static engine::Button* levelButton(engine::Node* cardNode) {
        return cardNode->getChildByName<engine::Button*>("lvButton");
    }
    // Takes any parent node, so it reads the caption of a button as well as the lines of a card. A
    // missing label gives a text that fails the comparison instead of a null access.
    static std::string text(engine::Node* cardNode, int tag) {
        auto* label = cardNode->getChildByTag<engine::Label*>(tag);
        return label != nullptr ? label->getString() : "(none)";
    }
    // Screen centre of the level-up button on the card of friend k (record k), or off screen.
    engine::Vec2 friendButton(int k) {
        // The pair has no place in the row, so friend k sits at index k - 1. A cell scrolled out
        // of the row may not exist, and the point returned then lies outside the screen.
        engine::TableViewCell* cell = partyPanel()->tableView->cellAtIndex(k - 1);
        if (cell == nullptr) return {-100.f, -100.f};
        engine::Button* button = levelButton(card(cell));
        // The result holds for the present scroll offset only; work it out again after anything
        // that moves the row.
        return button->convertToWorldSpace(
            engine::Vec2(button->getContentSize().width * 0.5f, button->getContentSize().height * 0.5f));
    }
};

TEST_F(Menu, TabsOpenToggleAndSwitchWithOnePanelAtATime) {
    readTutorialUpTo(13);
    buildScreen(false, true);
    events.clear();

    tap(tabCentre(1).x, tabCentre(1).y);
    ASSERT_NE(partyPanel(), nullptr);
    EXPECT_EQ(menu->currentTab, 1);
    EXPECT_TRUE(menu->tabButtons[1]->isSelected());
    // A second tap on the open tab closes its panel, and both the panel and its root must be
    // forgotten.
    tap(tabCentre(1).x, tabCentre(1).y);
    EXPECT_EQ(menu->panel, nullptr);
    EXPECT_EQ(menu->panelRoot, nullptr);
    EXPECT_EQ(menu->currentTab, -1);
    EXPECT_FALSE(menu->tabButtons[1]->isSelected());
    // Opening sends 0 and then 1, closing sends 0. The value tells whether a panel is open, not
    // which tab was chosen, so switching below gives 0, 1 twice.
    EXPECT_EQ(tabSelectValues(), (std::vector<int>{0, 1, 0}));

    events.clear();
    tap(tabCentre(0).x, tabCentre(0).y);
    tap(tabCentre(1).x, tabCentre(1).y);
    EXPECT_EQ(tabSelectValues(), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_NE(partyPanel(), nullptr);
    EXPECT_FALSE(menu->tabButtons[0]->isSelected());
    EXPECT_EQ(menu->getChildByName("panelRoot")->getChildrenCount(), 1u);
    int roots = 0;
    // Looking up by name yields a single node and would hide a second root left over from the
    // switch, so the children are counted.
    for (engine::Node* child : menu->getChildren())
        roots += child->getName() == "panelRoot";
    EXPECT_EQ(roots, 1);
}

TEST_F(Menu, MapAndSettingsTabsRaiseTheirEventAndCloseThePanel) {
    readTutorialUpTo(13);
    buildScreen(false, true);
    for (int tab : {3, 4}) {
        // A panel is opened first so that the tap has something to close; clearing the events
        // afterwards leaves those of the tap alone.
        menu->openMenu(1);
        events.clear();
        tap(tabCentre(tab).x, tabCentre(tab).y);
        const auto names = eventNames();
        ASSERT_EQ(names.size(), 2u) << tab;
        EXPECT_EQ(names[0], tab == 3 ? "pz_event_open_map" : "pz_event_open_setting");
        // The map or settings event comes first, and the tab event that follows is the 0 sent by
        // closing the panel.
        EXPECT_EQ(names[1], "pz_event_tab_select");
        EXPECT_EQ(menu->panel, nullptr);
    }
    // The seed tab opens its panel; bad tab numbers are ignored.
    events.clear();
    menu->openMenu(2);
    EXPECT_NE(dynamic_cast<MVUIMenuGold*>(menu->panel), nullptr);
    // The same number again closes the panel; -1 and 5 lie outside tabs 0 to 4 and must not add a
    // single event to the list checked below.
    menu->openMenu(2);
    menu->openMenu(-1);
    menu->openMenu(5);
    EXPECT_EQ(menu->panel, nullptr);
    EXPECT_EQ(menu->currentTab, -1);
    EXPECT_EQ(tabSelectValues(), (std::vector<int>{0, 1, 0}));
}

TEST_F(Menu, TabsAppearAsTheTutorialIntroducesThem) {
    struct Case {
        int readUpTo;
        std::vector<bool> visible;
    } cases[] = {{3, {false, false, false, false, false}},
                 {4, {true, true, false, false, false}},
                 {13, {true, true, true, true, true}}};
    for (const auto& c : cases) {
        // Read tutorial steps would carry over into the next case, and the menu is created after
        // they are set because its tabs take their visibility from them.
        resetEverything();
        readTutorialUpTo(c.readUpTo);
        auto* m = MVUIMenu::create();
        for (int tab = 0; tab < 5; ++tab)
            EXPECT_EQ(m->tabButtons[size_t(tab)]->isVisible(), c.visible[size_t(tab)])
                << c.readUpTo << " tab " << tab;
    }
    resetEverything();
    auto* m = MVUIMenu::create();
    m->showTabButton(3);
    // Tab 9 does not exist; the call must leave the menu as it is.
    m->showTabButton(9);
    EXPECT_TRUE(m->tabButtons[3]->isVisible());
}

TEST_F(Menu, FriendsBadgeFollowsTheBalanceOncePerRefresh) {
    savedGame(0.0, 0);
    auto* m = MVUIMenu::create();
    const double cheapest = gm()->getPartyData(1).lvUpCost;
    struct Case {
        double coin;
        // A balance equal to the cost is enough for the tab's badge, whereas the buttons on the
        // cards want more than the cost. The last case drops below it again, so the badge must
        // also go out.
        bool badge;
    } cases[] = {{cheapest - 1.0, false}, {cheapest, true}, {cheapest * 10.0, true}, {cheapest - 0.5, false}};
    for (const auto& c : cases) {
        gm()->setNowCoin(c.coin);
        // This menu is not part of a running screen, so its refresh is called by hand.
        m->update();
        EXPECT_EQ(m->badges[1]->isVisible(), c.badge) << c.coin;
        for (int tab : {0, 2, 3, 4})
            EXPECT_FALSE(m->badges[size_t(tab)]->isVisible());
    }
}

// With a saved balance, the pair is levelled and a friend hired by taps alone; the HUD follows and
// everything survives a restart.
TEST_F(Menu, LevellingThePairAndHiringAFriendByTapsIsShownAndSaved) {
    readTutorialUpTo(13);
    savedGame(100000.0, 12, {1});
    buildScreen(true, true);
    // Costs are read before the tap, because the next level has a price of its own.
    const double pairCost = gm()->getPartyData(0).lvUpCost;
    const double atkBefore = gm()->playerAtk;

    tap(tabCentre(0).x, tabCentre(0).y);
    ASSERT_NE(playerPanel(), nullptr);
    tap(kPairLevelUp.x, kPairLevelUp.y);
    EXPECT_EQ(gm()->playerLv, 2);
    EXPECT_GT(gm()->playerAtk, atkBefore);
    EXPECT_DOUBLE_EQ(gm()->coin, 100000.0 - pairCost);
    EXPECT_EQ(hud->statusLabels[1]->getString(), pz_utils::formatText(100000.0 - pairCost));
    EXPECT_EQ(text(playerPanel()->playerCard, MVUIMenuCard::kLevel), "Lv 2");

    tap(tabCentre(1).x, tabCentre(1).y);
    ASSERT_NE(partyPanel(), nullptr);
    ASSERT_EQ(partyPanel()->cellCount, 1);
    const double hireCost = gm()->getPartyData(1).lvUpCost;
    // Works only once the friends' panel is open, since the point is taken from its first cell.
    const engine::Vec2 hire = friendButton(1);
    events.clear();
    tap(hire.x, hire.y);
    EXPECT_EQ(gm()->getPartyData(1).level, 1);
    EXPECT_DOUBLE_EQ(gm()->coin, 100000.0 - pairCost - hireCost);
    EXPECT_EQ(hud->statusLabels[1]->getString(), pz_utils::formatText(gm()->coin));
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].type, MVPopupType::kParty);
    EXPECT_EQ(popups()[0].value, 1);
    EXPECT_EQ(eventsNamed("pz_event_add_party").size(), 1u);
    EXPECT_EQ(partyPanel()->cellCount, 2);  // the next friend to hire is revealed
    // Remembered before the restart, which discards the manager this balance is read from.
    const double coinAfter = gm()->coin;

    restart();
    EXPECT_DOUBLE_EQ(gm()->coin, coinAfter);
    EXPECT_EQ(gm()->playerLv, 2);
    EXPECT_EQ(gm()->getPartyData(1).level, 1);
}

TEST_F(Menu, PairButtonIsRedOnlyWhenTheBalanceExceedsTheCost) {
    readTutorialUpTo(13);
    savedGame(0.0, 12, {1});
    const double cost = gm()->getPartyData(0).lvUpCost;
    struct Case {
        double coin;
        int tutorial;
        bool red;
        bool levels;
    } cases[] = {{cost, -1, false, false}, {cost + 1.0, -1, true, true}, {0.0, 4, true, false},
                 {0.0, 6, true, false},    {0.0, 8, true, false},        {0.0, 5, false, false}};
    buildScreen(false, true);
    for (const auto& c : cases) {
        gm()->setNowCoin(c.coin);
        MVTutorialManager::getInstance()->type = c.tutorial;
        // Closing first makes the tap open a new panel, whose button is drawn for this balance and
        // step; with the panel still open the tap would just close it.
        menu->closeMenu();
        tap(tabCentre(0).x, tabCentre(0).y);
        ASSERT_NE(playerPanel(), nullptr);
        engine::Node* pairCard = playerPanel()->playerCard;
        EXPECT_TRUE(endsWith(pictureOf(levelButton(pairCard)->getNormalRenderer()),
                             c.red ? "ui/btn/red.png" : "ui/btn/gray.png"))
            << c.coin << " tutorial " << c.tutorial;
        EXPECT_TRUE(endsWith(pictureOf(levelButton(pairCard)->getChildByTag(MVUIMenuCard::kCostBar)),
                             c.red ? "ui/btn/bar_red.png" : "ui/btn/bar_gray.png"));
        const int level = gm()->playerLv;
        tap(kPairLevelUp.x, kPairLevelUp.y);
        EXPECT_EQ(gm()->playerLv, level + (c.levels ? 1 : 0)) << c.coin << " tutorial " << c.tutorial;
    }
}

TEST_F(Menu, StylesUnlockWithLevelsAndTheChoiceIsSaved) {
    readTutorialUpTo(13);
    // Level 49 is one short of the first unlock, and the balance is large enough that a refusal
    // can't come from the price.
    savedGame(1e12, 12, {49});
    buildScreen(false, true);
    tap(tabCentre(0).x, tabCentre(0).y);
    MVUIMenuPlayer* player = playerPanel();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->styleButtons[1]->isEnabled());
    tap(styleCentre(1).x, styleCentre(1).y);  // locked: nothing
    EXPECT_EQ(gm()->getPlayerVisualLv(), 0);
    EXPECT_TRUE(eventsNamed("pz_event_visual_lv_changed").empty());

    tap(kPairLevelUp.x, kPairLevelUp.y);  // level 50 unlocks style 1 and puts it on
    EXPECT_EQ(gm()->getUnlockedPlayerVisualLv(), 1);
    EXPECT_EQ(gm()->getPlayerVisualLv(), 1);
    ASSERT_FALSE(popups().empty());
    EXPECT_EQ(popups().back().type, MVPopupType::kMorphing);
    EXPECT_TRUE(player->styleButtons[1]->isEnabled());
    // Child 201 is visible once a style is unlocked and child 202 marks the one being worn, so
    // after the level-up style 1 shows both and style 2 neither.
    EXPECT_TRUE(player->styleButtons[1]->getChildByTag(201)->isVisible());
    EXPECT_TRUE(player->styleButtons[1]->getChildByTag(202)->isVisible());
    EXPECT_FALSE(player->styleButtons[0]->getChildByTag(202)->isVisible());
    EXPECT_FALSE(player->styleButtons[2]->getChildByTag(201)->isVisible());
    EXPECT_TRUE(endsWith(pictureOf(player->styleButtons[1]->getNormalRenderer()), "ui/morph/btn_on.png"));
    EXPECT_TRUE(
        endsWith(pictureOf(player->styleButtons[2]->getNormalRenderer()), "ui/morph/btn_unopened.png"));

    tap(styleCentre(0).x, styleCentre(0).y);
    EXPECT_EQ(gm()->getPlayerVisualLv(), 0);
    // The events have not been cleared since the screen was built, so this count of one spans the
    // automatic change at level 50 as well as the tap.
    EXPECT_EQ(eventsNamed("pz_event_visual_lv_changed").size(), 1u);
    EXPECT_TRUE(player->styleButtons[0]->getChildByTag(202)->isVisible());
    restart();
    // Style 1 is still unlocked, so a 0 here proves that the choice itself was saved and not
    // replaced by the highest style available.
    EXPECT_EQ(gm()->getPlayerVisualLv(), 0);
}

TEST_F(Menu, FirstStyleHasAPicturePerLanguage) {
    struct Case {
        eMVLanguage lang;
        const char* picture;
    } cases[] = {{eMVLanguageJapanese, "ui/morph/00.png"},
                 {eMVLanguageEnglish, "ui/morph/00_en.png"},
                 {eMVLanguageChinese, "ui/morph/00_zh.png"}};
    for (const auto& c : cases) {
        setLanguage(c.lang);
        // The picture is picked while the panel is created, so a new one is made after the
        // language is set.
        auto* player = MVUIMenuPlayer::create();
        EXPECT_TRUE(endsWith(pictureOf(player->styleButtons[0]->getChildByTag(201)), c.picture)) << c.picture;
    }
}

TEST_F(Menu, RowOffersTheFirstFriendEarlyThenHiredFriendsPlusOne) {
    struct Case {
        unsigned stage;
        int tutorial;
        int hired;
        int cells;
    } cases[] = {{5, -1, 3, 1}, {5, 6, 3, 4}, {6, -1, 0, 1}, {6, -1, 3, 4}, {6, -1, 29, 30}, {6, -1, 30, 30}};
    for (const auto& c : cases) {
        std::vector<int> levels(31, 0);
        levels[0] = 1;
        for (int k = 1; k <= c.hired; ++k)
            levels[size_t(k)] = 1;
        savedGame(0.0, c.stage, levels);
        MVTutorialManager::getInstance()->type = c.tutorial;
        auto* party = MVUIMenuParty::create();
        // The panel stands alone here, without a menu to give it a size, so the test does; 640 is
        // the visible width of the row.
        party->initWithSize(engine::Size(640.f, 216.f));
        EXPECT_EQ(party->cellCount, c.cells) << "stage " << c.stage << " hired " << c.hired;
        EXPECT_EQ(party->tableView->getCellCount(), c.cells);
    }
}

TEST_F(Menu, CardsShowHiredFriendsAndSilhouettesOfTheNextOne) {
    savedFriends(23, 3, 0.0);
    const double hireCost = gm()->getPartyData(24).lvUpCost;
    // One more than the cost, because the card's button and badge need the balance to exceed it.
    gm()->setNowCoin(hireCost + 1.0);
    openFriendsTab();
    MVUIMenuParty* party = partyPanel();
    ASSERT_NE(party, nullptr);
    ASSERT_EQ(party->cellCount, 24);

    // Scrolled to the end: the unhired friend 24 is the last card, and the hired 23 before it.
    engine::TableViewCell* next = party->tableView->cellAtIndex(23);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(endsWith(pictureOf(card(next)), "ui/menu_table_unopened.png"));
    EXPECT_TRUE(
        endsWith(pictureOf(card(next)->getChildByTag(MVUIMenuCard::kThumb)), "chara/thumb/12_unopened.png"));
    EXPECT_EQ(text(card(next), MVUIMenuCard::kName), "？？？");
    EXPECT_EQ(text(card(next), MVUIMenuCard::kLevel), "Lv ---");
    EXPECT_EQ(text(levelButton(card(next)), MVUIMenuCard::kCaption), "Add to friends");
    EXPECT_TRUE(endsWith(pictureOf(levelButton(card(next))->getNormalRenderer()), "ui/btn/green.png"));
    EXPECT_FALSE(levelButton(card(next))->getChildByTag(MVUIMenuCard::kButtonIcon)->isVisible());
    EXPECT_TRUE(next->getChildByTag(MVUIMenuCard::kBadge)->isVisible());

    engine::TableViewCell* hired = party->tableView->cellAtIndex(22);
    ASSERT_NE(hired, nullptr);
    const MVPartyData friend23 = gm()->getPartyData(23);
    EXPECT_TRUE(endsWith(pictureOf(card(hired)->getChildByTag(MVUIMenuCard::kThumb)), "chara/thumb/23.png"));
    EXPECT_EQ(text(card(hired), MVUIMenuCard::kName), friend23.name);
    EXPECT_EQ(text(card(hired), MVUIMenuCard::kLevel), "Lv 3");
    EXPECT_EQ(text(card(hired), MVUIMenuCard::kAttack), pz_utils::formatText(friend23.atk) + "/sec");
    // The caption is the gain of the next level: the attack at level 4 less the present attack at
    // level 3.
    EXPECT_EQ(text(levelButton(card(hired)), MVUIMenuCard::kCaption),
              "+" + pz_utils::formatText(MVGameManager::getPartyAtk(friend23.atkBase, 4) - friend23.atk));
    EXPECT_FALSE(hired->getChildByTag(MVUIMenuCard::kBadge)->isVisible());
    EXPECT_EQ(party->totalLabel->getString(), pz_utils::formatText(gm()->partyAtkTotal));

    // One acorn less than the hiring cost: gray, no badge (checked on the next opening).
    gm()->setNowCoin(hireCost);
    menu->closeMenu();
    menu->openMenu(1);
    // Reopening replaced the panel, so the cells and the panel pointer from above are no longer
    // used and the card is fetched again.
    next = partyPanel()->tableView->cellAtIndex(23);
    EXPECT_TRUE(endsWith(pictureOf(levelButton(card(next))->getNormalRenderer()), "ui/btn/gray.png"));
    EXPECT_FALSE(next->getChildByTag(MVUIMenuCard::kBadge)->isVisible());
    const engine::Vec2 p = friendButton(24);
    tap(p.x, p.y);
    EXPECT_EQ(gm()->getPartyData(24).level, 0);
}

TEST_F(Menu, SilhouettesBorrowedByLookalikes) {
    // Entry 0 is a filler, as friends count from 1. Many friends keep their own number, while
    // friends 7, 14, 22 and 27 share the shape of 4, and 24 takes that of 12.
    const int expected[31] = {0, 1,  2,  3, 4,  5, 6, 4, 8,  9, 10, 11, 12, 13, 4, 2,
                              3, 17, 18, 9, 20, 2, 4, 3, 12, 9, 26, 4,  2,  3,  30};
    for (int id = 1; id <= 30; ++id)
        EXPECT_EQ(MVUIMenuParty::silhouetteNumber(id), expected[id]) << id;
}

TEST_F(Menu, HiringScrollsToTheEndAndCardTapsOpenHiredFriendsOnly) {
    savedFriends(5, 1, 1e9);
    openFriendsTab();
    MVUIMenuParty* party = partyPanel();
    ASSERT_EQ(party->cellCount, 6);
    // The offset is negative by the part that doesn't fit: six cards of 240 make 1440, less 640
    // visible, so -800. Hiring adds a card and moves the end to -1040.
    const float end = -(6.f * 240.f - 640.f);
    EXPECT_FLOAT_EQ(party->tableView->getContentOffset().x, end);

    events.clear();
    const engine::Vec2 hire = friendButton(6);
    tap(hire.x, hire.y);
    EXPECT_EQ(gm()->getPartyData(6).level, 1);
    EXPECT_EQ(party->cellCount, 7);
    EXPECT_FLOAT_EQ(party->tableView->getContentOffset().x, -(7.f * 240.f - 640.f));
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].value, 6);

    // Levelling a hired friend opens no popup; a tap on a hired card's picture opens its card.
    events.clear();
    // Taken after the hiring, because the row has moved by a whole card of 240 since the first
    // point was worked out.
    const engine::Vec2 level5 = friendButton(5);
    tap(level5.x, level5.y);
    EXPECT_EQ(gm()->getPartyData(5).level, 2);
    EXPECT_TRUE(popups().empty());
    engine::Node* thumb = card(party->tableView->cellAtIndex(4))->getChildByTag(MVUIMenuCard::kThumb);
    // The point is given in the picture's own coordinates, so the tap lands on the picture and not
    // on the level-up button.
    const engine::Vec2 onThumb = thumb->convertToWorldSpace(engine::Vec2(48.f, 48.f));
    tap(onThumb.x, onThumb.y);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].type, MVPopupType::kParty);
    EXPECT_EQ(popups()[0].value, 5);
    // The unhired card (friend 7) opens nothing.
    events.clear();
    engine::Node* lastThumb = card(party->tableView->cellAtIndex(6))->getChildByTag(MVUIMenuCard::kThumb);
    const engine::Vec2 onLast = lastThumb->convertToWorldSpace(engine::Vec2(48.f, 48.f));
    tap(onLast.x, onLast.y);
    EXPECT_TRUE(popups().empty());
}

TEST_F(Menu, DraggingTheRowAndReleasingOverAButtonDoesNothing) {
    // The balance of 1e9 would pay for a level, so an unchanged level shows that the drag itself
    // cancelled the tap.
    savedFriends(5, 1, 1e9);
    openFriendsTab();
    const engine::Vec2 button = friendButton(5);
    events.clear();
    touch(engine::InputEvent::Type::TouchBegan, button.x, button.y);
    // The finger goes 60 to the right and back to its start, so press and release are at the same
    // point; the way in between is what makes it a drag.
    for (int step = 1; step <= 6; ++step)
        touch(engine::InputEvent::Type::TouchMoved, button.x + 10.f * float(step), button.y);
    for (int step = 5; step >= 0; --step)
        touch(engine::InputEvent::Type::TouchMoved, button.x + 10.f * float(step), button.y);
    touch(engine::InputEvent::Type::TouchEnded, button.x, button.y);
    frames(1);
    EXPECT_EQ(gm()->getPartyData(5).level, 1);
    EXPECT_TRUE(popups().empty());
}

TEST_F(Menu, LongRowReusesAScreenfulOfCards) {
    // With all friends hired the cards carry real names, so a reused cell that was not refilled
    // shows up as a wrong name.
    savedFriends(30, 1, 0.0);
    buildScreen(false, true);
    menu->openMenu(1);
    MVUIMenuParty* party = partyPanel();
    ASSERT_EQ(party->cellCount, 30);
    // Starts at the end, at -(30 × 240 - 640) = -6560, and moves by half a card, so that cells
    // leave on one side and enter on the other; the last stop is -80.
    for (float x = party->tableView->getContentOffset().x; x <= 0.f; x += 120.f) {
        party->tableView->setContentOffset(engine::Vec2(x, 0.f));
        for (ptrdiff_t i = 0; i < 30; ++i) {
            // Null for a row that has no live cell at this offset; those are skipped.
            if (engine::TableViewCell* cell = party->tableView->cellAtIndex(i)) {
                EXPECT_EQ(text(card(cell), MVUIMenuCard::kName), gm()->getPartyData(int(i) + 1).name) << i;
            }
        }
    }
    // At most four cards of 240 can show, even partly, within 640. Live and spare cells together
    // must stay near that number and not grow towards 30.
    EXPECT_LE(party->tableView->getLiveCellCount() + party->tableView->getFreeCellCount(), 6u);
}

TEST_F(Menu, ButtonsAndCardsOfNoFriendAreIgnored) {
    savedGame(1e9, 50, {1, 1});
    auto* party = MVUIMenuParty::create();
    party->initWithSize(engine::Size(640.f, 216.f));
    auto* stray = engine::Node::create();
    // A copy, so that the comparison below is with the levels from before the calls.
    const std::vector<int> before = gm()->partyLevels;
    // The button's tag is the friend's record: 0 belongs to the pair and the others lie outside 1
    // to 30, so none may change a level or cost anything.
    for (int tag : {-1, 0, 31, 1000}) {
        stray->setTag(tag);
        party->onTouchLvUpButton(stray);
    }
    party->onTouchLvUpButton(nullptr);
    EXPECT_EQ(gm()->partyLevels, before);
    EXPECT_DOUBLE_EQ(gm()->coin, 1e9);

    // A card standing for no friend record opens nothing.
    auto* cell = engine::TableViewCell::create();
    // Index 40 would stand for record 41, beyond the last friend.
    cell->setIdx(40);
    party->tableCellTouched(party->tableView, cell);
    EXPECT_TRUE(popups().empty());
}

}  // namespace
