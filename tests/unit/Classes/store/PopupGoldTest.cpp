// The seed-item popup: what each kind of item does for its price, and a refused payment that takes
// nothing and keeps the popup open.
#include "Classes/store/MVPopupGold.h"
#include "Classes/ui/MVShowGold.h"
#include "engine/nodes/Scale9Sprite.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"

namespace {

// Opens the seed-item popup for a given item number, buys from it and checks the seeds left, the
// stored levels and the payout event. Each test sets the seeds first, then requests the popup
// through the shared popup fixture, and buys either by a tap or by calling buy() directly. Payouts
// are not read from the game state but collected from the event that announces them. Seeds, skills
// and upgrade levels live in the game manager and the store, so they carry over from one popup to
// the next within a test.
class PopupGold : public PopupTest {
  protected:
    void SetUp() override {
        PopupTest::SetUp();
        // The event carries a pointer to its data, so the struct is copied to stay readable after
        // the dispatch. The listener captures this and is removed in TearDown.
        showGold = engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kShowGold,
            [this](engine::EventCustom* e) { shown.push_back(*static_cast<ShowGold*>(e->getUserData())); });
    }
    void TearDown() override {
        engine::EventDispatcher::getInstance().removeEventListener(showGold);
        PopupTest::TearDown();
    }
    MVPopupGold* open(int item) { return dynamic_cast<MVPopupGold*>(request(MVPopupType::kGold, item)); }
    // Zeroing first makes the following addition end at exactly the wanted amount, whatever the
    // manager held before.
    void setGold(double seeds) {
        MVGameManager* gm = MVGameManager::getInstance();
        gm->gold = 0;
        gm->addGold(seeds);
    }
    engine::Button* buyButton(MVPopupGold* popup) { return findAs<engine::Button>(popup, "buyButton"); }

    engine::ListenerId showGold = 0;
    std::vector<ShowGold> shown;
};

// The price is 3 and exactly 3 seeds are held, so the check for enough seeds has to accept
// equality. The payout is fifty times the average for stage 57.
TEST_F(PopupGold, AConversionWithExactlyThePriceLeavesNoSeedsAndPaysFiftyVegetables) {
    MVGameManager* gm = MVGameManager::getInstance();
    gm->stageNum(57);
    setGold(3);
    MVPopupGold* popup = open(2);
    ASSERT_NE(popup, nullptr);
    auto* holdings = findAs<engine::Label>(popup, "holdings");
    ASSERT_NE(holdings, nullptr);
    EXPECT_EQ(holdings->getTextColor(), engine::Color4B(63, 28, 26, 255)) << "brown: the seeds suffice";
    EXPECT_NE(labelText(popup, "description").find('3'), std::string::npos) << "the price replaces the mark";
    tapNode(buyButton(popup));
    EXPECT_DOUBLE_EQ(gm->gold, 0.0);
    // The default of -1 tells a stored zero from a key that was never written.
    EXPECT_DOUBLE_EQ(engine::Store::getInstance().getDouble("ud_mv_gold_count", -1), 0.0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_DOUBLE_EQ(shown[0].amount, MVGameManager::getEnemyAverageEen(57) * 50.0);
    EXPECT_FALSE(shown[0].isGold);
    EXPECT_FALSE(shown[0].direct);
    EXPECT_EQ(shown[0].position, engine::Vec2(320.f, 568.f));
    EXPECT_TRUE(popup->isClosing());
}

// Each case is just short or empty: 2 seeds against a price of 3, none at all, 99 against 100, and
// 99.5 against 100, which must not be rounded up.
TEST_F(PopupGold, TooFewSeedsShowTheDialogTakeNothingAndKeepThePopup) {
    struct Case {
        int item;
        double seeds;
    } cases[] = {{2, 2}, {4, 0}, {9, 99}, {12, 99.5}};
    for (const Case& c : cases) {
        setGold(c.seeds);
        // The list of requested popups grows through the whole test, so it is emptied for the
        // exact comparison below.
        requested.clear();
        MVPopupGold* popup = open(c.item);
        ASSERT_NE(popup, nullptr) << c.item;
        auto* holdings = findAs<engine::Label>(popup, "holdings");
        EXPECT_EQ(holdings->getTextColor(), engine::Color4B(247, 104, 74, 255)) << c.item;
        popup->buy();
        EXPECT_DOUBLE_EQ(MVGameManager::getInstance()->gold, c.seeds) << c.item;
        EXPECT_FALSE(popup->isClosing()) << c.item;
        // Exactly two requests in this order: the item popup itself, then the dialog raised by the
        // refused payment.
        EXPECT_EQ(requested, (std::vector<int>{MVPopupType::kGold, MVPopupType::kDialog})) << c.item;
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(engine::Store::getInstance().getInt("ud_mv_get_coin_scale", 0), 0);
        EXPECT_EQ(MVGameManager::getInstance()->waitCutLevels, (std::vector<int>(6, 0)));
        // Removes both the popup and the dialog, so the next case starts on an empty layer.
        layer->removeAllChildren();
    }
}

// Reset items start at 3, so item 5 acts on skill 2 and item 3 on skill 0. Each costs 3 seeds,
// which takes 10 down to 7 and then to 4, even though the second purchase has nothing to reset.
TEST_F(PopupGold, AResetEndsARecoveryAndCostsItsPriceOnAReadySkillToo) {
    MVGameManager* gm = MVGameManager::getInstance();
    setGold(10);
    gm->skills[2].state = MVSkillData::kRecovering;
    gm->skills[2].time = 500.0;
    MVPopupGold* popup = open(5);  // skill 2
    ASSERT_NE(popup, nullptr);
    popup->buy();
    EXPECT_EQ(gm->skills[2].state, MVSkillData::kReady);
    EXPECT_DOUBLE_EQ(gm->gold, 7.0);
    // The ready skill 0: paid, nothing changes.
    MVPopupGold* again = open(3);
    ASSERT_NE(again, nullptr);
    again->buy();
    EXPECT_EQ(gm->skills[0].state, MVSkillData::kReady);
    EXPECT_DOUBLE_EQ(gm->gold, 4.0);
}

// Items 9 and 12 cost 100 each, so 1000 seeds become 800. The later 800 shows that a full item
// charges nothing.
TEST_F(PopupGold, PermanentUpgradesRiseOneStepAndStopAtTheMaximum) {
    MVGameManager* gm = MVGameManager::getInstance();
    auto& store = engine::Store::getInstance();
    setGold(1000);
    MVPopupGold* gain = open(9);
    ASSERT_NE(gain, nullptr);
    gain->buy();
    EXPECT_EQ(store.getInt("ud_mv_get_coin_scale", 0), 1);
    MVPopupGold* cut = open(12);  // wait cut of skill 2
    ASSERT_NE(cut, nullptr);
    cut->buy();
    EXPECT_EQ(gm->waitCutLevels[2], 1);
    // All six skills are stored in one comma-separated text; only the third place, skill 2, has
    // risen.
    EXPECT_EQ(store.getString("ud_mv_wait_time_scale", ""), "0,0,1,0,0,0");
    EXPECT_DOUBLE_EQ(gm->gold, 800.0);

    // At step 5 the item shows MAX on a grey, dead button and takes nothing.
    store.setInt("ud_mv_get_coin_scale", 5);
    // The two levels are set in different places because the gain step is read from the store and
    // the wait cut from the manager's list.
    gm->waitCutLevels[2] = 5;
    for (int item : {9, 12}) {
        MVPopupGold* full = open(item);
        ASSERT_NE(full, nullptr);
        EXPECT_TRUE(full->isMax());
        EXPECT_EQ(labelText(full, "caption"), "MAX");
        ASSERT_NE(buyButton(full), nullptr);
        EXPECT_FALSE(buyButton(full)->isEnabled());
        // The tap tests the disabled button and the direct call tests buy() itself, which has to
        // refuse without the button's help.
        tapNode(buyButton(full));
        full->buy();
        EXPECT_FALSE(full->isClosing());
    }
    EXPECT_DOUBLE_EQ(gm->gold, 800.0);
    EXPECT_EQ(store.getInt("ud_mv_get_coin_scale", 0), 5);
}

// Walks through items 2 to 15, as their texts differ in length and the panel's height follows
// them.
TEST_F(PopupGold, ThePanelHoldsItsTextsAndTheCloseButtonSitsInItsCorner) {
    for (int item = 2; item < 16; ++item) {
        MVPopupGold* popup = open(item);
        ASSERT_NE(popup, nullptr) << item;
        auto* panel = findAs<engine::Scale9Sprite>(popup, "panel");
        engine::Node* title = find(popup, "title");
        engine::Node* close = find(popup, "close");
        ASSERT_TRUE(panel && title && close);
        const engine::Size size = panel->getContentSize();
        // The title's top edge plus an 80-unit margin. The panel may exceed this by less than one
        // unit, which leaves room for rounding up: with the title at 300 and 40 high, heights from
        // 420 up to but not including 421 pass.
        const float wanted = title->getPositionY() + title->getContentSize().height + 80.f;
        EXPECT_GE(size.height, wanted) << item;
        EXPECT_LT(size.height, wanted + 1.f) << item;
        // The panel's size is also its top right corner in its own coordinates, so the button sits
        // centred on that corner only if the two are equal.
        EXPECT_EQ(close->getPosition(), engine::Vec2(size.width, size.height)) << item;
        tapNode(close);
        EXPECT_TRUE(popup->isClosing());
        // Gives the closing popup time to go before the next item opens.
        frames(20);
    }
}

}  // namespace
