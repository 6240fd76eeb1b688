// The arrival popups and the cards: the new-vegetable celebration, the friend and pair cards with
// the style browser, the vegetable card's picture cycle, and sharing from a card.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#include <chrono>
#include <thread>

#include "Classes/shell/MVLang.h"
#include "Classes/ui/MVPopupEnemy.h"
#include "Classes/ui/MVPopupParty.h"

namespace {

// Fixture for card tests: the helpers turn a node into its texture path and pick a boss id. Most
// checks compare what a popup shows with the game manager's own record or with an MVLang text row,
// so they follow the data instead of repeating it.
class PopupCards : public PopupTest {
  protected:
    // Values such as isDebugMode and playerLv are set on the manager singleton, not on the
    // fixture, so the singleton is dropped here, before the base fixture is torn down.
    void TearDown() override {
        MVGameManager::destroyInstance();
        PopupTest::TearDown();
    }
    // A null node, a node that is no sprite and a sprite without a texture all give an empty path,
    // so a missing picture fails the comparison instead of crashing the test.
    static std::string textureOf(engine::Node* node) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        if (sprite == nullptr || sprite->getTexture() == nullptr) return "";
        return sprite->getTexture()->getPath();
    }
    // The length is compared first because the sizes are unsigned: with a tail longer than s, the
    // subtraction would wrap to a huge offset and compare would throw.
    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    // Returns the lowest boss id among the 55 vegetables, or -1 when there is none, which the
    // caller has to check before using it as an id.
    int bossId() {
        for (int id = 0; id < 55; ++id)
            if (MVGameManager::getInstance()->isBossEnemy(id)) return id;
        return -1;
    }
};

TEST_F(PopupCards, TheFirstHarvestCelebrationShowsTheVegetableAndClosesBackToTheHarvest) {
    int closedWith = -1;
    MVPopupBase* popup =
        request(MVPopupType::kNewEnemy, 12, "", nullptr, [&closedWith](int t) { closedWith = t; });
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->dimmer->getOpacity(), 200);
    EXPECT_TRUE(endsWith(textureOf(find(popup, "vegetable")), "enemy/12/enemy_12_ko_full.png"));
    EXPECT_NEAR(find(popup, "vegetable")->getBoundingBox().size.width, 280.f, 0.5f);
    EXPECT_EQ(labelText(popup, "name"), MVGameManager::getInstance()->getEnemyData(12).name);
    EXPECT_EQ(labelText(popup, "message"), MVLang::lang(368));
    EXPECT_TRUE(endsWith(textureOf(find(popup, "title")), "effect/new/text_en.png"));
    // The stars are direct children of the popup that share one name, so they are counted by name;
    // each match adds 1.
    int stars = 0;
    for (engine::Node* child : popup->getChildren())
        stars += child->getName() == "star";
    EXPECT_EQ(stars, 14);

    // Two seconds at 60 frames each, far past the 70 frames within which the debug-mode
    // celebration has gone, so an automatic close would show here.
    frames(120);
    EXPECT_EQ(popupCount(), 1u) << "it waits for the player";
    tapNode(find(popup, "resume"));
    frames(10);
    EXPECT_EQ(closedWith, MVPopupType::kNewEnemy);
    EXPECT_EQ(popupCount(), 0u);
}

// After 50 frames the popup is still up and after 70 it is gone, so the automatic close, fade
// included, has to end in between.
TEST_F(PopupCards, InDebugModeTheCelebrationClosesByItself) {
    MVGameManager::getInstance()->isDebugMode = true;
    ASSERT_NE(request(MVPopupType::kNewEnemy, 0), nullptr);
    frames(50);
    EXPECT_EQ(popupCount(), 1u);
    frames(20);
    EXPECT_EQ(popupCount(), 0u);
}

TEST_F(PopupCards, AFriendCardShowsNumberLevelAttackAndNoArrows) {
    auto* game = MVGameManager::getInstance();
    // The record is copied, so the expected texts below come from the same values even if the
    // manager's entry changes later.
    const MVPartyData record = game->getPartyData(7);
    MVPopupBase* card = request(MVPopupType::kParty, 7);
    ASSERT_NE(card, nullptr);
    auto* party = dynamic_cast<MVPopupParty*>(card);
    ASSERT_NE(party, nullptr);
    EXPECT_FALSE(party->isPlayer);
    EXPECT_EQ(find(card, "panel")->getContentSize().height, 778.f);
    auto* plate = find(card, "plate");
    ASSERT_NE(plate, nullptr);
    // The single child is asserted before it is indexed. Id 7 is padded to two digits, giving
    // No.07.
    ASSERT_EQ(plate->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<engine::Label*>(plate->getChildren()[0])->getString(), "No.07");
    EXPECT_EQ(labelText(card, "name"), record.name);
    EXPECT_EQ(labelText(card, "level"), "Lv " + std::to_string(record.level));
    // The expected attack is worked out again from the record: the attack for base and level,
    // times the friend's scale, then a slash and text row 244. The pair's card uses playerAtk and
    // row 537 instead.
    EXPECT_EQ(
        labelText(card, "attack"),
        pz_utils::formatText(MVGameManager::getPartyAtk(record.atkBase, record.level) * record.atkScale) +
            "/" + MVLang::lang(244));
    EXPECT_EQ(labelText(card, "description"), record.description);
    EXPECT_FALSE(party->prevButton->isVisible());
    EXPECT_FALSE(party->nextButton->isVisible());
    // Just the id part of the file name is fixed; whatever follows 07_ is left open.
    const std::string picture = textureOf(party->picture);
    EXPECT_NE(picture.find("chara/detail/07_"), std::string::npos) << picture;
}

TEST_F(PopupCards, ThePairCardBrowsesTheFiveStylesWithoutChangingTheWornOne) {
    auto* game = MVGameManager::getInstance();
    // At level 1 style 0 is the highest unlocked, which the assertion confirms. The locked column
    // of the steps below depends on it: styles 1 to 4 must show the placeholder.
    game->playerLv = 1;
    game->setPlayerVisualLv(0);
    ASSERT_EQ(game->getUnlockedPlayerVisualLv(), 0);
    auto* card = dynamic_cast<MVPopupParty*>(request(MVPopupType::kParty, 0));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isPlayer);
    EXPECT_EQ(find(card, "plate"), nullptr);
    EXPECT_EQ(find(card, "panel")->getContentSize().height, 746.f);
    EXPECT_EQ(labelText(card, "attack"), pz_utils::formatText(game->playerAtk) + "/" + MVLang::lang(537));

    // Each step presses an arrow and lists the state expected afterwards, so the order matters:
    // the shown style runs 0, 1, 2, 3, 4, 4, 3. The second 4 comes from a tap on the next arrow
    // after it was hidden at the last style.
    struct Step {
        const char* press;  // nullptr: as opened
        int style;
        bool prev, next, locked;
    } steps[] = {
        {nullptr, 0, false, true, false}, {"next", 1, true, true, true},  {"next", 2, true, true, true},
        {"next", 3, true, true, true},    {"next", 4, true, false, true}, {"next", 4, true, false, true},
        {"prev", 3, true, true, true},
    };
    for (const Step& s : steps) {
        if (s.press != nullptr) {
            // The literal is wrapped in a std::string so that the text is compared; two char
            // pointers would be compared by address.
            auto* arrow = s.press == std::string("next") ? card->nextButton : card->prevButton;
            tapNode(arrow);  // a hidden arrow takes no tap: the style stays
        }
        SCOPED_TRACE(s.style);
        EXPECT_EQ(card->shownStyle, s.style);
        EXPECT_EQ(card->prevButton->isVisible(), s.prev);
        EXPECT_EQ(card->nextButton->isVisible(), s.next);
        const std::string picture = textureOf(card->picture);
        if (s.locked) {
            EXPECT_TRUE(endsWith(picture, "map/thumb_unopened.png")) << picture;
        } else {
            EXPECT_NE(picture.find("chara/detail/00_" + std::to_string(s.style) + "_"), std::string::npos)
                << picture;
        }
        // The descriptions are consecutive text rows from 495, so style 4 reads row 499. A locked
        // style hides its picture but still shows its description.
        EXPECT_EQ(card->description->getString(), MVLang::lang(495 + s.style));
    }
    EXPECT_EQ(game->getPlayerVisualLv(), 0) << "browsing does not dress the pair";
}

TEST_F(PopupCards, AVegetablePictureCyclesThroughItsAnimations) {
    const int boss = bossId();
    ASSERT_GE(boss, 0);
    // bossId gives the lowest boss, so whenever that is not 0, vegetable 0 is known to be an
    // ordinary one.
    int normal = boss == 0 ? 1 : 0;
    // An entry is the pack and animation name expected after one tap. The last entry repeats the
    // first to show that the cycle wraps: an ordinary vegetable is back at wait on tap 4, a boss
    // on tap 5 because its ko animation comes in between.
    struct Case {
        int id;
        std::vector<std::string> cycle;  // "" = the still picture
    } cases[] = {
        {normal, {"wait/anime_1", "damage/anime_1", "", "wait/anime_1"}},
        {boss, {"wait/anime_1", "damage/anime_1", "ko/anime_1", "", "wait/anime_1"}},
    };
    for (const Case& c : cases) {
        // The card is created directly rather than through a popup request, so the test has to put
        // it on the layer itself.
        auto* card = MVPopupEnemy::create(c.id);
        ASSERT_NE(card, nullptr);
        layer->addChild(card, MVPopupType::kZDefault);
        EXPECT_TRUE(card->picture->isVisible());
        EXPECT_FALSE(card->animation->isVisible());
        for (size_t i = 0; i < c.cycle.size(); ++i) {
            SCOPED_TRACE(std::to_string(c.id) + " tap " + std::to_string(i + 1));
            tapNode(find(card, "thumbnail"));
            // Exactly one of the picture and the animation is expected to be visible after each
            // tap.
            const bool still = c.cycle[i].empty();
            EXPECT_EQ(card->picture->isVisible(), still);
            EXPECT_EQ(card->animation->isVisible(), !still);
            if (!still) {
                EXPECT_EQ(
                    card->animation->getCurrentPackName() + "/" + card->animation->getCurrentAnimationName(),
                    c.cycle[i]);
                EXPECT_TRUE(card->animation->isPlaying());
                // The ko animation sits in a data set of its own while wait and damage share one:
                // a boss with id 9 would need enemy_09_ko for the first and enemy_09 for the
                // others.
                const bool ko = c.cycle[i] == "ko/anime_1";
                char data[32];
                std::snprintf(data, sizeof data, ko ? "enemy_%02d_ko" : "enemy_%02d", c.id);
                EXPECT_EQ(card->animation->getDataName(), data);
            }
        }
        card->removeFromParent();
    }
}

TEST_F(PopupCards, ShareButtonsFollowTheServicesTheDeviceHas) {
    host->shareAnswer = false;
    MVPopupBase* hidden = request(MVPopupType::kParty, 3);
    ASSERT_NE(hidden, nullptr);
    // On a friend card the share buttons are direct children of the panel. Without a service they
    // may be there, but must not be visible.
    for (engine::Node* child : find(hidden, "panel")->getChildren())
        if (child->getName() == "share") {
            EXPECT_FALSE(child->isVisible());
        }
    host->shareAnswer = true;
    MVPopupBase* shown = request(MVPopupType::kParty, 3);
    int visible = 0;
    for (engine::Node* child : find(shown, "panel")->getChildren())
        if (child->getName() == "share") visible += child->isVisible();
    EXPECT_EQ(visible, 3);
    EXPECT_EQ(find(request(MVPopupType::kParty, 0), "share"), nullptr) << "the pair's card has no share row";
}

TEST_F(PopupCards, SharingACardSendsItsPictureAndTextThenThanksOnce) {
    host->shareAnswer = true;
    // service is both the button's tag and the number expected in the host call; textRow is the
    // shared text, and label names the kind of card in the tracking event.
    struct Case {
        bool vegetable;
        int id;
        int service;
        int textRow;
        const char* label;
    } cases[] = {{false, 5, 1, 356, "party"}, {true, 9, 2, 355, "yasai"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MVPopupBase* card = nullptr;
        if (c.vegetable) {
            card = MVPopupEnemy::create(c.id);
            layer->addChild(card, MVPopupType::kZDefault);
        } else {
            card = request(MVPopupType::kParty, c.id);
        }
        ASSERT_NE(card, nullptr);
        // Leftovers of the previous pass have to go: an old share call would end the wait below at
        // once, and an old message box would break the exact count of one.
        host->calls.clear();
        engine::MessageBox::clearShown();
        engine::Node* button = nullptr;
        // The share buttons have the same name, so the tag tells which service a button stands
        // for.
        for (engine::Node* child : find(card, "panel")->getChildren())
            if (child->getName() == "share" && child->getTag() == c.service) button = child;
        tapNode(button);
        // The picture is written on a worker and announced on a later frame.
        std::string shareCall;
        // Each round runs one frame and then sleeps a millisecond to give the worker real time.
        // The loop stops at the first share call; after 5000 rounds it gives up with an empty
        // string, and the checks below fail instead of hanging.
        for (int i = 0; i < 5000 && shareCall.empty(); ++i) {
            frames(1);
            for (const std::string& call : host->calls)
                if (call.rfind("share|", 0) == 0) shareCall = call;
            if (shareCall.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(shareCall.rfind("share|" + std::to_string(c.service) + "|" + MVLang::lang(c.textRow), 0),
                  0u)
            << shareCall;
        EXPECT_NE(shareCall.find("tmp.png"), std::string::npos) << shareCall;

        // The host reports the share done; a second report (another screen's share) is not ours.
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShare);
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShare);
        // Two events were dispatched, so a handler that stayed registered after the first would
        // raise this count, and the number of message boxes, to 2.
        int tracked = 0;
        for (const std::string& call : host->calls)
            tracked +=
                call == "sendEventTracking|share|" + MVUtil::getShareType(c.service) + "|" + c.label + "|-1";
        EXPECT_EQ(tracked, 1);
        ASSERT_EQ(engine::MessageBox::getShown().size(), 1u);
        EXPECT_EQ(engine::MessageBox::getShown()[0].message, MVLang::lang(554));
        EXPECT_EQ(engine::MessageBox::getShown()[0].title, MVLang::lang(531));
        card->removeFromParent();
    }
}

// Both sides of each range are tried: party ids run from 0 to 30 and vegetable ids from 0 to 54,
// and create returns null just outside them.
TEST_F(PopupCards, ACardOfAMissingCreatureIsNotMade) {
    EXPECT_EQ(MVPopupParty::create(31), nullptr);
    EXPECT_EQ(MVPopupParty::create(-5), nullptr);
    EXPECT_EQ(MVPopupEnemy::create(55), nullptr);
    EXPECT_EQ(MVPopupEnemy::create(-1), nullptr);
    EXPECT_NE(MVPopupEnemy::create(54), nullptr);
    EXPECT_NE(MVPopupParty::create(30), nullptr);
}

}  // namespace
