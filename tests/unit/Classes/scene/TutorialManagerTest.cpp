// The tutorial manager on a real harvest scene: its saved flags and counter, the touch rules, the
// gray covers, and every tutorial played through to its end by the taps a player would make.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/store/MVLotScene.h"
#include "Classes/ui/MVPopupBase.h"
#include "Classes/ui/MVUIMenu.h"
#include "Classes/ui/MVUIMenuCard.h"
#include "Classes/ui/MVUIMenuPlayer.h"
#include "SceneTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/platform/Window.h"

namespace {

// The manager is looked up on every call because the set-up and several tests destroy the instance
// midway; a pointer kept across that would dangle.
MVTutorialManager* tutorial() {
    return MVTutorialManager::getInstance();
}

}  // namespace

// Every tutorial, opened where the game opens it.
struct TutorialCase {
    // Also the tutorial's position in the saved flag list, so it is the first thing to match when
    // a row is added.
    int k;
    // Written to the store before the scene is created, so the scene starts on this stage instead
    // of being moved to it.
    unsigned stage;
    const char* flags;  // read before it opens
    int followedBy;     // the tutorial it continues with, or −1
};
// In each row the tutorial's own flag is 0. Tutorials 5, 7, 9 and 12 have no row because they are
// reached only through followedBy. Two tests take kEveryTutorial[2] for tutorial 4, so a row
// inserted before it breaks them.
constexpr TutorialCase kEveryTutorial[] = {
    {2, 0, "0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", -1},   {3, 1, "0,1,1,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0", -1},
    {4, 3, "0,1,1,1,0,0,0,0,0,0,1,0,0,0,0,0,0,0", 5},    {6, 5, "0,1,1,1,1,1,0,0,0,0,1,0,0,0,0,0,0,0", 7},
    {8, 8, "0,1,1,1,1,1,1,1,0,0,1,0,0,0,0,0,0,0", 9},    {10, 9, "0,1,1,1,1,1,1,1,1,1,0,0,0,0,0,0,0,0", -1},
    {11, 10, "0,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,0,0", 12}, {13, 10, "0,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0", -1},
    {14, 9, "0,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0,0", -1},  {15, 9, "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0", -1},
    {16, 30, "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0", -1},
};

// Touches go through the director here, unlike SceneTest::tap, which calls the harvest layer
// directly and would bypass an open tutorial. Tests either start a scene on the plain set-up or
// use openAt, which rebuilds everything and so can run many times in one test; playThrough then
// drives whatever is open.
class Tutorial : public SceneTest {
  protected:
    // A touch through the director, as the window delivers it: the tutorial's layer takes it
    // before the harvest layer when it is open.
    void touchAt(float x, float y) {
        // Both values are taken before the touch, because the touch itself may close the tutorial.
        // Read afterwards, type would be −1 and a closing tap that leaked into the game would go
        // uncounted.
        const bool open = tutorial()->type >= 0;
        const int effectsBefore = busyTapEffects();
        // Press and release share one touch id and have no frame between them, so nothing that
        // repeats while held gets time to run.
        for (auto type : {engine::InputEvent::Type::TouchBegan, engine::InputEvent::Type::TouchEnded}) {
            engine::InputEvent event;
            event.type = type;
            event.touchId = 0;
            event.designPoint = engine::Vec2(x, y);
            director()->dispatchInputEvent(event);
        }
        // A tap effect means the harvest layer heard it: a pull, below an open tutorial.
        if (open && busyTapEffects() > effectsBefore) ++tapsThatReachedTheGame;
        frames(1);
    }
    // Adds up over all touches of a test. openAt rebuilds the scene but leaves this member alone,
    // so a test that loops over tutorials sets it back to 0 itself.
    int tapsThatReachedTheGame = 0;

    // Covers come back in child order, and the hole test compares them as an ordered list. A
    // cover's position is taken as its lower-left corner.
    std::vector<engine::Rect> grayCovers() const {
        std::vector<engine::Rect> covers;
        for (engine::Node* child : tutorial()->layerNode->getChildren())
            if (child->getTag() == MVTutorialManager::kTagGray)
                covers.emplace_back(child->getPosition(), child->getContentSize());
        return covers;
    }

    bool has(int tag) const { return tutorial()->layerNode->getChildByTag(tag) != nullptr; }

    // Closes a popup a step waits for, wherever the step put it.
    bool closeWaitingPopup() {
        // Popups may hang on the harvest layer or on the tutorial's own layer, so both are
        // searched, direct children only.
        for (engine::Node* parent : {static_cast<engine::Node*>(layer), tutorial()->layerNode.get()})
            for (engine::Node* child : parent->getChildren())
                if (auto* popup = dynamic_cast<MVPopupBase*>(child)) {
                    // A popup already on its way out, or one placed behind its parent with a
                    // negative order, is not what the step waits for.
                    if (popup->isClosing() || popup->getLocalZOrder() < 0) continue;
                    popup->closePopup();
                    // Twelve frames, 0.2 s, give the closing time to run. The return right after
                    // also keeps the loops from walking on through child lists that the closing
                    // may have changed.
                    frames(12);
                    return true;
                }
        return false;
    }

    // A harvest scene at the tutorial's stage with the flags it opens with, and the tutorial open.
    void openAt(const TutorialCase& c) {
        // The fixture's own tear-down and set-up run again so that each case starts from an empty
        // store. The store writes must come after them, since the set-up erases everything, and
        // before startScene, which builds the scene from what is stored.
        TearDown();
        SetUp();
        store().setString("ud_mv_tutorial_now_index", c.flags);
        store().setInt("ud_mv_stage_num", static_cast<int>(c.stage));
        // A draw time of now means no draw is due, so none opens in the middle of the tutorial.
        store().setString("ud_mv_lot_time", std::to_string(engine::Clock::now()));
        store().flush();
        startScene();
        // With no coins at all, the hire in tutorial 6 can only succeed if it is free.
        if (c.k == 6) gm()->setNowCoin(0.0);
        if (c.k == 8) {
            // Tutorial 8 is shown only when the first friend is at level 1, so it is raised from 0
            // here. A failed ASSERT leaves only this helper; the calling test goes on, which is
            // why callers check isReading themselves.
            gm()->partyLvUp(1);
            ASSERT_EQ(gm()->getPartyData(1).level, 1);
        }
        if (c.k == 16) MVHarvestDrops::checkBonusChara(layer, layer->bonusChara);
        // The scene, or the bonus check above, may already have opened the right tutorial. If not,
        // whatever is open is closed first, because a tutorial opened over another one would only
        // wait its turn.
        if (tutorial()->type != c.k) {
            tutorial()->close();
            tutorial()->open(c.k, nullptr);
        }
    }

    // Plays tutorial k as a player would: waits out each step's second, closes what it shows,
    // taps inside the tap area; the boss's entrance is raised where the step waits for it.
    // Returns the number of steps seen; stops when k and what it continues with are closed.
    int playThrough(int k, const std::function<void()>& eachStep = nullptr, int limit = 60) {
        // Counts passes of the loop, including those that only wait or close a popup, so it can
        // exceed the number of pages. The limit ends a tutorial that never closes, and the caller
        // then sees type still at 0 or above.
        int steps = 0;
        for (; steps < limit && tutorial()->type >= 0; ++steps) {
            seconds(1.1f);
            // The tutorial may close during the wait. Going on would run the step check on nothing
            // and send a tap into the harvest scene.
            if (tutorial()->type < 0) break;
            if (eachStep) eachStep();
            // The first page of tutorial 10 waits for the boss's entrance event, not for a tap, so
            // the event is sent and this pass makes no touch.
            if (tutorial()->isReading(10) && tutorial()->page == 0) {
                engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kEndAppearBoss);
                continue;
            }
            if (closeWaitingPopup()) continue;
            // The tap area has three meanings: a zero size accepts a tap anywhere, a size of at
            // most 1 by 1 that is not zero means the step takes no tap and is only waited out, and
            // anything larger is tapped in its middle. An area at (100, 200) of 80 × 40 is tapped
            // at (140, 220).
            const engine::Rect area = tutorial()->tapArea;
            if (area.size.width <= 1.f && area.size.height <= 1.f && !(area.size == engine::Size::ZERO))
                continue;
            if (area.size == engine::Size::ZERO) {
                touchAt(320.f, 600.f);
            } else {
                touchAt(area.origin.x + area.size.width / 2.f, area.origin.y + area.size.height / 2.f);
            }
        }
        (void)k;
        return steps;
    }
};

TEST_F(Tutorial, SavedFlagsLoadAsEighteenFlagsOfZeroOrOne) {
    // Any number above zero loads as read, so "0,-1,1,-7,3" gives 2 and 4. Text that is not a
    // number counts as unread but keeps its place: in "0,1,abc,1" the last 1 still belongs to flag
    // 3. Short lists are filled with zeros and values past the eighteenth are dropped.
    struct Case {
        const char* saved;
        std::vector<int> read;  // the flags that load as read
    } cases[] = {
        {"1,1,1", {0, 1, 2}},
        {"", {}},
        {"0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,1,1,1,1,1",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"x,y,z", {}},
        {"0,-1,1,-7,3", {2, 4}},
        {"0,1,abc,1", {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Destroying the instance makes the next tutorial() call load the flags just stored.
        MVTutorialManager::destroyInstance();
        store().setString("ud_mv_tutorial_now_index", c.saved);
        std::vector<int> read;
        // Runs to 20 on purpose: asking for 18 and 19, beyond the list, must answer unread.
        for (int k = 0; k < 20; ++k)
            if (tutorial()->isRead(k)) read.push_back(k);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(tutorial()->readFlags.size(), 18u);
        // What is stored again is the list the game uses.
        const std::string stored = store().getString("ud_mv_tutorial_now_index", "");
        // Seventeen commas separate eighteen values, so even "1,1,1" or an empty string must have
        // been written back at full length.
        EXPECT_EQ(std::count(stored.begin(), stored.end(), ','), 17) << stored;
    }
}

TEST_F(Tutorial, DamagedCounterReadsAsNoneOrTheMostAStepAsksFor) {
    startScene();
    struct Case {
        int saved;
        int counted;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {999999, 2}, {-2147483647, 0}};
    // The saved values bypass setTargetNum, so the range 0 to 2 has to be kept on reading. One
    // manager serves all cases: the last one, −2147483647, follows a visible counter and so also
    // checks that the counter is taken away again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        store().setInt("ud_mv_tutorial_target_num", c.saved);
        EXPECT_EQ(MVTutorialManager::getTargetNum(), c.counted);
        tutorial()->showCounter();
        EXPECT_EQ(tutorial()->isCounterShown(), c.counted != 0);
        EXPECT_EQ(has(MVTutorialManager::kTagCounter), c.counted != 0);
    }
}

TEST_F(Tutorial, TheCounterCountsHarvestsDownAndGoes) {
    startScene();
    MVTutorialManager::setTargetNum(2);
    tutorial()->showCounter();
    for (int expected : {1, 0}) {
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kTutorialMobNext);
        EXPECT_EQ(MVTutorialManager::getTargetNum(), expected);
        tutorial()->showCounter();
    }
    EXPECT_FALSE(tutorial()->isCounterShown());
    EXPECT_FALSE(has(MVTutorialManager::kTagCounter));
}

TEST_F(Tutorial, TapsCountOnlyAfterASecondAndInsideTheTapArea) {
    startScene();
    tutorial()->open(3, nullptr);
    // Each touchAt runs one frame, so the two taps fall within the first 2/60 s of the step.
    touchAt(320.f, 600.f);
    touchAt(320.f, 600.f);
    EXPECT_EQ(tutorial()->page, 0) << "two taps in the first second";
    seconds(1.f);
    touchAt(320.f, 600.f);
    EXPECT_EQ(tutorial()->page, 1);

    // Tutorial 4's third step counts only taps on the tab button it highlights.
    tutorial()->close();
    // The new manager comes with a new layerNode, which has to be put into the running harvest
    // layer by hand, or touches and frames would not reach it. In these flags only 0, 4 and 17 are
    // unread.
    MVTutorialManager::destroyInstance();
    store().setString("ud_mv_tutorial_now_index", "0,1,1,1,0,1,1,1,1,1,1,1,1,1,1,1,1,0");
    tutorial()->layerNode->removeFromParent();
    layer->addChild(tutorial()->layerNode.get(), 201);
    tutorial()->open(4, nullptr);
    for (int page = 0; page < 2; ++page) {
        seconds(1.1f);
        touchAt(320.f, 600.f);
    }
    ASSERT_EQ(tutorial()->page, 2);
    const double hp = gm()->enemyHp;
    touchAt(320.f, 600.f);  // taps count at once on this step, but only inside the button
    EXPECT_EQ(tutorial()->page, 2);
    EXPECT_EQ(gm()->enemyHp, hp) << "the tap outside is not passed to the game";
    // The same point is touched blocked and then unblocked, so the flag alone explains why the
    // first tap does nothing.
    tutorial()->tapBlocked = true;
    touchAt(74.f, 161.f);
    EXPECT_EQ(tutorial()->page, 2) << "blocked";
    tutorial()->tapBlocked = false;
    touchAt(74.f, 161.f);
    EXPECT_EQ(tutorial()->page, 3);
    EXPECT_NE(layer->menu->currentTab, -1) << "the harvest layer opened the player tab";
}

TEST_F(Tutorial, GrayCoversEverythingButTheHole) {
    startScene();
    auto& t = *tutorial();
    struct Case {
        engine::Rect hole;
        std::vector<engine::Rect> covers;
    } cases[] = {
        {engine::Rect(), {engine::Rect(0, 0, 640, 1136)}},
        {engine::Rect(443, 1072, 177, 58),
         {engine::Rect(0, 1130, 640, 6), engine::Rect(0, 1072, 443, 58), engine::Rect(620, 1072, 20, 58),
          engine::Rect(0, 0, 640, 1072)}},
        // Touching the left and right edges: no cover of zero width.
        {engine::Rect(0, 100, 640, 200), {engine::Rect(0, 300, 640, 836), engine::Rect(0, 0, 640, 100)}},
    };
    // For the hole at (443, 1072) of 177 × 58 the strip above starts at 1072 + 58 = 1130 and is 6
    // high, and the right one starts at 443 + 177 = 620 and is 20 wide. The order expected is
    // above, left, right, below.
    for (const Case& c : cases) {
        t.makeGray(c.hole, true);
        EXPECT_EQ(grayCovers(), c.covers);
        t.removeGray();
        EXPECT_TRUE(grayCovers().empty());
    }
}

TEST_F(Tutorial, AFreshGameOpensTheFirstTapsAndKeepsItsFrameUntilTheFirstHarvest) {
    // Wipes the flags that the set-up stored, so tutorial 2 opens by itself as in a new game.
    store().removeAll();
    startScene();
    ASSERT_TRUE(tutorial()->isReading(2));
    EXPECT_NE(std::find(popups.begin(), popups.end(), 13), popups.end()) << "the guide pages";
    ASSERT_TRUE(closeWaitingPopup());
    seconds(1.1f);
    touchAt(320.f, 600.f);
    ASSERT_EQ(tutorial()->page, 1);
    EXPECT_TRUE(has(MVTutorialManager::kTagYellowFrame));
    touchAt(320.f, 600.f);  // at once: the first tap closes it
    EXPECT_EQ(tutorial()->type, -1);
    EXPECT_TRUE(tutorial()->isRead(2));
    // Tutorial 2 is closed and read, yet its frame, pointer and covers stay as a hint while the
    // player taps. They go only when tutorial 3 opens, which is why the end-of-tutorial test
    // exempts 2 from having no covers.
    EXPECT_TRUE(has(MVTutorialManager::kTagYellowFrame));
    EXPECT_TRUE(has(MVTutorialManager::kTagPoint));
    EXPECT_FALSE(grayCovers().empty());
    const double hp = gm()->enemyHp;
    touchAt(320.f, 600.f);
    EXPECT_LT(gm()->enemyHp, hp) << "the next taps pull";

    tutorial()->open(3, nullptr);
    EXPECT_FALSE(has(MVTutorialManager::kTagYellowFrame));
    EXPECT_FALSE(has(MVTutorialManager::kTagPoint));
    EXPECT_TRUE(grayCovers().empty());
}

TEST_F(Tutorial, AtStageEightTheBossSignNeedsTheFirstFriendAtLevelOne) {
    struct Case {
        int friendLevel;
        bool shown;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friendLevel);
        TearDown();
        SetUp();
        store().setString("ud_mv_tutorial_now_index", "0,1,1,1,1,1,1,1,0,0,1,0,0,0,0,0,0,0");
        store().setString("ud_mv_user_party_lv",
                          "1," + std::to_string(c.friendLevel) +
                              ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
        store().setInt("ud_mv_stage_num", 8);
        store().flush();
        startScene();
        layer->checkTutorial();
        EXPECT_EQ(tutorial()->isReading(8), c.shown);
        // When the friend's level does not fit, 8 and its follower 9 are marked read without being
        // shown, so they do not come up later. While 8 is open, neither is read yet.
        EXPECT_EQ(tutorial()->isRead(8), !c.shown);
        EXPECT_EQ(tutorial()->isRead(9), !c.shown);
    }
}

TEST_F(Tutorial, EveryTutorialPlaysToItsEndAndLetsTheGameRun) {
    for (const TutorialCase& c : kEveryTutorial) {
        SCOPED_TRACE(c.k);
        openAt(c);
        ASSERT_TRUE(tutorial()->isReading(c.k));
        // Taken after openAt, which resets the level along with the store.
        const int lvBefore = gm()->playerLv;
        tapsThatReachedTheGame = 0;
        const int steps = playThrough(c.k);
        EXPECT_EQ(tutorial()->type, -1)
            << "stuck at page " << tutorial()->page << " after " << steps << " steps";
        EXPECT_EQ(tapsThatReachedTheGame, 0) << "the tap that closes it stays in it too";
        EXPECT_TRUE(tutorial()->isRead(c.k));
        if (c.followedBy >= 0) {
            EXPECT_TRUE(tutorial()->isRead(c.followedBy));
        }
        EXPECT_FALSE(gm()->tutorialPause);
        EXPECT_TRUE(grayCovers().empty() || c.k == 2);
        switch (c.k) {
            case 4:
                EXPECT_EQ(gm()->playerLv, lvBefore + 1) << "one free level";
                break;
            case 6:
                EXPECT_EQ(gm()->getPartyData(1).level, 1) << "hired for free";
                EXPECT_DOUBLE_EQ(gm()->coin, 0.0);
                break;
            case 8:
                EXPECT_EQ(gm()->getPartyData(1).level, 2);
                break;
            case 11:
                EXPECT_EQ(gm()->skills[0].level, 1) << "learned for free";
                break;
            case 14:
                EXPECT_FALSE(gm()->isSettled);
                // A full timer, run down only by the last wait.
                EXPECT_GT(gm()->bossTimeLeft, gm()->bossTimeLimit - 1.5);
                break;
        }
    }
}

// The last step of the training tutorial points at the BOSS button but advises against it: the
// tap that closes the tutorial on it neither presses it nor pulls.
TEST_F(Tutorial, TheTapThatClosesTheTrainingTutorialOnTheBossButtonPressesNothing) {
    store().setString("ud_mv_tutorial_now_index", "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0");
    store().setInt("ud_mv_stage_num", 9);
    store().setBool("ud_mv_training_mode", true);
    store().setString("ud_mv_lot_time", std::to_string(engine::Clock::now()));
    store().flush();
    startScene();
    ASSERT_TRUE(gm()->isTrainingMode);
    tutorial()->open(15, nullptr);
    while (tutorial()->isReading(15) && tutorial()->page < 6) {
        seconds(1.1f);
        touchAt(320.f, 600.f);
    }
    ASSERT_TRUE(tutorial()->isReading(15));
    ASSERT_EQ(tutorial()->page, 6);
    seconds(1.1f);
    const double hp = gm()->enemyHp;
    touchAt(374.f, 1070.f);  // the BOSS button, in the step's hole
    // Half a second lets a wrongly passed press take effect before the checks below, which would
    // otherwise pass too early.
    seconds(0.5f);
    EXPECT_EQ(tutorial()->type, -1);
    EXPECT_TRUE(tutorial()->isRead(15));
    EXPECT_TRUE(gm()->isTrainingMode) << "the boss was not challenged";
    EXPECT_FALSE(gm()->isBossStage);
    EXPECT_EQ(gm()->enemyHp, hp);
    // The button works on the next tap.
    touchAt(374.f, 1070.f);
    EXPECT_FALSE(gm()->isTrainingMode);
    EXPECT_TRUE(gm()->isBossStage);
}

// The pair's free level of the tutorial shows on the open player panel at once, not at its next
// rebuild.
TEST_F(Tutorial, TheFreeLevelShowsOnThePlayerPanelAtOnce) {
    openAt(kEveryTutorial[2]);
    ASSERT_TRUE(tutorial()->isReading(4));
    const int before = gm()->playerLv;
    // Stops as soon as 4 gives way to 5, before any step of 5 can close or rebuild the panel under
    // test.
    for (int step = 0; step < 10 && tutorial()->isReading(4); ++step) {
        seconds(1.1f);
        const engine::Rect area = tutorial()->tapArea;
        if (area.size == engine::Size::ZERO)
            touchAt(320.f, 600.f);
        else
            touchAt(area.origin.x + area.size.width / 2.f, area.origin.y + area.size.height / 2.f);
    }
    ASSERT_TRUE(tutorial()->isReading(5));
    ASSERT_EQ(gm()->playerLv, before + 1);
    auto* panel = dynamic_cast<MVUIMenuPlayer*>(layer->menu->panel);
    ASSERT_NE(panel, nullptr) << "the player tab is still open";
    auto* level = dynamic_cast<engine::Label*>(panel->playerCard->getChildByTag(MVUIMenuCard::kLevel));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "Lv " + std::to_string(before + 1));
}

// The lit part of the screen: what the gray covers leave open (nothing when one cover takes all).
engine::Rect litHole(const std::vector<engine::Rect>& covers, float screenTop) {
    // Starts from the whole screen and lets each cover push one edge inwards; with no covers the
    // whole screen counts as lit.
    float left = 0.f, right = 640.f, bottom = 0.f, top = screenTop;
    for (const engine::Rect& c : covers) {
        // A cover of full width bounds the hole from above, or from below if it starts at the
        // bottom edge; a narrower one bounds it from the left or right. The half and whole units
        // of slack absorb rounding.
        if (c.size.width >= 639.f) {
            if (c.getMinY() > 0.5f)
                top = std::min(top, c.getMinY());
            else
                bottom = std::max(bottom, c.getMaxY());
        } else if (c.getMinX() < 0.5f) {
            left = std::max(left, c.getMaxX());
        } else {
            right = std::min(right, c.getMinX());
        }
    }
    // The covers of the hole at (443, 1072) give left 443, right 620, bottom 1072 and top 1130, so
    // 177 × 58 again. A single cover over everything lifts the bottom to the top, and the height
    // becomes 0.
    return engine::Rect(left, bottom, std::max(0.f, right - left), std::max(0.f, top - bottom));
}

TEST_F(Tutorial, EveryHandsFingertipRestsOnTheLitControl) {
    int hands = 0;
    for (const TutorialCase& c : kEveryTutorial) {
        SCOPED_TRACE(c.k);
        openAt(c);
        // playThrough has already waited 1.1 s when this runs, so 2.5 s more makes 3.6 s, past the
        // moment the hands appear.
        playThrough(c.k, [&] {
            // The skill card's hands come 3 s into its step.
            if (tutorial()->isReading(11) && tutorial()->page == 2) seconds(2.5f);
            const engine::Rect hole = litHole(grayCovers(), float(Glimmora::game_height));
            for (engine::Node* child : tutorial()->layerNode->getChildren()) {
                if (child->getName() != "tutorialPoint" && child->getName() != "tutorialTapMark") continue;
                if (!child->isVisible()) continue;
                const engine::Size size = child->getContentSize();
                // The fingertip is a fraction of the image's size; converting it to world space
                // takes in the node's own position and scale, so it can be compared with the
                // covers.
                const engine::Vec2 tip =
                    child->convertToWorldSpace(engine::Vec2(MVTutorialManager::kFingertipX * size.width,
                                                            MVTutorialManager::kFingertipY * size.height));
                EXPECT_TRUE(hole.containsPoint(tip))
                    << child->getName() << " of tutorial " << tutorial()->type << " page " << tutorial()->page
                    << " points at (" << tip.x << ", " << tip.y << "), the lit control is (" << hole.origin.x
                    << ", " << hole.origin.y << ", " << hole.size.width << " × " << hole.size.height << ")";
                ++hands;
            }
        });
    }
    // Without a minimum the test would pass if no hand were drawn at all.
    EXPECT_GE(hands, 20) << "every highlighted step draws its two hands";
}

// The step that lights the pair's level-up button asks for one press: a finger held on it for 3 s
// advances the step once and buys nothing, though the button repeats when held outside a tutorial.
TEST_F(Tutorial, HoldingTheLitLevelUpButtonPressesItOnce) {
    openAt(kEveryTutorial[2]);  // tutorial 4
    for (int guard = 0; guard < 10 && tutorial()->isReading(4) && tutorial()->page < 3; ++guard) {
        seconds(1.1f);
        const engine::Rect area = tutorial()->tapArea;
        if (area.size == engine::Size::ZERO)
            touchAt(320.f, 600.f);
        else
            touchAt(area.getMidX(), area.getMidY());
    }
    ASSERT_TRUE(tutorial()->isReading(4));
    ASSERT_EQ(tutorial()->page, 3);
    seconds(1.1f);
    // Plenty of coins make every repeated purchase affordable, so a stray one would show in both
    // the level and the coins.
    gm()->setNowCoin(1e6);
    const int level = gm()->playerLv;
    // Kept from before the press, since the step advances and its tap area may change while the
    // finger is still down. touchAt cannot be used here because it releases at once.
    const engine::Vec2 button(tutorial()->tapArea.getMidX(), tutorial()->tapArea.getMidY());
    engine::InputEvent event;
    event.touchId = 0;
    event.designPoint = button;
    event.type = engine::InputEvent::Type::TouchBegan;
    director()->dispatchInputEvent(event);
    seconds(3.f);
    event.type = engine::InputEvent::Type::TouchEnded;
    director()->dispatchInputEvent(event);
    frames(2);
    EXPECT_EQ(gm()->playerLv, level + 1) << "the step's one free level, and no other";
    EXPECT_DOUBLE_EQ(gm()->coin, 1e6);
    EXPECT_TRUE(tutorial()->isRead(4));
}

TEST_F(Tutorial, EveryMessageFitsItsBoxInEveryLanguage) {
    const eMVLanguage before = MVUtil::getLang();
    for (eMVLanguage lang : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        MVUtil::setLang(lang);
        for (const TutorialCase& c : kEveryTutorial) {
            SCOPED_TRACE(testing::Message() << "language " << lang << ", tutorial " << c.k);
            openAt(c);
            playThrough(c.k, [] {
                engine::Node* box = tutorial()->layerNode->getChildByTag(MVTutorialManager::kTagMessage);
                // Steps without a visible message have nothing to measure.
                if (box == nullptr || !box->isVisible()) return;
                auto* text = box->getChildByTag<engine::Label*>(MVTutorialManager::kTagMessageText);
                ASSERT_NE(text, nullptr);
                // The label's height is multiplied by its scale because the text may be shrunk to
                // fit: 120 high at scale 0.5 counts as 60.
                EXPECT_LE(text->getContentSize().height * text->getScale(), box->getContentSize().height)
                    << "tutorial " << tutorial()->type << " page " << tutorial()->page << ": \""
                    << text->getString() << "\"";
            });
        }
    }
    // Put back so that tests run later in the same process find the language they expect.
    MVUtil::setLang(before);
}

TEST_F(Tutorial, TheLastSkillStepOpensADueDrawWithoutLeavingItsBoxBehind) {
    for (const TutorialCase& c : kEveryTutorial) {
        if (c.k != 13) continue;
        openAt(c);
        // Has to follow openAt, which stores the current time as the last draw.
        store().setString("ud_mv_lot_time", "0");  // never drawn: the draw is due
        playThrough(c.k);
        ASSERT_EQ(tutorial()->type, -1);
        frames(1);
        EXPECT_TRUE(MVLotScene::isRunning());
        engine::Node* box = tutorial()->layerNode->getChildByTag(MVTutorialManager::kTagMessage);
        EXPECT_TRUE(box == nullptr || !box->isVisible()) << "seen fading out after the draw";
    }
}

TEST_F(Tutorial, ATutorialOpenedWhileAnotherIsShownFollowsIt) {
    startScene();
    int closed = 0;
    tutorial()->open(3, [&closed](int) { ++closed; });
    // Opening 16 must neither replace 3 nor be lost; it waits until 3 has closed.
    tutorial()->open(16, nullptr);
    EXPECT_TRUE(tutorial()->isReading(3));
    // playThrough goes on as long as any tutorial is open, so the limit of 8 passes stops it
    // before 16 is played to its end as well.
    playThrough(3, nullptr, 8);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(tutorial()->isRead(3));
    EXPECT_TRUE(tutorial()->isReading(16)) << "it opened once 3 closed";
}

TEST_F(Tutorial, AnInterruptedTutorialOpensAgainFromItsStart) {
    store().setInt("ud_mv_stage_num", 3);
    store().flush();
    startScene();
    layer->checkTutorial();
    ASSERT_TRUE(tutorial()->isReading(4));
    seconds(1.1f);
    touchAt(320.f, 600.f);
    ASSERT_EQ(tutorial()->page, 1);
    EXPECT_EQ(store().getString("ud_mv_tutorial_now_index", ""), "0,1,1,1,0,0,0,0,0,0,1,0,0,0,0,0,0,0")
        << "a tutorial counts as read only once it has closed";
    // The process is killed: the next launch finds the flags as saved.
    MVTutorialManager::destroyInstance();
    // The new manager knows only what was stored, and page 1 of tutorial 4 was never saved, so it
    // starts over at page 0.
    EXPECT_FALSE(tutorial()->isRead(4));
    EXPECT_EQ(tutorial()->type, -1);
    tutorial()->layerNode->removeFromParent();
    layer->addChild(tutorial()->layerNode.get(), 201);
    layer->checkTutorial();
    EXPECT_TRUE(tutorial()->isReading(4));
    EXPECT_EQ(tutorial()->page, 0);
}
