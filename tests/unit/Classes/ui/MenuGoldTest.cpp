// The seed menu: sixteen cards with their texts and button states, the popup each button opens, and
// the row rebuilt in place when that popup closes.
#include "Classes/ui/MVUIMenuGold.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"

namespace {

// Each test starts with a fresh 640-point row held by the fixture's layer and reads it back either
// through the panel, which supplies a card for any position, or through the table, which returns
// just the cards it holds. Skill states are written straight into the game manager, so the cards
// follow only after a rebuild, caused by onRefresh, by a popup closing or by the shop refresh
// event. Taps land in `requested` as popup types, and it has to be cleared before a tap whose
// outcome is compared. A rebuild may replace cells, so buttons are looked up again after one.
class MenuGold : public PopupTest {
  protected:
    void SetUp() override {
        PopupTest::SetUp();
        panel = MVUIMenuGold::create();
        ASSERT_NE(panel, nullptr);
        panel->setPosition(0.f, 220.f);
        layer->addChild(panel, 100);
        panel->initWithSize(engine::Size(640.f, 216.f));
        frames(1);
    }
    // Asks the panel, as the table's data source, for the cell, so cards outside the visible part
    // of the row can be checked too.
    engine::TableViewCell* card(int position) {
        return panel->tableCellAtIndex(panel->tableView.get(), position);
    }
    // Looks only among the cells the table holds now and gives null for a position it has no cell
    // for. Tests that tap use this one, because the button must really be on the screen.
    engine::Button* shownButton(int position) {
        engine::TableViewCell* cell = panel->tableView->cellAtIndex(position);
        return cell != nullptr ? dynamic_cast<engine::Button*>(cell->getChildByName("button")) : nullptr;
    }
    // Gives an empty string when the node is missing, is no sprite or has no texture, so a search
    // for a file name fails as an expectation and does not crash.
    static std::string picture(engine::Node* node) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
    }

    // Not owned: the layer keeps the panel alive, so a test that removes it sets this to null.
    MVUIMenuGold* panel = nullptr;
};

TEST_F(MenuGold, SixteenCardsShowTheirItemsAndOnlyRecoveringSkillsCanBeReset) {
    MVGameManager* gm = MVGameManager::getInstance();
    // Cards 3 to 8 stand for skills 0 to 5, so skill 1 is card 4 and skill 4 is card 7. The active
    // skill is there to show that being in use is not enough to enable a reset.
    gm->skills[1].state = MVSkillData::kRecovering;
    gm->skills[4].state = MVSkillData::kActive;
    // SetUp built the cards before the states were changed, so they must be rebuilt before they
    // are read.
    panel->onRefresh();
    ASSERT_EQ(panel->cellCount, 16);
    for (int i = 0; i < 16; ++i) {
        engine::TableViewCell* cell = card(i);
        const MVGoldShopData item = gm->getGoldShopData(i);
        const bool seedCard = i <= 1;
        // The two names cannot be confused by the substring search: "menu_table.png" does not
        // occur inside "menu_table_seed.png".
        EXPECT_NE(picture(cell->getChildByTag(100)).find(seedCard ? "menu_table_seed.png" : "menu_table.png"),
                  std::string::npos)
            << i;
        char thumb[32];
        // Two digits with a leading zero, so card 4 looks for "seed/thumb/04.png".
        std::snprintf(thumb, sizeof thumb, "seed/thumb/%02d.png", i);
        EXPECT_NE(picture(cell->getChildByTag(101)).find(thumb), std::string::npos) << i;
        auto* label = dynamic_cast<engine::Label*>(cell->getChildByTag(102));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), item.label) << i;
        auto* button = dynamic_cast<engine::Button*>(cell->getChildByName("button"));
        ASSERT_NE(button, nullptr);
        // The first two cards have a title row of their own and the other fourteen share row 357.
        const int titleRow = i == 0 ? 387 : i == 1 ? 388 : 357;
        EXPECT_EQ(button->getTitleText(), MVLang::lang(titleRow)) << i;
        const bool enabled = i < 3 || i > 8 || i == 4;  // item 4 resets skill 1, the recovering one
        EXPECT_EQ(button->isEnabled(), enabled) << i;
        EXPECT_EQ(button->getTag(), i);
    }
}

TEST_F(MenuGold, TwoLineButtonTitlesStayOnTheFaceAboveItsStripInEveryLanguage) {
    // The red button stands on a dark strip 10 points high; the store card's title has two lines.
    constexpr float kStrip = 10.f;
    // The language is set before the menu is created, and each language gets its own menu, so no
    // title is left over from the previous one.
    for (eMVLanguage lang : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        MVUtil::setLang(lang);
        MVUIMenuGold* menu = MVUIMenuGold::create();
        layer->addChild(menu);
        menu->initWithSize(engine::Size(640.f, 216.f));
        // Three cards are enough, as they carry the three different title rows: 387, 388 and 357.
        for (int i = 0; i < 3; ++i) {
            auto* button = dynamic_cast<engine::Button*>(
                menu->tableCellAtIndex(menu->tableView.get(), i)->getChildByName("button"));
            ASSERT_NE(button, nullptr);
            // The box is in the button's own coordinates, so it compares directly with the strip's
            // height and the face's size.
            const engine::Rect title = button->getTitleRenderer()->getBoundingBox();
            const engine::Size face = button->getContentSize();
            // The title's lower edge must be at 12 or higher: the 10 points of the strip and 2
            // points of air.
            EXPECT_GE(title.getMinY(), kStrip + 2.f)
                << lang << " card " << i << ": " << button->getTitleText();
            EXPECT_LE(title.getMaxY(), face.height) << lang << " card " << i;
            // Leaves 16 points of width free, 8 on either side of a centred title.
            EXPECT_LE(title.size.width, face.width - 16.f) << lang << " card " << i;
        }
        menu->removeFromParent();
    }
}

TEST_F(MenuGold, EachButtonOpensItsPopupAndItsClosingRebuildsTheRowInPlace) {
    struct Case {
        int position;
        int type;
        int value;
    } cases[] = {{0, MVPopupType::kReward, 0}, {1, MVPopupType::kShop, 0}, {2, MVPopupType::kGold, 2}};
    for (const Case& c : cases) {
        // With the list emptied, the comparison below also proves that one tap requests exactly
        // one popup.
        requested.clear();
        // Looked up in every pass, since the popup closed in the previous pass had the row
        // rebuilt.
        engine::Button* button = shownButton(c.position);
        ASSERT_NE(button, nullptr);
        tapNode(button);
        ASSERT_EQ(requested, std::vector<int>{c.type}) << c.position;
        MVPopupBase* popup = nullptr;
        for (engine::Node* child : layer->getChildren())
            if (auto* p = dynamic_cast<MVPopupBase*>(child)) popup = p;
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->popupType, c.type);
        popup->closePopup();
        // Closing takes some frames, and the next tap must not meet a popup that is still leaving.
        frames(20);
    }

    // A skill starts recovering while an item popup is up from a scrolled row: closing it enables
    // that skill's reset card and leaves the row where it was.
    MVGameManager* gm = MVGameManager::getInstance();
    // This offset has both card 3 and card 2 on view, and the steps below tap each of them. Being
    // different from the starting place, it also shows whether a rebuild scrolls the row back.
    panel->tableView->setContentOffset(engine::Vec2(-480.f, 0.f), false);
    frames(1);
    engine::Button* reset = shownButton(3);  // skill 0
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->isEnabled());
    requested.clear();
    tapNode(reset);
    EXPECT_TRUE(requested.empty()) << "a grey card opens nothing";
    tapNode(shownButton(2));
    ASSERT_EQ(requested, std::vector<int>{MVPopupType::kGold});
    // Changed directly and without an event, so only the rebuild at the popup's closing can enable
    // card 3.
    gm->skills[0].state = MVSkillData::kRecovering;
    for (engine::Node* child : layer->getChildren())
        if (auto* p = dynamic_cast<MVPopupBase*>(child)) p->closePopup();
    frames(20);
    EXPECT_EQ(panel->tableView->getContentOffset(), engine::Vec2(-480.f, 0.f));
    // Fetched anew, because `reset` may point to a button that the rebuild replaced.
    ASSERT_NE(shownButton(3), nullptr);
    EXPECT_TRUE(shownButton(3)->isEnabled());
}

TEST_F(MenuGold, TheHostsRefreshRebuildsTheCards) {
    ASSERT_NE(shownButton(2), nullptr);
    panel->tableView->setContentOffset(engine::Vec2(-480.f, 0.f), false);
    frames(1);
    EXPECT_FALSE(shownButton(3)->isEnabled());
    MVGameManager::getInstance()->skills[0].state = MVSkillData::kRecovering;
    // No frame runs between the dispatch and the checks, so the rebuild has to happen inside the
    // event handler.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kRefreshShop);
    EXPECT_TRUE(shownButton(3)->isEnabled());
    EXPECT_EQ(panel->tableView->getContentOffset(), engine::Vec2(-480.f, 0.f));
}

TEST_F(MenuGold, DraggingTheRowAndReleasingOverAButtonOpensNothing) {
    engine::Button* button = shownButton(2);
    ASSERT_NE(button, nullptr);
    const engine::Vec2 at = button->convertToWorldSpace(
        engine::Vec2(button->getContentSize().width / 2.f, button->getContentSize().height / 2.f));
    auto& touches = engine::TouchDispatcher::getInstance();
    touches.touchBegan(0, at);
    // Sixty points to the left in steps of ten, then back to the start. The touch ends exactly
    // where it began, so only the path between tells it from a tap.
    for (int step = 1; step <= 6; ++step)
        touches.touchMoved(0, engine::Vec2(at.x - 10.f * float(step), at.y));
    for (int step = 5; step >= 0; --step)
        touches.touchMoved(0, engine::Vec2(at.x - 10.f * float(step), at.y));
    touches.touchEnded(0, at);
    frames(1);
    EXPECT_TRUE(requested.empty());
}

TEST_F(MenuGold, APopupClosingAfterThePanelIsGoneRebuildsNothing) {
    tapNode(shownButton(1));
    ASSERT_EQ(popupCount(), 1u);
    // The popup is still open here, so whatever it does on closing must cope with a panel that has
    // left the tree.
    panel->removeFromParent();  // the tutorial closed the tab menu meanwhile
    panel = nullptr;
    frames(1);
    for (engine::Node* child : layer->getChildren())
        if (auto* p = dynamic_cast<MVPopupBase*>(child)) p->closePopup();
    frames(20);
    EXPECT_EQ(popupCount(), 0u);
    // And the host's refresh reaches no panel.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kRefreshShop);
}

}  // namespace
