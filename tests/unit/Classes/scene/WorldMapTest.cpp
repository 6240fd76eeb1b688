// The world map and picture book: which fields show as reached, the thumbnails and badges of the
// vegetables met, opening cards and stories from the map, the interstitial pacing, the thumbnails
// kept only near the visible part of the strip, and its texts in every language.
#include <string>
#include <vector>

#include "Classes/model/MVMsgPackUtil.h"
#include "Classes/scene/MVMapScene.h"
#include "Classes/scene/MVStoryScene.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/ui/MVPopupEnemy.h"
#include "Classes/ui/MVPopupParty.h"
#include "engine/assets/BackgroundWorker.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/base/Value.h"
#include "engine/nodes/LayerColor.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

// Store key of a MessagePack list of flags indexed by vegetable id. A set flag means that the
// vegetable's card was opened, which hides its badge.
constexpr const char* kShowList = "ud_mv_enemy_popup_show_list";

// The sizes are compared first, since s.size() - tail.size() would wrap round for a string shorter
// than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives an empty string for a null node, a node that is no sprite and a sprite without texture, so
// a missing picture fails the comparison instead of crashing the test.
std::string pictureOf(const engine::Node* node) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
}

}  // namespace

// Fixture that plays the map from a saved game. openMap() writes the save and shows a new map,
// scrollTo() moves the strip, and raise() sends the requests that the map answers with cards or
// stories. What the map asks of the outside is read back from `ads` and from the host's recorded
// calls.
class WorldMap : public PopupTest {
  protected:
    void SetUp() override {
        PopupTest::SetUp();
        MVAdFunc::setRequestListener([this](const std::string& op) { ads.push_back(op); });
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("map/bg/bg.plist"));
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture, so it is taken off before the fixture goes
        // away.
        MVAdFunc::setRequestListener(nullptr);
        PopupTest::TearDown();
    }

    // A saved game at `stage` that has met `opened`, then the map pushed over the test scene.
    void openMap(unsigned stage, const std::string& opened = "", const std::string& skills = "0,0,0,0,0,0") {
        // The order matters: the save is written first, then the old game manager is destroyed,
        // and only then is the map created, so that it shows this save and not the game of an
        // earlier openMap().
        auto& store = engine::Store::getInstance();
        store.setInt("ud_mv_stage_num", static_cast<int>(stage));
        store.setString("ud_mv_enemy_open_list", opened);
        store.setString("ud_mv_user_skill_lv", skills);
        store.flush();
        MVGameManager::destroyInstance();
        map = MVMapScene::create();
        ASSERT_NE(map, nullptr);
        director->pushScene(map);
        frames(1);
        // Calls made while opening are forgotten, so screenSent() tells only of what happened
        // after the map was up.
        host->calls.clear();
    }

    MVMapNode* field(int i) const { return map->mapNodes.at(static_cast<size_t>(i)); }

    // Scrolls the strip so that field `i` sits at the bottom of the view (as the map opens on it).
    void scrollTo(int i) {
        // A negative offset moves the strip down, which brings the higher fields into view.
        map->scrollView->setContentOffset(engine::Vec2(0.f, -MVMapScene::kFieldSpacing * float(i)), false);
        frames(1);
    }

    // The payload lives only until this function returns, so a listener has to read the value
    // during the dispatch and must not keep the pointer.
    static void raise(const char* name, int value) {
        engine::Value payload(value);
        engine::EventDispatcher::getInstance().dispatchCustomEvent(name, &payload);
    }

    template <typename T>
    std::vector<T*> cardsOnMap() const {
        // Looks at the map's direct children only. The cast also accepts classes derived from T,
        // so a base class gathers several kinds of card at once.
        std::vector<T*> cards;
        for (engine::Node* child : map->getChildren())
            if (auto* card = dynamic_cast<T*>(child)) cards.push_back(card);
        return cards;
    }

    // Opens a vegetable card from the map and closes it again.
    void openAndCloseCard(int id) {
        raise(MVEvent::kShowEnemyDialog, id);
        auto cards = cardsOnMap<MVPopupEnemy>();
        // A failed ASSERT in a helper leaves the helper but not the test that called it.
        ASSERT_EQ(cards.size(), 1u);
        cards[0]->closePopup();
        // Closing takes some frames. The check that follows makes sure the card has left the map,
        // as the next call expects to find exactly one.
        frames(30);
        ASSERT_TRUE(cardsOnMap<MVPopupEnemy>().empty());
    }

    int adsAsked(const std::string& op) const { return int(std::count(ads.begin(), ads.end(), op)); }

    bool screenSent(const std::string& screen) const {
        return std::count(host->calls.begin(), host->calls.end(), "sendScreenGoogleAnalytics|" + screen) > 0;
    }

    static engine::Button* thumb(engine::Node* node, int id) {
        char name[16];
        std::snprintf(name, sizeof name, "thumb%02d", id);
        return findAs<engine::Button>(node, name);
    }

    static engine::Node* badge(engine::Node* node, int id) {
        char name[16];
        std::snprintf(name, sizeof name, "badge%02d", id);
        return find(node, name);
    }

    // Not owned here. Once the scene is popped the pointer may be compared but not followed, until
    // openMap() sets it again.
    MVMapScene* map = nullptr;
    // Names of the ad requests in the order they came. openMap() does not empty the list, so a
    // test that opens several maps has to clear it.
    std::vector<std::string> ads;
};

TEST_F(WorldMap, FieldsUpToTheCurrentOneAreReachedAndShowNameStoryAndThumbnails) {
    struct Case {
        unsigned stage;
        // The marker and the last reached field differ once the player has passed all the fields,
        // as in the last case below.
        int marker;  // field carrying the location marker
        int lastReached;
        bool whiteTop;
    };
    // A field lasts 40 stages: stage 212 gives 212 / 40 = 5. Stage 921 gives 23, which is past the
    // 20 fields, so the marker starts over at 23 - 20 = 3 while every field up to 19 stays
    // reached.
    for (const Case c : {Case{5, 0, 0, false}, Case{40 * 5 + 12, 5, 5, false}, Case{40 * 19, 19, 19, true},
                         Case{40 * 23 + 1, 3, 19, true}}) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        openMap(c.stage);
        ASSERT_EQ(map->mapNodes.size(), 20u);
        auto& sheet = engine::SpriteFrameCache::getInstance();
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE("field " + std::to_string(i));
            MVMapNode* node = field(i);
            const bool reached = i <= c.lastReached;
            EXPECT_EQ(node->reached, reached);
            EXPECT_FLOAT_EQ(node->getPositionY(), 504.f * float(i) + 100.f);
            // Lower fields lie in front of the ones above them: field 0 has order 20, field 19 has
            // order 1.
            EXPECT_EQ(node->getLocalZOrder(), 20 - i);
            // The field's own picture, of the size of the sheet's frame of the same name.
            char frame[32];
            // Field 7 uses "07.png" when reached and "07_unopened.png" when not.
            std::snprintf(frame, sizeof frame, "%02d%s.png", i, reached ? "" : "_unopened");
            const auto* shown = findAs<engine::Sprite>(node, "picture");
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(pictureOf(shown), engine::FileUtils::getInstance().fullPathForFilename(
                                            std::string("map/field/") + frame));
            EXPECT_EQ(shown->getContentSize(), sheet.getSpriteFrameByName(frame)->getOriginalSize());

            const std::string name = labelText(node, "name");
            if (reached)
                EXPECT_EQ(name, MVGameManager::getInstance()->getMapData(i).name);
            else
                EXPECT_EQ(name, "？？？");
            auto* banner = findAs<engine::Sprite>(node, "banner");
            EXPECT_TRUE(endsWith(pictureOf(banner), i == 19 ? "map/banner_gold.png" : "map/banner.png"));

            auto* story = findAs<engine::Button>(node, "story");
            // Even fields carry a chapter, half their number: field 4 has chapter 2 and field 18
            // chapter 9. Odd fields have none (-1), except the last one, field 19, which has
            // chapter 10.
            const int chapter = i == 19 ? 10 : (i % 2 == 1 ? -1 : i / 2);
            if (reached && chapter >= 0) {
                ASSERT_NE(story, nullptr);
                EXPECT_EQ(story->getTag(), chapter);
            } else {
                EXPECT_EQ(story, nullptr);
            }
            // Without the story button the name moves down into its place.
            EXPECT_FLOAT_EQ(find(node, "name")->getPositionY(),
                            banner->getContentSize().height - (story != nullptr ? 48.f : 72.f));
            EXPECT_EQ(find(node, "location") != nullptr, i == c.marker);
            // The ids are the two bosses followed by the field's ordinary vegetables. They are
            // listed for every reached field, even one too far from the view to hold thumbnail
            // nodes.
            EXPECT_EQ(node->thumbnailIds.size(),
                      reached ? 2u + MVGameManager::getInstance()->getMapData(i).enemies.size() : 0u);
        }
        auto* top = findAs<engine::LayerColor>(map, "aboveStrip");
        // The area above the strip turns white once the last field is reached.
        EXPECT_EQ(top->getColor(),
                  c.whiteTop ? engine::Color3B(255, 255, 255) : engine::Color3B(204, 192, 188));
        // The margin between the last picture and the end of the strip shows the same colour.
        auto* margin = findAs<engine::LayerColor>(map, "stripTop");
        ASSERT_NE(margin, nullptr);
        EXPECT_EQ(margin->getColor(), top->getColor());
        // The margin ends exactly where the layer above begins, so no gap shows between the two.
        EXPECT_FLOAT_EQ(margin->getPositionY() + margin->getContentSize().height, top->getPositionY());
        director->popScene();
        frames(1);
    }
}

TEST_F(WorldMap, MetVegetablesShowTheirPictureAndABadgeUntilTheirCardIsOpened) {
    // Field 0: boss 38, big boss 41, then 0, 5, 36, 1. Met: 0, 38, 41, 5; card of 5 already opened.
    std::vector<bool> flags(55, false);
    flags[5] = true;
    // Saved before the map opens, because the badges are decided when the thumbnails are made.
    MVMsgPackUtil::saveFlags(kShowList, flags);
    // Stage 45 lies in field 1, so field 0 is reached and near enough to the view to hold its
    // thumbnails.
    openMap(45, "0,38,41,5");
    MVMapNode* first = field(0);
    ASSERT_TRUE(first->hasThumbnails());
    EXPECT_EQ(first->thumbnailIds, (std::vector<int>{38, 41, 0, 5, 36, 1}));
    struct Case {
        int id;
        bool met;
        bool badgeShown;
    };
    for (const Case c : {Case{38, true, true}, Case{41, true, true}, Case{0, true, true},
                         Case{5, true, false}, Case{36, false, false}, Case{1, false, false}}) {
        SCOPED_TRACE("vegetable " + std::to_string(c.id));
        engine::Button* button = thumb(first, c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), c.met);
        EXPECT_EQ(button->isBright(), c.met);
        if (c.met) {
            // The thumbnail shrinks the card's picture: 200 points wide at 0.43 give the 86
            // checked below. A locked thumbnail may use another scale, so only its resulting width
            // is checked.
            EXPECT_FLOAT_EQ(button->getScale(), 0.43f);
        }
        // A locked thumbnail takes the same room as a met one.
        EXPECT_NEAR(button->getContentSize().width * button->getScale(), 86.f, 0.5f);
        EXPECT_EQ(badge(first, c.id)->isVisible(), c.badgeShown);
    }
    // The boss takes the first place, the big boss the second.
    const float H = first->pictureHeight();
    // Places are measured down from the top edge of the field's picture, whose height differs from
    // field to field, hence the H.
    EXPECT_EQ(thumb(first, 38)->getPosition(), engine::Vec2(232.f, H - 440.f));
    EXPECT_EQ(thumb(first, 41)->getPosition(), engine::Vec2(88.f, H - 416.f));
    // The badge sits 32 points right of and above the centre of its thumbnail: 88 + 32 = 120 and
    // 416 - 32 = 384.
    EXPECT_EQ(badge(first, 41)->getPosition(), engine::Vec2(120.f, H - 384.f));
}

TEST_F(WorldMap, OpeningAVegetableCardSavesItsFlagAndHidesItsBadgesOnEveryField) {
    // Vegetable 41 is field 0's big boss and one of field 1's ordinary vegetables.
    openMap(45, "41,45");
    ASSERT_TRUE(field(1)->hasThumbnails());
    ASSERT_TRUE(badge(field(0), 41)->isVisible());
    ASSERT_TRUE(badge(field(1), 41)->isVisible());

    // The map opens on field 1, the current one; field 0 lies below it.
    scrollTo(0);
    tapNode(thumb(field(0), 41));
    frames(1);
    ASSERT_EQ(cardsOnMap<MVPopupEnemy>().size(), 1u);
    EXPECT_EQ(cardsOnMap<MVPopupEnemy>()[0]->vegetableId, 41);
    // A single tap has to reach the badges of both fields, as the flag belongs to the vegetable
    // and not to the field. Vegetable 45, whose card stayed closed, keeps its badge.
    EXPECT_FALSE(badge(field(0), 41)->isVisible());
    EXPECT_FALSE(badge(field(1), 41)->isVisible());
    EXPECT_TRUE(badge(field(1), 45)->isVisible());
    EXPECT_TRUE(MVMapNode::isShowedEnemy(41));
    EXPECT_FALSE(MVMapNode::isShowedEnemy(45));

    // The flag is saved: the next visit shows no badge for it.
    director->popScene();
    frames(1);
    // openMap() makes a new game manager and a new map, so a hidden badge can only come from the
    // stored flag.
    openMap(45, "41,45");
    EXPECT_FALSE(badge(field(0), 41)->isVisible());
    EXPECT_TRUE(badge(field(1), 45)->isVisible());
}

TEST_F(WorldMap, ATapWhileTheStripIsDraggedKeepsTheFlagButOpensNoCard) {
    openMap(5, "0");
    // A thumbnail's click while the strip still moves: the flag is saved first, then the request
    // it raises finds the map dragging.
    map->isDragging = true;
    // Saving the flag and opening the card are two separate steps. showEnemy() does the first
    // without asking the map, and the event raised next is what the map refuses.
    MVMapNode::showEnemy(0);
    raise(MVEvent::kShowEnemyDialog, 0);
    frames(1);
    EXPECT_TRUE(cardsOnMap<MVPopupEnemy>().empty());
    EXPECT_TRUE(MVMapNode::isShowedEnemy(0));
    EXPECT_TRUE(badge(field(0), 0)->isVisible());  // until the next visit
    // Stories and friend cards are refused during a drag in the same way.
    raise(MVEvent::kShowStoryDialog, 0);
    raise(MVEvent::kShowPartyDialog, 3);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), map);
    EXPECT_TRUE(cardsOnMap<MVPopupParty>().empty());
}

TEST_F(WorldMap, ADamagedOrShortPictureBookListReadsAsUnopenedAndIsRepaired) {
    struct Case {
        const char* what;
        engine::Bytes data;
    };
    const std::vector<Case> cases = {
        {"absent", {}},
        {"not MessagePack", {0xff, 0x00, 0x13}},
        {"a map instead of a list", {0x81, 0xa1, 'a', 0xc3}},
        {"three flags", MVMsgPackUtil::toData(std::vector<bool>{true, false, true})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& store = engine::Store::getInstance();
        // Written straight to the store, past saveFlags(), so that the map meets data which the
        // game itself would not have saved.
        store.setData(kShowList, c.data);
        store.flush();
        openMap(45, "0,2,41,54");
        // The short list starts with a set flag, so vegetable 0 counts as opened in that case
        // only. Vegetable 41 lies beyond its three entries and keeps its badge.
        const bool shortList = std::string(c.what) == "three flags";
        // Flags a short list holds are kept; the missing ones read as not opened.
        EXPECT_EQ(badge(field(0), 0)->isVisible(), !shortList);
        EXPECT_TRUE(badge(field(0), 41)->isVisible());
        // 54 is the last vegetable id. It has no flag in any of the cases, while -1 and 55 lie
        // just outside the range; all of them have to read as not opened.
        EXPECT_FALSE(MVMapNode::isShowedEnemy(54));
        EXPECT_FALSE(MVMapNode::isShowedEnemy(-1));
        EXPECT_FALSE(MVMapNode::isShowedEnemy(55));
        // Saving one flag writes the list back at its full length of 55, whatever was stored
        // before. The ignored id 99 must not make it longer.
        MVMapNode::showEnemy(54);
        MVMapNode::showEnemy(99);  // no such vegetable: ignored
        std::vector<bool> saved;
        ASSERT_TRUE(MVMsgPackUtil::fromData(store.getData(kShowList), saved));
        EXPECT_EQ(saved.size(), 55u);
        EXPECT_TRUE(saved[54]);
        director->popScene();
        frames(1);
    }
}

TEST_F(WorldMap, EveryThirdCardClosedAsksForAnInterstitialAndClosingTheMapAsksUnlessThreeWereSeen) {
    for (int cards : {0, 2, 3, 7}) {
        SCOPED_TRACE(std::to_string(cards) + " cards");
        // Requests of the previous round are dropped; the count of closed cards needs no reset, as
        // each round opens a new map.
        ads.clear();
        openMap(45, "0,41,38");
        int expectedWhileOpen = 0;
        for (int k = 1; k <= cards; ++k) {
            // Odd rounds open vegetable 41 and even rounds vegetable 0, so opening the same card
            // again counts too.
            openAndCloseCard(k % 2 == 0 ? 0 : 41);
            // The third and the seventh closing ask for an ad, so 2 cards give none, 3 give one
            // and 7 give two.
            if (k % 4 == 3) ++expectedWhileOpen;
        }
        EXPECT_EQ(map->closeCount, cards);
        EXPECT_EQ(adsAsked("showInterstitialAd"), expectedWhileOpen);

        // The skill review bar's and the pair's cards do not count.
        tapNode(find(map, "pairButton"));
        // This friend card is opened by a button of the map and not by the event, and closing it
        // must leave closeCount alone. Friend cards opened through the event do count.
        ASSERT_EQ(cardsOnMap<MVPopupParty>().size(), 1u);
        EXPECT_EQ(cardsOnMap<MVPopupParty>()[0]->friendId, 0);
        cardsOnMap<MVPopupParty>()[0]->closePopup();
        frames(30);
        EXPECT_EQ(map->closeCount, cards);

        tapNode(find(find(map, "navibar"), "close"));
        // Leaving the map asks once more only if at most two cards were closed. In total 0 and 2
        // cards give one request, 3 cards also one, and 7 cards two.
        EXPECT_EQ(adsAsked("showInterstitialAd"), expectedWhileOpen + (cards <= 2 ? 1 : 0));
        EXPECT_TRUE(screenSent("game"));
        // The map stops being the running scene only with the next frame.
        frames(1);
        EXPECT_NE(director->getRunningScene(), map);
    }
}

TEST_F(WorldMap, AFriendCardFromTheEventCountsLikeAVegetableCard) {
    openMap(45);
    raise(MVEvent::kShowPartyDialog, 4);
    ASSERT_EQ(cardsOnMap<MVPopupParty>().size(), 1u);
    EXPECT_EQ(cardsOnMap<MVPopupParty>()[0]->friendId, 4);
    cardsOnMap<MVPopupParty>()[0]->closePopup();
    // The closing is counted as the card goes away, so the frames have to run before closeCount is
    // read.
    frames(30);
    EXPECT_EQ(map->closeCount, 1);
}

TEST_F(WorldMap, RequestsWithoutAValueOrForNothingOpenNothing) {
    openMap(45, "0");
    auto& events = engine::EventDispatcher::getInstance();
    // An event may come without any payload, and the map's listeners have to cope with the null
    // pointer.
    for (const char* name : {MVEvent::kShowEnemyDialog, MVEvent::kShowPartyDialog, MVEvent::kShowStoryDialog})
        events.dispatchCustomEvent(name, nullptr);
    // 55 is one past the last vegetable and 11 one past the last chapter; 31 belongs to no friend.
    raise(MVEvent::kShowEnemyDialog, 55);
    raise(MVEvent::kShowPartyDialog, 31);
    raise(MVEvent::kShowStoryDialog, 11);
    raise(MVEvent::kShowStoryDialog, -1);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), map);
    // The two scenes are the test scene and the map lying over it, so no story was pushed.
    EXPECT_EQ(director->getSceneStack().size(), 2u);
    // Asked for by the base class, so that a card of either kind would be found.
    EXPECT_TRUE(cardsOnMap<MVPopupBase>().empty());
    EXPECT_EQ(map->closeCount, 0);
}

TEST_F(WorldMap, AStoryButtonReplaysItsChapterAndTheStoryReturnsToTheMap) {
    // Stage 763 lies in field 19, the field whose button replays chapter 10.
    openMap(40 * 19 + 3);
    // The button has to be in view before it can be tapped.
    scrollTo(19);
    auto* story = findAs<engine::Button>(field(19), "story");
    ASSERT_NE(story, nullptr);
    tapNode(story);
    frames(1);
    auto* scene = dynamic_cast<MVStoryScene*>(director->getRunningScene());
    ASSERT_NE(scene, nullptr);
    auto* layer = findAs<MVStorySceneLayer>(scene, "MVStorySceneLayer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->chapter, 10);
    EXPECT_FALSE(layer->isOpening);
    // Without a callback the story has to find its own way back, which the end of the test checks.
    EXPECT_FALSE(scene->closeCallback);
    EXPECT_TRUE(screenSent("story"));

    // One tap for each page: all but the last turn to the next page, and the last tap ends the
    // story.
    for (int page = 0; page < layer->pageCount; ++page)
        tapNode(layer->buttons[1]);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), map);
    EXPECT_TRUE(screenSent("game"));
}

TEST_F(WorldMap, OnlyFieldsNearTheViewHoldThumbnailNodes) {
    // Stage 760 is the first of field 19, so every field is reached and only the distance from the
    // view decides which ones hold nodes.
    openMap(40 * 19, "0,1,5,36,38,41,45,22,16,49,50,27,10,11,6,38,24,2,37,12,28");
    auto withThumbnails = [this] {
        std::vector<int> fields;
        for (MVMapNode* node : map->mapNodes)
            if (node->hasThumbnails()) fields.push_back(node->fieldIndex);
        return fields;
    };
    // Counts two nodes for each vegetable, its button and its badge.
    auto thumbnailNodes = [this] {
        size_t n = 0;
        for (MVMapNode* node : map->mapNodes)
            n += node->thumbnailButtons.size() + node->newBadges.size();
        return n;
    };
    // Opened at the top of the strip: the upper fields only.
    EXPECT_EQ(withThumbnails(), (std::vector<int>{17, 18, 19}));
    const size_t atTop = thumbnailNodes();

    scrollTo(0);
    EXPECT_EQ(withThumbnails(), (std::vector<int>{0, 1, 2}));
    scrollTo(9);
    // The current field and two on either side hold thumbnails. At the ends of the strip one side
    // is missing, which leaves three fields.
    EXPECT_EQ(withThumbnails(), (std::vector<int>{7, 8, 9, 10, 11}));
    // The whole strip would hold about five times as many.
    EXPECT_LT(thumbnailNodes() * 3, size_t(20 * 7 * 2));
    // Fields differ in their number of vegetables, so the top may exceed the middle by one field's
    // worth of nodes, 7 * 2 = 14.
    EXPECT_LE(atTop, thumbnailNodes() + 14);

    // Thumbnails made again after scrolling away follow the flags saved meanwhile.
    scrollTo(0);
    tapNode(thumb(field(0), 41));
    frames(1);
    // Field 9 lost its thumbnails when the strip went back to field 0, so the ones checked here
    // are made after the flag of 41 was saved.
    scrollTo(9);
    EXPECT_FALSE(field(0)->hasThumbnails());
    ASSERT_TRUE(field(9)->hasThumbnails());
    EXPECT_FALSE(badge(field(9), 41)->isVisible());  // field 9's big boss
    EXPECT_TRUE(badge(field(9), 12)->isVisible());
    scrollTo(0);
    EXPECT_FALSE(badge(field(0), 41)->isVisible());
    EXPECT_TRUE(badge(field(0), 0)->isVisible());
}

// The map is shown once every picture of its first frame is decoded (off this thread) and its texts
// are made: the frame that shows it reads no picture file.
TEST_F(WorldMap, TheFrameThatShowsTheMapReadsNoPicture) {
    // openMap() is not used here because it pushes the map at once, while this test has to wait
    // between creating and pushing.
    auto& store = engine::Store::getInstance();
    store.setInt("ud_mv_stage_num", 45);
    store.flush();
    MVGameManager::destroyInstance();
    // The scene is not on the director's stack yet, so this reference is what keeps it alive while
    // the pictures are decoded.
    engine::RefPtr<MVMapScene> opening(MVMapScene::create());
    ASSERT_NE(opening, nullptr);
    bool ready = false;
    opening->whenVisiblePicturesReady([&] { ready = true; });
    for (int i = 0; i < 60 && !ready; ++i) {
        // Waits for the background work first and then runs a frame, so that finished pictures can
        // be taken over on this thread. Several rounds may be needed, and 60 is the limit.
        engine::BackgroundWorker::getInstance().waitIdle();
        frames(1);
    }
    ASSERT_TRUE(ready);
    // The counter is a running total, so it is read after the map is ready and only the difference
    // is checked.
    const uint64_t read = engine::Image::getFileBytesRead();
    director->pushScene(opening.get());
    frames(1);
    EXPECT_EQ(director->getRunningScene(), opening.get());
    EXPECT_EQ(engine::Image::getFileBytesRead() - read, 0u);
}

TEST_F(WorldMap, AFieldsPictureIsHeldOnlyWhileNearTheView) {
    openMap(45);  // field 1 reached
    auto held = [this] {
        std::vector<int> fields;
        for (MVMapNode* node : map->mapNodes)
            if (node->holdsPicture()) fields.push_back(node->fieldIndex);
        return fields;
    };
    // Two fields on either side of field 1 would be -1 to 3, cut off at the start of the strip.
    EXPECT_EQ(held(), (std::vector<int>{0, 1, 2, 3}));  // opened on field 1
    // The texture object stays with the field's sprite after the field leaves the view; only its
    // pixels are given up, which is why the pointer can still be asked below.
    engine::Texture2D* first = field(1)->picture()->getTexture();
    ASSERT_TRUE(first->getImage().isValid());  // drawn: decoded
    scrollTo(9);
    EXPECT_EQ(held(), (std::vector<int>{7, 8, 9, 10, 11}));
    EXPECT_FALSE(first->hasImageInMemory()) << "a field that left the view keeps its pixels";
    scrollTo(1);
    // Coming back takes the pictures up again, and now field 9 has to give up its pixels.
    EXPECT_EQ(held(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(field(9)->picture()->getTexture()->hasImageInMemory());
}

TEST_F(WorldMap, TheSkillBarShowsLearnedSkillsAndClosesForThisVisit) {
    // The levels are listed in skill order, and a level above 0 means learned: here skill 0 at
    // level 2 and skill 2 at level 1.
    openMap(45, "", "2,0,1,0,0,0");
    engine::Node* bar = find(map, "skillBar");
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("skill " + std::to_string(i));
        auto* button = findAs<engine::Button>(bar, "skill" + std::to_string(i));
        ASSERT_NE(button, nullptr);
        const bool learned = i == 0 || i == 2;
        EXPECT_EQ(button->isEnabled(), learned);
        EXPECT_EQ(find(button, "icon") != nullptr, learned);
    }
    tapNode(find(bar, "close"));
    frames(1);
    EXPECT_EQ(find(map, "skillBar"), nullptr);
    // The map's own pointer has to be cleared together with the node, or later code would reach
    // for a bar that is gone.
    EXPECT_EQ(map->skillBar, nullptr);
}

class WorldMapTexts : public WorldMap, public testing::WithParamInterface<eMVLanguage> {};

TEST_P(WorldMapTexts, FitTheirBannersButtonsAndBars) {
    // The base fixture has already started once, so it is stopped and started again in the
    // language under test. The sprite sheet loaded by SetUp() is then loaded anew.
    PopupTest::stop();
    start(GetParam());
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("map/bg/bg.plist"));
    // Every field reached, so that every name and story button is shown.
    openMap(40 * 20 + 5, "0,38,41");
    const engine::Rect screen(0.f, 0.f, 640.f, 1136.f);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("field " + std::to_string(i));
        // Most fields lie far above the screen. The tall rectangle leaves their height free and
        // limits only the width, 0 to 640.
        const auto found = TextFit::findOverflows(field(i), engine::Rect(0.f, -1e5f, 640.f, 2e5f));
        EXPECT_TRUE(found.empty()) << TextFit::describe(found);
    }
    const auto found = TextFit::findOverflows(map, screen);
    EXPECT_TRUE(found.empty()) << TextFit::describe(found);
}

INSTANTIATE_TEST_SUITE_P(Languages, WorldMapTexts,
                         testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese));

TEST_F(WorldMap, ADamagedListOfMetVegetablesShowsWhatItCanRead) {
    // Junk, empty items and ids of no vegetable among the saved ids; skill levels too short.
    openMap(5, "38,junk,,-4,999,0", "1");
    EXPECT_TRUE(thumb(field(0), 38)->isEnabled());
    EXPECT_TRUE(thumb(field(0), 0)->isEnabled());
    EXPECT_FALSE(thumb(field(0), 41)->isEnabled());
    EXPECT_TRUE(badge(field(0), 38)->isVisible());
    auto* bar = find(map, "skillBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(findAs<engine::Button>(bar, "skill0")->isEnabled());
    EXPECT_FALSE(findAs<engine::Button>(bar, "skill5")->isEnabled());
}
