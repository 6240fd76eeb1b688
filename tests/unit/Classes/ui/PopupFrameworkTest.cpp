// The popup framework: what the dispatch builds for each type, the touch blocker, the fading close
// and how stacked popups share taps and drawing.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#include "Classes/store/MVPopupReward.h"
#include "Classes/store/MVPopupShop.h"
#include "Classes/store/MVPopupWitchAd.h"
#include "Classes/ui/MVPopupDialog.h"
#include "Classes/ui/MVPopupLose.h"
#include "Classes/ui/MVPopupMorphing.h"
#include "Classes/ui/MVPopupNewEnemy.h"
#include "Classes/ui/MVPopupParty.h"
#include "Classes/ui/MVPopupReturn.h"
#include "Classes/ui/MVPopupReview.h"
#include "Classes/ui/MVPopupTips.h"
#include "Classes/ui/MVPopupTutorial.h"
#include "engine/events/TouchListener.h"

namespace {

// Adds nothing to the shared fixture but a suite name of its own. Some tests call the dispatch
// directly to see what it builds; the others open popups through request and watch them on the
// layer over several frames.
class PopupFramework : public PopupTest {};

// The developer popup exists in desktop builds only.
#if GLIMMORA_DEBUG_POPUP
constexpr bool kDebugPopupBuilt = true;
#else
// The developer row of the table below uses this as its expected result, so the same table holds
// in both kinds of build.
constexpr bool kDebugPopupBuilt = false;
#endif

TEST_F(PopupFramework, DispatchBuildsEachTypeOfTheTableOrNothing) {
    // Each row gives a type, a value and whether a popup is expected. Besides the valid types, the
    // rows probe the edges: types -1 and 15, and for each kind with numbered records the ids just
    // outside its range, such as skill 6 when the last is 5.
    struct Case {
        int type;
        int value;
        bool built;
    } cases[] = {
        {MVPopupType::kParty, 3, true},
        {MVPopupType::kSkill, 0, true},
        {MVPopupType::kLose, 0, true},
        {MVPopupType::kReturn, 0, true},
        {MVPopupType::kShop, 0, true},
        {MVPopupType::kDialog, 1, true},
        {MVPopupType::kNewEnemy, 4, true},
        {MVPopupType::kGold, 3, true},
        {MVPopupType::kReward, 0, true},
        {MVPopupType::kMorphing, 1, true},
        {MVPopupType::kWitchAd, 0, true},
        {MVPopupType::kTips, 0, true},
        {MVPopupType::kReview, 0, true},
        {MVPopupType::kTutorial, 0, true},
        {MVPopupType::kDebug, 0, kDebugPopupBuilt},
        {-1, 0, false},
        {15, 0, false},
        {1000, 0, false},
        // Ids without a record build nothing.
        {MVPopupType::kParty, 31, false},
        {MVPopupType::kParty, -1, false},
        {MVPopupType::kNewEnemy, 55, false},
        {MVPopupType::kNewEnemy, -1, false},
        {MVPopupType::kSkill, 6, false},
        {MVPopupType::kSkill, -1, false},
        // Seed items 0 and 1 open other popups; there is no item 16.
        {MVPopupType::kGold, 0, false},
        {MVPopupType::kGold, 1, false},
        {MVPopupType::kGold, 16, false},
        {MVPopupType::kGold, -1, false},
    };
    for (const Case& c : cases) {
        MVPopupData r;
        r.type = c.type;
        r.value = c.value;
        r.text = "message";
        // -100 is no type in the table, so a callback that did not run cannot pass for one that
        // did.
        int closedWith = -100;
        r.closeCallback = [&closedWith](int type) { closedWith = type; };
        engine::Node* built = MVPopupDispatch::build(r, layer);
        ASSERT_EQ(built != nullptr, c.built) << "type " << c.type << " value " << c.value;
        // Null was the expected answer for this row, as the assertion above has confirmed, and
        // there is nothing more to look at.
        if (built == nullptr) continue;
        auto* popup = dynamic_cast<MVPopupBase*>(built);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->popupType, c.type);
        // Calling an empty std::function throws, so the callback is checked before it is used.
        ASSERT_TRUE(popup->closeCallback);
        // The callback is called by hand, without closing the popup, because this test is about
        // the wiring and not about the fade.
        popup->closeCallback(c.type);
        EXPECT_EQ(closedWith, c.type) << "the request's close callback is the popup's";
    }
    // The right class for each built type.
    auto classOf = [&](int type, int value) {
        MVPopupData r;
        r.type = type;
        r.value = value;
        return MVPopupDispatch::build(r, layer);
    };
    // The types are plain numbers here, which pins the numbering itself: giving a constant such as
    // kDialog a value other than 5 would fail these checks.
    EXPECT_NE(dynamic_cast<MVPopupParty*>(classOf(0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<MVPopupLose*>(classOf(2, 0)), nullptr);
    EXPECT_NE(dynamic_cast<MVPopupReturn*>(classOf(3, 0)), nullptr);
    EXPECT_NE(dynamic_cast<MVPopupDialog*>(classOf(5, 0)), nullptr);
    EXPECT_NE(dynamic_cast<MVPopupNewEnemy*>(classOf(6, 0)), nullptr);
    EXPECT_NE(dynamic_cast<MVPopupMorphing*>(classOf(9, 1)), nullptr);
    EXPECT_NE(dynamic_cast<MVPopupTips*>(classOf(11, 0)), nullptr);
    EXPECT_NE(dynamic_cast<MVPopupReview*>(classOf(12, 0)), nullptr);
    EXPECT_NE(dynamic_cast<MVPopupTutorial*>(classOf(13, 0)), nullptr);
}

TEST_F(PopupFramework, DimsThePlayAreaAndSwallowsEveryTouchEvenOnTheBannerStrip) {
    int heard = 0;
    // This listener sits on the layer beneath the popup and claims whatever touch reaches it, so
    // its count shows what the popup let through.
    auto* ground = engine::EventListenerTouchOneByOne::create();
    ground->onTouchBegan = [&heard](engine::Touch*, engine::Event*) {
        ++heard;
        return true;
    };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(ground, layer);

    MVPopupBase* popup = request(MVPopupType::kTips);
    ASSERT_NE(popup, nullptr);
    // The dimmed area runs from y 100 to 1136 over the full width of 640, leaving a strip 100 high
    // at the bottom. The touch blocker has to reach further than the dimming does.
    const engine::Rect dim = popup->dimmer->getBoundingBox();
    EXPECT_FLOAT_EQ(dim.getMinY(), 100.f) << "the banner strip stays undimmed";
    EXPECT_FLOAT_EQ(dim.getMaxY(), 1136.f);
    EXPECT_FLOAT_EQ(dim.size.width, 640.f);
    EXPECT_EQ(popup->dimmer->getOpacity(), 150);

    // The points are one in the undimmed strip, one near the top left corner and one in the middle
    // of the screen.
    for (auto at : {engine::Vec2(320, 50), engine::Vec2(10, 1120), engine::Vec2(320, 568)})
        tap(at.x, at.y);
    EXPECT_EQ(heard, 0) << "nothing beneath an open popup hears a touch, the banner strip included";

    popup->closePopup();
    frames(10);
    // This tap also proves the listener works; without it, the zero above could come from a
    // listener that hears nothing at all.
    tap(320, 50);
    EXPECT_EQ(heard, 1) << "once closed, touches reach the layer again";
}

TEST_F(PopupFramework, CloseFadesThenCallsBackWithTheOwnTypeBeforeLeavingOnce) {
    int calls = 0;
    int typeSeen = -1;
    // Filled inside the callback, because by the time the test looks again the popup has already
    // left the layer.
    bool stillInLayer = false;
    MVPopupBase* popup = request(MVPopupType::kNewEnemy, 2, "", nullptr, [&](int type) {
        ++calls;
        typeSeen = type;
        stillInLayer = popupCount() == 1;
    });
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), MVPopupType::kZNewEnemy);

    popup->closePopup();
    popup->closePopup();  // a second close while fading changes nothing
    // The 0.1 s fade takes about 6 frames at 60 a second, so 3 frames fall inside it and the 5
    // that follow pass its end.
    frames(3);
    EXPECT_EQ(calls, 0) << "the callback waits for the 0.1 s fade";
    EXPECT_EQ(popupCount(), 1u);
    frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(typeSeen, MVPopupType::kNewEnemy);
    EXPECT_TRUE(stillInLayer) << "called before the popup leaves the layer";
    EXPECT_EQ(popupCount(), 0u);
    // Further frames give the second closePopup a chance to call back late; the count must stay at
    // 1.
    frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(PopupFramework, ATapOnStackedPopupsReachesOnlyTheNewest) {
    int older = 0, newer = 0;
    ASSERT_NE(request(MVPopupType::kDialog, 0, "first", [&](engine::Ref*) { ++older; }), nullptr);
    MVPopupBase* top = request(MVPopupType::kDialog, 0, "second", [&](engine::Ref*) { ++newer; });
    ASSERT_NE(top, nullptr);
    // Both dialogs have the same kind and a short message, so their yes buttons lie on the same
    // spot and one tap could hit either.
    tapNode(find(top, "yes"));
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(older, 0) << "the same button of the dialog beneath is not pressed";
    frames(10);
    // The remaining popup is the older dialog, which neither answered nor closed.
    EXPECT_EQ(popupCount(), 1u);
}

TEST_F(PopupFramework, ADialogOverAFriendCardCoversItAndANewVegetableGoesBeneath) {
    // The dialog alone: the empty middle of its panel.
    MVPopupBase* alone = request(MVPopupType::kDialog, 1, "over the card", [](engine::Ref*) {});
    ASSERT_NE(alone, nullptr);
    frames(1);
    // A picture of the dialog with nothing else open is the reference for the stacked one. The
    // text is the same both times, so the panels have the same size and can be compared point by
    // point.
    const Frame dialogOnly = grab();
    // Removed at once, without the fade, so it leaves no trace in the second picture.
    alone->removeFromParent();

    MVPopupBase* card = request(MVPopupType::kParty, 1);
    MVPopupBase* dialog = request(MVPopupType::kDialog, 1, "over the card", [](engine::Ref*) {});
    ASSERT_TRUE(card && dialog);
    // Requested last on purpose for this check: the order of opening would put it on top, and its
    // lower z order has to put it beneath.
    MVPopupBase* celebration = request(MVPopupType::kNewEnemy, 0);
    ASSERT_NE(celebration, nullptr);
    frames(1);
    const Frame stacked = grab();
    // The card's friend picture lies under the dialog's empty middle: none of it shows through.
    int differing = 0;
    // Samples 5 rows of 11 points, 55 in all, across the middle of the panel.
    for (float y = 560.f; y <= 640.f; y += 20.f)
        for (float x = 220.f; x <= 420.f; x += 20.f)
            if (pixel(stacked, x, y) != pixel(dialogOnly, x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "the newer dialog is drawn over the card's panel";

    // A child's place in this list stands for its drawing order, earlier meaning further down. It
    // is read after a frame has been drawn.
    auto& children = layer->getChildren();
    auto at = [&](engine::Node* n) {
        return std::find(children.begin(), children.end(), n) - children.begin();
    };
    EXPECT_LT(at(celebration), at(card)) << "the new-vegetable popup (z 201) lies under popups of z 202";

    // The card's close button lies outside the small dialog, but the dialog's blocker takes it.
    tapNode(find(card, "close"));
    // Ten frames are longer than the closing fade, so a card that had taken the tap would be gone;
    // the card, the dialog and the celebration must all still be there.
    frames(10);
    EXPECT_EQ(popupCount(), 3u);
}

// The popups that freeze the game, each with its own way out.
struct Freezer {
    const char* name;
    int type;
    void (*close)(MVPopupBase*);
};
const Freezer kFreezers[] = {
    {"seed store", MVPopupType::kShop, [](MVPopupBase* p) { static_cast<MVPopupShop*>(p)->closeShop(); }},
    {"free seeds", MVPopupType::kReward,
     [](MVPopupBase* p) { static_cast<MVPopupReward*>(p)->closeRewardPopup(); }},
    {"magic cat", MVPopupType::kWitchAd,
     [](MVPopupBase* p) { static_cast<MVPopupWitchAd*>(p)->closeWitchPopup(); }},
    {"welcome back", MVPopupType::kReturn, [](MVPopupBase* p) { static_cast<MVPopupReturn*>(p)->getCoin(); }},
};

// A boss fight with 20 s left, and how much of them one second of the game's clock leaves.
double bossSecondLeft(MVGameManager* gm) {
    gm->bossTimeLeft = 20.0;
    gm->update(1.f);
    return gm->bossTimeLeft;
}

// Two game-freezing popups over a boss fight: whichever closes first, the boss clock stands until
// the other closes too.
TEST_F(PopupFramework, TheBossClockStandsUntilTheLastFreezingPopupCloses) {
    MVGameManager* gm = MVGameManager::getInstance();
    gm->isBossStage = true;
    gm->isSettled = false;
    gm->enemyHp = 100.0;
    for (const Freezer& first : kFreezers) {
        for (const Freezer& second : kFreezers) {
            if (&first == &second) continue;
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            MVPopupBase* a = request(first.type, 0, "10.000000");
            MVPopupBase* b = request(second.type, 0, "10.000000");
            ASSERT_TRUE(a && b);
            EXPECT_EQ(bossSecondLeft(gm), 20.0);
            first.close(a);
            frames(10);  // the first has faded out and gone
            EXPECT_EQ(bossSecondLeft(gm), 20.0) << "the second still holds the game";
            second.close(b);
            frames(10);
            EXPECT_EQ(bossSecondLeft(gm), 19.0) << "both closed";
            ASSERT_EQ(popupCount(), 0u);
        }
    }
}

// A freezing popup built but never shown (the layer drops popups during two tutorial steps) or
// torn down with its scene lets go of the game once, and the next popup holds it as usual.
TEST_F(PopupFramework, AFreezingPopupDroppedUnshownOrTornDownLetsGoOnce) {
    MVGameManager* gm = MVGameManager::getInstance();
    for (const Freezer& freezer : kFreezers) {
        SCOPED_TRACE(freezer.name);
        MVPopupData r;
        r.type = freezer.type;
        r.text = "10.000000";
        MVPopupDispatch::build(r, layer);  // autoreleased, never added
        frames(1);
        EXPECT_FALSE(gm->popupPause) << "dropped unshown";
    }

    MVPopupBase* shown = request(MVPopupType::kShop);
    MVPopupData r;
    r.type = MVPopupType::kReward;
    MVPopupDispatch::build(r, layer);
    frames(1);
    EXPECT_TRUE(gm->popupPause) << "the shown store still holds the game";
    static_cast<MVPopupShop*>(shown)->closeShop();
    EXPECT_FALSE(gm->popupPause);
    frames(10);

    for (const Freezer& freezer : kFreezers)
        ASSERT_NE(request(freezer.type, 0, "10.000000"), nullptr) << freezer.name;
    EXPECT_TRUE(gm->popupPause);
    stop();  // the scene goes with its popups
    EXPECT_FALSE(gm->popupPause) << "torn down";

    start(eMVLanguageEnglish);
    MVPopupBase* next = request(MVPopupType::kWitchAd);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(gm->popupPause) << "no hold was released twice";
    static_cast<MVPopupWitchAd*>(next)->closeWitchPopup();
    EXPECT_FALSE(gm->popupPause);
}

}  // namespace
