// The daily draw: when it is due, its three phases driven by taps and the clock, the draw rules,
// the saved draw and album, the paid redraw, the wallpaper the desktop host writes, and every text
// of every phase fitting in ja/en/zh (with a screenshot of each).
#include <filesystem>
#include <set>

#include "Classes/model/MVLotAlbum.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/store/MVLotScene.h"
#include "engine/assets/BackgroundWorker.h"
#include "engine/assets/Image.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"
#include "host/desktop/DesktopHost.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace fs = std::filesystem;

namespace {

// 2023-11-20 12:00:00 UTC.
constexpr int64_t kNoon = 1700481600;
// In seconds, the unit of the test clock and of the saved draw time.
constexpr int64_t kDay = 86400;
// Every tutorial read up to step 16: the draw is due from step 13 on.
const char* const kTutorialsRead = "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0";

// Fixes what would make a draw vary before a scene exists: time zone, time, random seed and
// tutorial progress. Tests then read the scene's own fields and the store, and move time on by
// running frames.
class LotSceneTest : public PopupTest {
  protected:
    void SetUp() override {
        // UTC makes the scene's calendar days agree with the midnights the tests work out by plain
        // arithmetic on seconds.
        engine::Clock::setTimeZone("UTC");
        engine::Clock::setNow(kNoon);
        engine::Random::seed(7);
        engine::Store::getInstance().setString("ud_mv_tutorial_now_index", kTutorialsRead);
        // Both managers are dropped after the store is written, so the next getInstance() does not
        // carry over progress or seeds from an earlier test.
        MVTutorialManager::destroyInstance();
        MVGameManager::destroyInstance();
        PopupTest::SetUp();
    }

    MVLotScene* open() {
        MVLotScene* lot = MVLotScene::create();
        EXPECT_NE(lot, nullptr);
        director->pushScene(lot);
        // One frame after the push lets the director take the new scene before the test looks at
        // it.
        frames(1);
        return lot;
    }

    static engine::Store& store() { return engine::Store::getInstance(); }
    // Searches only below the current phase's container, so a null result means the node is absent
    // from this phase, whatever else the scene holds.
    static engine::Node* phaseNode(MVLotScene* lot, const std::string& name) {
        return find(lot->phaseNodes, name);
    }
};

TEST_F(LotSceneTest, IsDueOnceACalendarDayAfterTutorialStep13) {
    struct Case {
        const char* what;
        const char* tutorials;
        int64_t lastDraw;
        int64_t now;
        bool due;
    };
    const int64_t midnight = kNoon - 12 * 3600 + kDay;  // 2023-11-21 00:00
    const int64_t midnight2040 = 2222121600;            // 2040-06-01 00:00, past 32 bits
    const Case cases[] = {
        {"never drawn", kTutorialsRead, 0, kNoon, true},
        {"23:59, then 00:00 the next day", kTutorialsRead, midnight - 60, midnight, true},
        {"23:59, then 23:59:59 the same day", kTutorialsRead, midnight - 60, midnight - 1, false},
        {"00:00, then noon the same day", kTutorialsRead, midnight, midnight + 12 * 3600, false},
        {"a year later, same day and month", kTutorialsRead, kNoon, kNoon + 365 * kDay, true},
        {"2040: 23:59, then 00:00 the next day", kTutorialsRead, midnight2040 - 60, midnight2040, true},
        {"2040: 00:00, then noon the same day", kTutorialsRead, midnight2040, midnight2040 + 12 * 3600,
         false},
        {"step 13 unread", "0,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0", 0, kNoon, false},
    };
    for (const Case& c : cases) {
        store().setString("ud_mv_tutorial_now_index", c.tutorials);
        MVTutorialManager::destroyInstance();
        store().setString("ud_mv_lot_time", std::to_string(c.lastDraw));
        engine::Clock::setNow(c.now);
        const size_t before = director->getSceneCount();
        EXPECT_EQ(MVGameManager::getInstance()->checkLotScene(), c.due) << c.what;
        frames(1);
        EXPECT_EQ(MVLotScene::isRunning(), c.due) << c.what;
        // A second check while the draw is shown does not stack another one.
        MVGameManager::getInstance()->checkLotScene();
        frames(1);
        EXPECT_EQ(director->getSceneCount(), before + (c.due ? 1 : 0)) << c.what;
        director->popToRootScene();
        frames(1);
    }
}

// The player's way through a first draw: the intro, "Draw lots", 5 s of animation, the result;
// the draw is saved and recorded in the album, and "Download" hands the pictures to the host.
TEST_F(LotSceneTest, DrawRunsThroughItsPhasesAndSavesTheResult) {
    MVLotScene* lot = open();
    EXPECT_EQ(lot->phase, MVLotScene::kIntro);
    EXPECT_EQ(labelText(lot, "lotTitle"), MVLang::lang(286));
    EXPECT_NE(phaseNode(lot, "lotIntro"), nullptr);

    tapNode(phaseNode(lot, "lotDraw"));
    frames(1);
    EXPECT_EQ(lot->phase, MVLotScene::kDrawing);
    EXPECT_EQ(labelText(lot, "lotTitle"), MVLang::lang(277));
    EXPECT_EQ(phaseNode(lot, "lotIntro"), nullptr) << "the intro's nodes go with their phase";
    // The draw is saved on reaching the result, not when the animation starts, so leaving during
    // the animation has used up nothing.
    EXPECT_EQ(store().getString("ud_mv_lot_time", "0"), "0") << "nothing drawn before the result";

    // At 60 frames a second this is 4 s, still inside the drawing phase. The 62 frames after it
    // make 302 in all, two more than the 300 of 5 s, which leaves room for rounding in the summed
    // frame times.
    frames(60 * 4);
    EXPECT_EQ(lot->phase, MVLotScene::kDrawing);
    frames(62);
    ASSERT_EQ(lot->phase, MVLotScene::kResult) << "5 s of drawing show the result";
    EXPECT_EQ(labelText(lot, "lotTitle"), MVLang::lang(278));
    // Six more seconds are longer than a whole drawing phase, so a timer that was still running
    // would fire within them and move the phase.
    frames(60 * 6);
    EXPECT_EQ(lot->phase, MVLotScene::kResult) << "the drawing clock stopped with its phase";

    // Asserted rather than expected, because the album lookup and the picture paths below are
    // built from this index. The valid range is 0 to 19.
    ASSERT_GE(lot->wallpaperIndex, 0);
    ASSERT_LT(lot->wallpaperIndex, 20);
    // The default of -1 is no valid index, so a key that was not written fails the comparison
    // instead of matching by chance. The next two lines use it in the same way.
    EXPECT_EQ(store().getInt("ud_mv_lot_bg", -1), lot->wallpaperIndex);
    EXPECT_EQ(store().getInt("ud_mv_lot_type", -1), lot->drawKind);
    EXPECT_EQ(store().getInt("ud_mv_lot_chara", -1), lot->drawIndex);
    // A bool has no invalid value to use as default, so the opposite of the expected one is
    // passed: if the key is missing, the comparison fails for either outcome.
    EXPECT_EQ(store().getBool("ud_mv_lot_pairo_appear", !lot->showPairOverlay), lot->showPairOverlay);
    EXPECT_EQ(store().getString("ud_mv_lot_time", ""), std::to_string(kNoon));

    // The album keeps a separate list for each kind of draw: 100 goes to the styles, 0 to the
    // friends and the remaining kind, 1, to the enemies. The flag is then found by list, character
    // index and wallpaper index together.
    const int list = lot->drawKind == 100
                         ? MVLotAlbum::kStyles
                         : (lot->drawKind == 0 ? MVLotAlbum::kFriends : MVLotAlbum::kEnemies);
    const MVLotAlbum album = MVLotAlbum::load();
    EXPECT_TRUE(album.getFlag(list, lot->drawIndex, lot->wallpaperIndex));
    // Hides the fixture's open() for the rest of this test. It adds up the set flags over all
    // lists, so a total of 1 shows that the draw marked its own entry and nothing besides.
    int open = 0;
    for (int l = 0; l < MVLotAlbum::kListCount; ++l)
        open += album.calcOpenCount(l).first;
    EXPECT_EQ(open, 1);

    // The wallpaper preview: the square above the middle of the portrait picture, 448 high.
    auto* preview = findAs<engine::Sprite>(lot, "lotWallpaper");
    ASSERT_NE(preview, nullptr);
    EXPECT_FLOAT_EQ(preview->getTextureRect().size.width, 640.f);
    // (1136 - 640) / 2 is 248, the offset of a centred square; less 128 it is 120, so the preview
    // shows rows 120 to 760 of the picture.
    EXPECT_FLOAT_EQ(preview->getTextureRect().origin.y, (1136.f - 640.f) / 2.f - 128.f);
    EXPECT_FLOAT_EQ(preview->getBoundingBox().size.height, 448.f);
    EXPECT_EQ(find(preview, "lotPair") != nullptr, lot->showPairOverlay);

    // Drops what the host recorded during the draw, so that the size of 1 below counts the
    // download alone.
    host->calls.clear();
    tapNode(phaseNode(lot, "lotDownload"));
    ASSERT_EQ(host->calls.size(), 1u);
    // Only the start of the line is compared: the two picture paths and their separators must
    // match, while the text after the last "|" is left open.
    EXPECT_EQ(
        host->calls[0].rfind("downloadWp|" + lot->wallpaperPath() + "|" + lot->characterPath() + "|", 0), 0u)
        << host->calls[0];

    tapNode(find(lot, "lotClose"));
    frames(1);
    EXPECT_FALSE(MVLotScene::isRunning());
}

// While the drawing animation plays, the pictures its result will show are decoded on the worker and
// handed to the renderer, so the reveal only draws them. Looking ahead leaves the draw as it was: made
// at the result, from the same random numbers. A paid redraw, made before its animation, is loaded too.
TEST_F(LotSceneTest, TheResultsPicturesAreReadyBeforeTheReveal) {
    auto shown = [](MVLotScene* lot) {
        std::set<engine::Texture2D*> textures;
        for (const char* name : {"lotWallpaper", "lotCharacter", "lotPair"})
            if (auto* sprite = findAs<engine::Sprite>(lot, name)) textures.insert(sprite->getTexture());
        return textures;
    };
    auto ahead = [](MVLotScene* lot) {
        std::set<engine::Texture2D*> textures;
        for (const auto& t : lot->resultPictures)
            textures.insert(t.get());
        engine::BackgroundWorker::getInstance().waitIdle();
        return textures;
    };
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::seed(seed);
        store().setString("ud_mv_lot_time", "0");  // not drawn today
        MVLotScene* lot = open();
        lot->next();
        EXPECT_EQ(lot->wallpaperIndex, -1) << "drawn only at the result";
        std::set<engine::Texture2D*> loading = ahead(lot);
        frames(1);
        for (engine::Texture2D* t : loading)
            EXPECT_TRUE(t->isResident()) << t->getPath();
        frames(60 * 5 + 2);
        ASSERT_EQ(lot->phase, MVLotScene::kResult);
        EXPECT_EQ(shown(lot), loading);
        EXPECT_TRUE(lot->resultPictures.empty()) << "the sprites hold them now";

        MVGameManager::getInstance()->gold = 3.0;
        lot->onPopupButton(1);
        ASSERT_EQ(lot->phase, MVLotScene::kDrawing);
        loading = ahead(lot);
        frames(1);
        for (engine::Texture2D* t : loading)
            EXPECT_TRUE(t->isResident()) << t->getPath();
        frames(60 * 5 + 2);
        EXPECT_EQ(shown(lot), loading) << "the paid redraw";
        director->popToRootScene();
        frames(1);
    }
}

// The skip button is tapped after a single frame of drawing, and the phase is read with no further
// frame, so the result cannot come from the 5 s timer.
TEST_F(LotSceneTest, SkipShowsTheResultAtOnce) {
    MVLotScene* lot = open();
    lot->next();
    frames(1);
    tapNode(phaseNode(lot, "lotSkip"));
    EXPECT_EQ(lot->phase, MVLotScene::kResult);
    EXPECT_GE(lot->wallpaperIndex, 0);
}

// A draw made in 2040 saves its whole time stamp, so the rest of that day shows it again.
TEST_F(LotSceneTest, ADrawPast2038IsSavedWhole) {
    const int64_t noon2040 = 2222164800;
    engine::Clock::setNow(noon2040);
    MVLotScene* lot = open();
    lot->next();
    frames(1);
    tapNode(phaseNode(lot, "lotSkip"));
    ASSERT_EQ(lot->phase, MVLotScene::kResult);
    EXPECT_EQ(store().getString("ud_mv_lot_time", ""), "2222164800");
    const int drawn = lot->wallpaperIndex;
    director->popToRootScene();
    frames(1);
    engine::Clock::advance(3600);
    MVLotScene* again = open();
    EXPECT_EQ(again->phase, MVLotScene::kResult) << "the same day shows the draw again";
    EXPECT_EQ(again->wallpaperIndex, drawn);
}

// The saved draw is one hour older than the clock and on the same date, so the scene opens
// straight in the result phase and takes its fields from the store.
TEST_F(LotSceneTest, TheSameDayShowsTodaysDrawAgain) {
    store().setString("ud_mv_lot_time", std::to_string(kNoon - 3600));
    store().setInt("ud_mv_lot_bg", 7);
    store().setInt("ud_mv_lot_type", 1);
    store().setInt("ud_mv_lot_chara", 12);
    store().setBool("ud_mv_lot_pairo_appear", true);
    // An empty album is saved although a draw is on record. If showing the result set a flag, the
    // bytes would differ afterwards.
    const engine::Bytes albumBefore = MVLotAlbum().toData();
    store().setData("ud_mv_lot_album", albumBefore);

    MVLotScene* lot = open();
    EXPECT_EQ(lot->phase, MVLotScene::kResult);
    EXPECT_EQ(lot->wallpaperIndex, 7);
    EXPECT_EQ(lot->drawKind, 1);
    EXPECT_EQ(lot->drawIndex, 12);
    EXPECT_TRUE(lot->showPairOverlay);
    EXPECT_EQ(lot->characterPath(), "enemy/12/enemy_12_ko_full.png");
    EXPECT_NE(find(lot, "lotPair"), nullptr);
    EXPECT_EQ(store().getData("ud_mv_lot_album"), albumBefore) << "showing it again draws nothing";
    EXPECT_EQ(store().getString("ud_mv_lot_time", ""), std::to_string(kNoon - 3600));

    // A saved draw naming no picture is drawn afresh instead of shown broken.
    store().setInt("ud_mv_lot_bg", 400);
    // The saved time is still from today, so the phase is the result in either case; the index
    // falling back into 0 to 19 is what shows that 400 was replaced.
    MVLotScene* again = open();
    EXPECT_EQ(again->phase, MVLotScene::kResult);
    EXPECT_GE(again->wallpaperIndex, 0);
    EXPECT_LT(again->wallpaperIndex, 20);
}

// Over many seeds: every kind turns up, each index names a character the player has (or 0 when
// there is none), and the overlay only comes with friends and vegetables.
TEST_F(LotSceneTest, DrawRulesPickFromWhatThePlayerHas) {
    struct Case {
        const char* what;
        // Levels by position, where the first entry belongs to no friend and position p gives draw
        // index p - 1. In "1,0,0,1,0,2" the positions 3 and 5 are above zero, hence {2, 4}.
        // Vegetable numbers are used as they stand, so "4,9" gives {4, 9}.
        std::string partyLevels;
        std::string vegetables;
        std::set<int> friendIndexes;
        std::set<int> vegetableIndexes;
    };
    const Case cases[] = {
        {"a new game: nobody hired, nothing met", "1", "", {0}, {0}},
        {"friends 3 and 5 hired, vegetables 4 and 9 met", "1,0,0,1,0,2", "4,9", {2, 4}, {4, 9}},
    };
    for (const Case& c : cases) {
        store().setString("ud_mv_user_party_lv", c.partyLevels);
        store().setString("ud_mv_enemy_open_list", c.vegetables);
        // The manager is created anew after the lists are stored, so each case draws from its own
        // player.
        MVGameManager::destroyInstance();
        MVGameManager* manager = MVGameManager::getInstance();
        // Style levels count from 0, so the highest unlocked level plus one is the number of
        // styles a draw may name.
        const int styles = manager->getUnlockedPlayerVisualLv() + 1;
        std::set<int> kinds, friends, vegetables;
        // Seeding with the loop counter makes a failure repeatable. The run has to be long enough
        // for each possible index to turn up, because the sets are compared for equality at the
        // end, not just for stray values.
        for (uint32_t seed = 0; seed < 300; ++seed) {
            engine::Random::seed(seed);
            MVLotScene* lot = MVLotScene::create();
            // Draws on a scene that was never pushed, which leaves out phases, taps and frames.
            lot->drawLot();
            kinds.insert(lot->drawKind);
            ASSERT_GE(lot->wallpaperIndex, 0);
            ASSERT_LT(lot->wallpaperIndex, 20);
            if (lot->drawKind == 100) {
                EXPECT_FALSE(lot->showPairOverlay) << c.what;
                EXPECT_GE(lot->drawIndex, 0);
                EXPECT_LT(lot->drawIndex, styles) << c.what;
            } else if (lot->drawKind == 0) {
                friends.insert(lot->drawIndex);
            } else {
                EXPECT_EQ(lot->drawKind, 1);
                vegetables.insert(lot->drawIndex);
            }
            // Also covers the fallback index 0, which needs a picture even for a player who has
            // hired or met nobody.
            EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(lot->characterPath()))
                << lot->characterPath();
        }
        EXPECT_EQ(kinds, (std::set<int>{0, 1, 100})) << c.what;
        EXPECT_EQ(friends, c.friendIndexes) << c.what;
        EXPECT_EQ(vegetables, c.vegetableIndexes) << c.what;
    }
}

// The redraw costs exactly 3 seeds: with 3 it runs a fresh draw and leaves 0; with 2 the player is
// told and nothing changes.
TEST_F(LotSceneTest, RedrawCostsThreeSeeds) {
    struct Case {
        double seeds;
        bool redraws;
    };
    for (const Case c : {Case{3.0, true}, Case{2.0, false}}) {
        store().removeAll();
        store().setString("ud_mv_tutorial_now_index", kTutorialsRead);
        store().setDouble("ud_mv_gold_count", c.seeds);
        MVGameManager::destroyInstance();
        engine::MessageBox::clearShown();
        MVLotScene* lot = open();
        lot->next();
        lot->next();
        const int firstBackground = lot->wallpaperIndex;
        const engine::Bytes albumAfterFirst = store().getData("ud_mv_lot_album");

        tapNode(phaseNode(lot, "lotAgain"));
        ASSERT_NE(lot->dialogNodes, nullptr);
        frames(1);
        EXPECT_EQ(labelText(lot->dialogNodes, "lotSeedCount"), c.seeds == 3.0 ? "3" : "2");
        tapNode(find(lot->dialogNodes, "lotDialogDraw"));
        frames(1);
        if (c.redraws) {
            EXPECT_EQ(MVGameManager::getInstance()->gold, 0.0);
            EXPECT_EQ(lot->dialogNodes, nullptr) << "the dialog closes";
            EXPECT_EQ(lot->phase, MVLotScene::kDrawing);
            EXPECT_GE(lot->wallpaperIndex, 0) << "the new draw is made when it is paid";
            EXPECT_EQ(store().getInt("ud_mv_lot_bg", -1), lot->wallpaperIndex);
            EXPECT_TRUE(engine::MessageBox::getShown().empty());
            const int paidBackground = lot->wallpaperIndex;
            frames(60 * 5 + 2);
            EXPECT_EQ(lot->phase, MVLotScene::kResult);
            EXPECT_EQ(lot->wallpaperIndex, paidBackground) << "the animation only shows it";
            EXPECT_EQ(store().getInt("ud_mv_lot_bg", -1), lot->wallpaperIndex);
            int open = 0;
            for (int l = 0; l < MVLotAlbum::kListCount; ++l)
                open += MVLotAlbum::load().calcOpenCount(l).first;
            EXPECT_GE(open, 1);
            EXPECT_LE(open, 2) << "the second draw adds to the album (or repeats the first)";
        } else {
            EXPECT_EQ(MVGameManager::getInstance()->gold, 2.0);
            ASSERT_EQ(engine::MessageBox::getShown().size(), 1u);
            EXPECT_EQ(engine::MessageBox::getShown()[0].message, MVLang::lang(352));
            EXPECT_EQ(engine::MessageBox::getShown()[0].title, MVLang::lang(353));
            EXPECT_EQ(lot->phase, MVLotScene::kResult);
            EXPECT_EQ(lot->wallpaperIndex, firstBackground);
            EXPECT_EQ(store().getData("ud_mv_lot_album"), albumAfterFirst);
            EXPECT_NE(lot->dialogNodes, nullptr) << "the dialog stays for the player to go back";
            tapNode(find(lot->dialogNodes, "lotDialogBack"));
            EXPECT_EQ(lot->dialogNodes, nullptr);
        }
        director->popToRootScene();
        frames(1);
    }
}

// Paid and then left during the 5 s animation: by the close button, or killed (the file read back
// as a new launch finds it). Either way the seeds stay paid and the new draw is today's.
TEST_F(LotSceneTest, APaidRedrawIsKeptWhenTheAnimationIsLeft) {
    enum class Exit { CloseButton, Kill };
    for (Exit exit : {Exit::CloseButton, Exit::Kill}) {
        SCOPED_TRACE(exit == Exit::Kill ? "kill" : "close button");
        store().removeAll();
        store().setString("ud_mv_tutorial_now_index", kTutorialsRead);
        store().setDouble("ud_mv_gold_count", 5.0);
        store().flush();
        MVGameManager::destroyInstance();
        MVLotScene* lot = open();
        lot->next();
        lot->next();
        const engine::Bytes albumBefore = store().getData("ud_mv_lot_album");
        const int first[] = {lot->wallpaperIndex, lot->drawKind, lot->drawIndex};
        tapNode(phaseNode(lot, "lotAgain"));
        tapNode(find(lot->dialogNodes, "lotDialogDraw"));
        frames(60);  // a second into the animation
        ASSERT_EQ(lot->phase, MVLotScene::kDrawing);
        const int paid[] = {lot->wallpaperIndex, lot->drawKind, lot->drawIndex};
        // With this seed the paid draw differs from the first, so a kept old draw cannot pass for it.
        ASSERT_NE(std::vector<int>(std::begin(paid), std::end(paid)),
                  std::vector<int>(std::begin(first), std::end(first)));

        if (exit == Exit::CloseButton) {
            tapNode(find(lot, "lotClose"));
            frames(2);
            EXPECT_FALSE(MVLotScene::isRunning());
        } else {
            // Nothing is flushed at a kill: the file holds what the game had written.
            engine::Store::destroyInstance();
            MVGameManager::destroyInstance();
            director->popToRootScene();
            frames(2);
        }
        EXPECT_EQ(store().getDouble("ud_mv_gold_count", -1.0), 2.0);
        EXPECT_EQ(MVGameManager::getInstance()->gold, 2.0);
        EXPECT_EQ(store().getInt("ud_mv_lot_bg", -1), paid[0]);
        EXPECT_EQ(store().getInt("ud_mv_lot_type", -1), paid[1]);
        EXPECT_EQ(store().getInt("ud_mv_lot_chara", -1), paid[2]);
        EXPECT_NE(store().getData("ud_mv_lot_album"), albumBefore) << "the album has the paid draw";
        EXPECT_FALSE(MVGameManager::getInstance()->checkLotScene()) << "today's draw is done";
        // Opened again today, the scene shows the paid draw.
        MVLotScene* again = open();
        EXPECT_EQ(again->phase, MVLotScene::kResult);
        EXPECT_EQ(again->wallpaperIndex, paid[0]);
        EXPECT_EQ(again->drawKind, paid[1]);
        EXPECT_EQ(again->drawIndex, paid[2]);
        director->popToRootScene();
        frames(2);
    }
}

TEST_F(LotSceneTest, AnimationOneAddsItsExtraPictureOnlyWhileDrawing) {
    // The intro picks the animation: over a few seeds both kinds turn up, the extra picture with 1 only.
    std::set<bool> introsSeen;
    // create() already builds the intro, so these scenes are inspected without being pushed. Forty
    // seeds are tried because the intro chooses its animation at random and both outcomes have to
    // appear.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        engine::Random::seed(seed);
        MVLotScene* intro = MVLotScene::create();
        const bool extra = find(intro->phaseNodes, "lotAnimationExtra") != nullptr;
        EXPECT_EQ(extra, intro->animationIndex == 1) << "intro, animation " << intro->animationIndex;
        introsSeen.insert(extra);
    }
    EXPECT_EQ(introsSeen.size(), 2u);

    MVLotScene* lot = open();
    // Sets the phase by hand instead of tapping, because the test has to force each animation in
    // turn and the intro would choose its own.
    for (int animation = 0; animation < MVLotScene::kAnimationCount; ++animation) {
        lot->phase = MVLotScene::kIntro;
        lot->make();
        lot->animationIndex = animation;  // make() of the intro picks one; set it for the rest
        // The intro's nodes have to go before the drawing phase is built. An extra picture left
        // over from the intro would be found by the same name and counted for the wrong animation.
        lot->phaseNodes->removeAllChildren();
        lot->phase = MVLotScene::kDrawing;
        lot->make();
        const bool extra = phaseNode(lot, "lotAnimationExtra") != nullptr;
        EXPECT_EQ(extra, animation == 1) << "drawing, animation " << animation;
        auto* sprite = findAs<engine::Sprite>(lot->phaseNodes, "lotAnimation");
        ASSERT_NE(sprite, nullptr);
        EXPECT_GT(sprite->getNumberOfRunningActions(), 0u) << "the frames play";
        // Moves from drawing to the result, where the extra picture must be gone for animation 1
        // as well.
        lot->next();
        EXPECT_EQ(phaseNode(lot, "lotAnimationExtra"), nullptr) << "result, animation " << animation;
        // next() has just made a draw; going back to -1 lets the following round begin without
        // one.
        lot->wallpaperIndex = -1;
    }
}

// The whole way on the desktop host: a draw on a new day, "Download", and the composed wallpaper
// lands in wallpapers/ of the data directory.
TEST_F(LotSceneTest, DownloadSavesTheWallpaperOnTheDesktop) {
    const fs::path data = fs::path(engine::FileUtils::getInstance().getWritablePath()) / "lot-desktop";
    glimmora::DesktopHostOptions options;
    options.dataDir = data.string();
    // Takes the place of the recording host, so the tap goes through the code that composes and
    // writes a file instead of leaving a text line.
    glimmora::setHost(std::make_shared<glimmora::DesktopHost>(options));

    MVLotScene* lot = open();
    lot->next();
    lot->next();
    // The result phase stays open after a download, so the same button can be tapped twice; the
    // second tap must write wallpaper-0002.png and not replace the first file.
    tapNode(phaseNode(lot, "lotDownload"));
    tapNode(phaseNode(lot, "lotDownload"));
    engine::Image first;
    // Loading the file proves that it holds a readable picture. The size is that of the full
    // portrait wallpaper, not of the square cut out for the preview.
    ASSERT_TRUE(first.initWithFile((data / "wallpapers/wallpaper-0001.png").string()));
    EXPECT_EQ(first.getWidth(), 640);
    EXPECT_EQ(first.getHeight(), 1136);
    EXPECT_TRUE(fs::exists(data / "wallpapers/wallpaper-0002.png")) << "each download is its own file";
}

// Every phase and the redraw dialog, in each language: texts stay inside their panels, buttons
// and the screen. The screenshots are written for looking at.
TEST_F(LotSceneTest, TextsFitInEveryLanguage) {
    for (eMVLanguage lang : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        // Texts are made along with the scene, so the setup is stopped and started again for each
        // language.
        stop();
        start(lang);
        const std::string name = langName(lang);
        // The previous language ended with a saved draw. With its time left in place the scene
        // would open in the result phase, and the steps below would be one phase off from their
        // names.
        store().setString("ud_mv_lot_time", "0");
        MVLotScene* lot = open();
        lot->animationIndex = 1;
        lot->make();
        const char* steps[] = {"intro", "drawing", "result", "redraw"};
        for (int step = 0; step < 4; ++step) {
            // Step 0 looks at the intro as opened, steps 1 and 2 each move on one phase, and step
            // 3 opens the redraw dialog on top of the result.
            if (step == 1 || step == 2) lot->next();
            if (step == 3) lot->openPopup();
            frames(2);
            if (step == 2) {
                // The deadline note ends above the redraw button below it.
                const engine::Rect note = find(lot, "lotDeadline")->getBoundingBox();
                const engine::Rect again = find(lot, "lotAgain")->getBoundingBox();
                // Y grows upwards, so the note is clear of the button when its lower edge is at or
                // above the button's upper edge.
                EXPECT_GE(note.getMinY(), again.getMaxY()) << name;
            }
            // Checked with EXPECT, so an overflow does not stop the loop and the screenshots of
            // the remaining steps and languages are still written.
            const auto overflows = TextFit::findOverflows(lot, engine::Rect(0, 0, 640, 1136));
            EXPECT_TRUE(overflows.empty()) << name << " " << steps[step] << ":\n"
                                           << TextFit::describe(overflows);
            const fs::path shot =
                fs::path(STORE_SHOT_DIR) / ("lot-" + std::string(steps[step]) + "-" + name + ".png");
            // Creates missing parent folders and does nothing when they already exist.
            fs::create_directories(shot.parent_path());
            const Frame f = grab();
            EXPECT_TRUE(engine::Image::saveRGBA(shot.string(), f.rgba.data(), f.w, f.h)) << shot;
        }
        director->popToRootScene();
        frames(1);
    }
}

}  // namespace
