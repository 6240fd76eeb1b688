// The welcome-back popup: both buttons pay the amount through flying acorns, leaving the app keeps
// it in the save instead, each happens once, a damaged amount pays nothing, and the texts fit in
// every language.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/MVLang.h"
#include "Classes/ui/MVPopupReturn.h"
#include "Classes/ui/MVShowGold.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

class PopupReturn : public PopupTest {
  protected:
    void SetUp() override {
        PopupTest::SetUp();
        engine::Store::getInstance().removeAll();
        gold = engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kShowGold,
            [this](engine::EventCustom* e) { golds.push_back(*static_cast<ShowGold*>(e->getUserData())); });
    }
    void TearDown() override {
        engine::EventDispatcher::getInstance().removeEventListener(gold);
        PopupTest::TearDown();
    }
    static void enterBackground() {
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kEnterBackground);
    }
    static double stored() {
        return engine::Store::getInstance().getDouble("UD_MV_UNGET_BACKGROUND_COIN", -1.0);
    }

    engine::ListenerId gold = 0;
    std::vector<ShowGold> golds;
};

TEST_F(PopupReturn, ShowsTheFormattedAmountInTheMessageAndOnTheButton) {
    MVPopupBase* popup = request(MVPopupType::kReturn, 0, "1234567.000000");
    ASSERT_NE(popup, nullptr);
    std::string line = MVLang::lang(275);
    line.replace(line.find("%s"), 2, pz_utils::formatText(1234567.0));
    EXPECT_EQ(labelText(popup, "amount"), line);
    auto* collect = findAs<engine::Button>(popup, "collect");
    ASSERT_NE(collect, nullptr);
    EXPECT_EQ(collect->getTitleText(), line);
    EXPECT_EQ(labelText(popup, "title"), MVLang::lang(273));
    // The acorn stands just left of the amount line.
    engine::Node* icon = find(popup, "acorn");
    engine::Node* amount = find(popup, "amount");
    ASSERT_NE(icon, nullptr);
    const float iconRight = icon->convertToWorldSpace(engine::Vec2(icon->getContentSize().width, 0)).x;
    const float lineLeft = amount->convertToWorldSpace(engine::Vec2(0, 0)).x;
    EXPECT_NEAR(lineLeft - iconRight, 3.f, 0.5f);
}

TEST_F(PopupReturn, EitherButtonPaysTheAmountOnceThroughFlyingAcorns) {
    for (const char* button : {"collect", "close"}) {
        golds.clear();
        int closedWith = -1;
        MVPopupBase* popup = request(MVPopupType::kReturn, 0, "404.500000", nullptr,
                                     [&closedWith](int type) { closedWith = type; });
        ASSERT_NE(popup, nullptr);
        tapNode(find(popup, button));
        tapNode(find(popup, button));  // again during the closing fade
        enterBackground();             // and the app leaves before the fade is over
        frames(10);
        ASSERT_EQ(golds.size(), 1u) << button;
        EXPECT_EQ(golds[0].amount, 404.5);
        EXPECT_TRUE(golds[0].splitTen);
        EXPECT_TRUE(golds[0].direct);
        EXPECT_FALSE(golds[0].isGold);
        EXPECT_EQ(golds[0].position, engine::Vec2(320.f, 568.f));
        EXPECT_LE(stored(), 0.0) << button << ": paid, so nothing is kept for later";
        EXPECT_EQ(closedWith, MVPopupType::kReturn);
        EXPECT_EQ(popupCount(), 0u);
    }
}

TEST_F(PopupReturn, LeavingTheAppKeepsTheAmountForTheNextPayoutAndPaysNothingNow) {
    MVPopupBase* popup = request(MVPopupType::kReturn, 0, "9876.250000");
    ASSERT_NE(popup, nullptr);
    enterBackground();
    tapNode(find(popup, "collect"));  // a tap that lands during the fade pays nothing
    frames(10);
    EXPECT_TRUE(golds.empty());
    EXPECT_EQ(stored(), 9876.25);
    EXPECT_EQ(popupCount(), 0u);
    // Written through: a restart finds it.
    engine::Store::destroyInstance();
    EXPECT_EQ(stored(), 9876.25);
    // A later background, with the popup gone, changes nothing.
    engine::Store::getInstance().setDouble("UD_MV_UNGET_BACKGROUND_COIN", 0.0);
    enterBackground();
    EXPECT_EQ(stored(), 0.0);
}

TEST_F(PopupReturn, APopupDroppedUnansweredKeepsItsAmountOnTopOfWhatIsKept) {
    // The layer builds a popup but does not show it during the skill tutorials.
    engine::Store::getInstance().setDouble("UD_MV_UNGET_BACKGROUND_COIN", 100.0);
    {
        MVPopupData r;
        r.type = MVPopupType::kReturn;
        r.text = "50.500000";
        ASSERT_NE(MVPopupDispatch::build(r, layer), nullptr);
    }
    frames(1);  // the unshown popup is released with the frame
    EXPECT_EQ(stored(), 150.5);
    EXPECT_TRUE(golds.empty());
}

TEST_F(PopupReturn, AnAmountTheRequesterKeptAlreadyIsNotKeptTwice) {
    // The offline payout saves what it offers (earlier uncollected acorns included) itself.
    engine::Store::getInstance().setDouble("UD_MV_UNGET_BACKGROUND_COIN", 150.5);
    MVPopupData r;
    r.type = MVPopupType::kReturn;
    r.value = MVPopupType::kReturnAmountKept;
    r.text = "150.500000";
    auto* popup = dynamic_cast<MVPopupReturn*>(MVPopupDispatch::build(r, layer));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(stored(), 150.5);
    enterBackground();
    EXPECT_EQ(stored(), 150.5);
    frames(1);
    EXPECT_EQ(stored(), 150.5) << "released unanswered";
    EXPECT_TRUE(golds.empty());
}

// Back in the middle of a boss fight: the popup takes every touch, so the fight's clock waits
// behind it and goes on from where it stood once the popup is answered, whichever way.
TEST_F(PopupReturn, TheBossClockStandsStillWhileItShows) {
    MVGameManager* gm = MVGameManager::getInstance();
    for (const char* answer : {"collect", "close", "background", "dropped unshown"}) {
        SCOPED_TRACE(answer);
        gm->isBossStage = true;
        gm->isSettled = false;
        gm->enemyHp = gm->enemyMaxHp = 1000.0;
        gm->bossTimeLimit = 20.0;
        gm->bossTimeLeft = 7.5;
        if (std::string(answer) == "dropped unshown") {
            MVPopupData r;
            r.type = MVPopupType::kReturn;
            r.text = "10.000000";
            ASSERT_NE(MVPopupDispatch::build(r, layer), nullptr);
            gm->update(1.f);
            EXPECT_EQ(gm->bossTimeLeft, 7.5);
            frames(1);  // released unshown with the frame
        } else {
            MVPopupBase* popup = request(MVPopupType::kReturn, 0, "10.000000");
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(gm->popupPause);
            for (int i = 0; i < 30; ++i)
                gm->update(1.f);  // longer than the whole fight
            EXPECT_EQ(gm->bossTimeLeft, 7.5);
            EXPECT_FALSE(gm->isSettled) << "not lost behind the popup";
            if (std::string(answer) == "background")
                enterBackground();
            else
                tapNode(find(popup, answer));
            frames(10);
        }
        EXPECT_FALSE(gm->popupPause);
        gm->update(0.5f);
        EXPECT_EQ(gm->bossTimeLeft, 7.0);
    }
    // A pause another popup holds (the store) is still held when this one goes.
    gm->popupPause = true;
    MVPopupBase* popup = request(MVPopupType::kReturn, 0, "10.000000");
    ASSERT_NE(popup, nullptr);
    tapNode(find(popup, "collect"));
    frames(10);
    EXPECT_TRUE(gm->popupPause);
    gm->popupPause = false;
}

TEST_F(PopupReturn, AnAmountThatIsNotOnePaysNothing) {
    for (const char* text : {"", "abc", "12abc", "-5.000000", "nan", "inf", "1e999"}) {
        golds.clear();
        auto* popup = dynamic_cast<MVPopupReturn*>(request(MVPopupType::kReturn, 0, text));
        ASSERT_NE(popup, nullptr) << text;
        EXPECT_EQ(popup->amount, 0.0) << text;
        tapNode(find(popup, "collect"));
        frames(10);
        ASSERT_EQ(golds.size(), 1u);
        EXPECT_EQ(golds[0].amount, 0.0) << text;
    }
}

class PopupReturnTexts : public PopupReturn, public ::testing::WithParamInterface<eMVLanguage> {
  protected:
    void SetUp() override {
        start(GetParam());
        MVGameManager::destroyInstance();
    }
};

TEST_P(PopupReturnTexts, StayInsideTheMessageBoxTheButtonAndTheScreen) {
    for (const char* amount : {"7.000000", "123456789.000000", "987654321098765.000000"}) {
        MVPopupBase* popup = request(MVPopupType::kReturn, 0, amount);
        ASSERT_NE(popup, nullptr);
        frames(2);
        const auto overflows = TextFit::findOverflows(popup, engine::Rect(0, 0, 640, 1136));
        EXPECT_TRUE(overflows.empty()) << amount << "\n" << TextFit::describe(overflows);
        // The title does not cover the subtitle under it.
        engine::Node* title = find(popup, "title");
        engine::Node* subtitle = find(popup, "subtitle");
        const float titleBottom = title->convertToWorldSpace(engine::Vec2(0, 0)).y;
        const float subtitleTop =
            subtitle->convertToWorldSpace(engine::Vec2(0, subtitle->getContentSize().height)).y;
        EXPECT_GE(titleBottom, subtitleTop);
        // Nor does any text write over the picture under them.
        const auto covered = TextFit::findCoveredPictures(popup);
        EXPECT_TRUE(covered.empty()) << amount << "\n" << TextFit::describe(covered);
        popup->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PopupReturnTexts,
                         ::testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese));

}  // namespace
