// The magic cat: when it comes, how long it stays, what it drops and what a treasure does.
#include <cmath>
#include <limits>
#include <set>

#include "DropsTestSupport.h"
#include "engine/nodes/Sprite.h"

namespace {

using scenetest::HarvestTest;

// Follows the cat from its first appearance to the treasure it leaves, on two separate clocks.
// Wall time, moved with engine::Clock, decides when a visit is due and is looked at by check();
// frames drive the animations, and live() also feeds the stay clock that ends a visit. One cat
// goes round the states flying in, hovering, leaving and hidden, and is reused for later visits.
// The saved visit time and drop count carry over between visits and decide when it comes and what
// it drops.
class MagicCat : public HarvestTest {
  protected:
    void SetUp() override {
        // The base has to run first, as it prepares the game manager and layer used here. Stage 21
        // is the earliest at which the cat comes, so most tests can start with check().
        HarvestTest::SetUp();
        gm()->stageNum(21);
    }
    // The layer's per-second clock, step 1.
    void check() { MVHarvestDrops::checkBonusChara(layer, cat); }
    // Step 16 is the cat's own tutorial. Left unread, it opens on the first visit, stops the cat's
    // bobbing and changes what it drops.
    void skipCatTutorial() { MVTutorialManager::getInstance()->read(16); }
    // Frames with the layer's per-frame call of the cat's stay clock.
    void live(float s) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number, such as
        // 20.9999, still gives 21 frames. Unlike seconds(), this loop also ages the visit.
        for (int i = 0; i < static_cast<int>(s * 60.f + 0.5f); ++i) {
            MVHarvestDrops::updateBonusChara(cat, 1.f / 60.f);
            frames(1);
        }
    }

    std::vector<TreasureDrop> dropped;
    // Stays null until the first successful check creates the cat. After a visit it still points
    // to the hidden cat, so a finished visit is told by the state and not by null.
    MVBonusChara* cat = nullptr;
};

TEST_F(MagicCat, OnAFreshSaveItComesAtTheFirstCheckFromStage21) {
    gm()->stageNum(20);
    check();
    EXPECT_EQ(cat, nullptr);
    gm()->stageNum(21);
    // A pause holds the cat back even on a stage that is high enough; the same check succeeds once
    // the pause is lifted.
    gm()->popupPause = true;
    check();
    EXPECT_EQ(cat, nullptr);
    gm()->popupPause = false;
    check();
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->getParent(), layer);
    EXPECT_EQ(cat->getLocalZOrder(), 73);
    EXPECT_TRUE(cat->isVisible());
    EXPECT_EQ(cat->getState(), MVBonusChara::kFlyingIn);
    EXPECT_TRUE(gm()->bonusCharaShown);
    // The moment of arrival is saved, not that of leaving, so the next interval includes the visit
    // itself.
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_bonus_chara_time"), kNoon);
    // Its first visit opens its tutorial, which holds it still in the highlighted square.
    EXPECT_TRUE(MVTutorialManager::getInstance()->isReading(16));
    seconds(1.1f);
    EXPECT_EQ(cat->getState(), MVBonusChara::kHovering);
    EXPECT_EQ(cat->charaSprite->getPosition(), engine::Vec2(362, 914));
    EXPECT_EQ(cat->charaSprite->getNumberOfRunningActions(), 0u);
}

TEST_F(MagicCat, ItComesBackFiveMinutesOrSoAfterItsLastVisit) {
    skipCatTutorial();
    check();
    ASSERT_NE(cat, nullptr);
    MVBonusChara* first = cat;
    // Enough for the 20 seconds of the stay and the short flight out. Frames do not move the wall
    // clock, which is still at noon afterwards.
    live(21);
    EXPECT_EQ(cat->getState(), MVBonusChara::kHidden);
    engine::Clock::advance(299);
    check();
    EXPECT_EQ(cat->getState(), MVBonusChara::kHidden);
    // 299 + 11 gives 310 seconds since the arrival, so the interval ends somewhere between those
    // two checks.
    engine::Clock::advance(11);
    check();
    EXPECT_EQ(cat, first);  // the same cat, made once
    EXPECT_EQ(cat->getState(), MVBonusChara::kFlyingIn);
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_bonus_chara_time"), kNoon + 310);
}

TEST_F(MagicCat, TheSavedTimeCountsAcrossLaunches) {
    skipCatTutorial();
    // The fraction shows that whole seconds count: after 199 more, 299.75 seconds have passed,
    // which still reads as 299 and is too early.
    store().setDouble("ud_mv_bonus_chara_time", kNoon - 100.75);
    check();
    EXPECT_EQ(cat, nullptr);
    engine::Clock::advance(199);  // 299 whole seconds since the visit
    check();
    EXPECT_EQ(cat, nullptr);
    engine::Clock::advance(11);
    check();
    EXPECT_NE(cat, nullptr);
}

TEST_F(MagicCat, ADamagedSavedTimeIsLoggedAndReadSoundly) {
    struct Case {
        const char* name;
        double saved;
        bool comesAtOnce;
    };
    // The first two values are treated as no visit at all, so the cat comes at once. A time in the
    // future makes it wait, but for no more than the usual interval.
    const Case cases[] = {
        {"not a number", std::numeric_limits<double>::quiet_NaN(), true},
        {"negative", -5e9, true},
        {"far in the future", kNoon + 1e9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts like a new launch. Removing the layer's children takes the old cat with
        // it, so the pointer is cleared before the next check can use it.
        MVHarvestDrops::reset();
        layer->removeAllChildren();
        cat = nullptr;
        engine::Clock::setNow(kNoon);
        skipCatTutorial();
        store().setDouble("ud_mv_bonus_chara_time", c.saved);
        logLines.clear();
        check();
        EXPECT_EQ(cat != nullptr, c.comesAtOnce);
        EXPECT_EQ(logged("ud_mv_bonus_chara_time"), 1);
        // Either way it comes again on the usual interval, not years later.
        if (cat != nullptr) live(21);
        // The cat from the first check has to be hidden again by now, because the expected state
        // is that of a new arrival.
        engine::Clock::advance(310);
        check();
        ASSERT_NE(cat, nullptr);
        EXPECT_EQ(cat->getState(), MVBonusChara::kFlyingIn);
    }
}

TEST_F(MagicCat, ItStaysTwentySecondsOfUnpausedTimeThenLeaves) {
    skipCatTutorial();
    check();
    live(1.1f);
    EXPECT_EQ(cat->getState(), MVBonusChara::kHovering);
    EXPECT_GT(cat->charaSprite->getNumberOfRunningActions(), 0u);  // bobbing and swaying
    // The stay is counted from the arrival: 1.1 + 18 + 0.85 makes 19.95 seconds, still hovering,
    // and another 0.1 passes 20. The 30 paused seconds in between add nothing.
    live(18);
    gm()->tutorialPause = true;
    live(30);
    EXPECT_EQ(cat->getState(), MVBonusChara::kHovering);
    gm()->tutorialPause = false;
    live(0.85f);
    EXPECT_EQ(cat->getState(), MVBonusChara::kHovering);
    live(0.1f);
    EXPECT_EQ(cat->getState(), MVBonusChara::kLeaving);
    seconds(0.35f);
    EXPECT_EQ(cat->getState(), MVBonusChara::kHidden);
    EXPECT_FALSE(cat->isVisible());
    // Hidden, it stays a child of the layer, ready for its next visit.
    EXPECT_EQ(cat->getParent(), layer);
    EXPECT_FALSE(gm()->bonusCharaShown);
    EXPECT_TRUE(treasures().empty());
}

TEST_F(MagicCat, TappedItDropsOneTreasureAndLeaves) {
    skipCatTutorial();
    check();
    seconds(1.1f);
    // Read before the tap, since the cat moves off at once while the treasure starts from this
    // spot.
    const engine::Vec2 at = cat->charaSprite->getPosition();
    tap(at);
    EXPECT_EQ(cat->getState(), MVBonusChara::kLeaving);
    ASSERT_EQ(treasures().size(), 1u);
    EXPECT_EQ(treasures()[0]->getLocalZOrder(), 72);
    EXPECT_EQ(treasures()[0]->treasureSprite->getPosition(), at);
    live(0.1f);
    const engine::Vec2 leaving = cat->charaSprite->getPosition();
    // Guards the next tap: if the cat were still over the treasure, the tap could collect it and
    // the count below would prove nothing.
    ASSERT_FALSE(treasures()[0]->treasureSprite->getBoundingBox().containsPoint(leaving));
    tap(leaving);  // leaving: no second treasure
    EXPECT_EQ(treasures().size(), 1u);
    live(0.25f);
    EXPECT_EQ(cat->getState(), MVBonusChara::kHidden);
    // The treasure lies under the cat's spot, 500-549 points below the top.
    ASSERT_EQ(treasures().size(), 1u);
    // With the top at 1136, the resting height lies between 587 and 636.
    const float y = treasures()[0]->treasureSprite->getPositionY();
    EXPECT_GE(y, 1136.f - 549.f);
    EXPECT_LE(y, 1136.f - 500.f);
    EXPECT_EQ(store().getInt("ud_mv_bonus_chara_count"), 1);
    // The stay clock of the visit that was cut short does not send the hidden cat off again.
    live(25);
    EXPECT_EQ(cat->getState(), MVBonusChara::kHidden);
    EXPECT_FALSE(cat->isVisible());
}

TEST_F(MagicCat, TheVideoIsOfferedOnlyInItsSlotsOfTheFirstTenDrops) {
    glimmora::setHost(std::make_shared<scenetest::VideoHost>(true));
    std::set<int> videoDrops;
    // On a fresh save the drop count starts at 0 and each draw adds one, so i equals the count the
    // draw sees.
    for (int i = 0; i < 40; ++i) {
        TreasureDrop drop = MVBonusChara::drawTreasure();
        if (drop.kind == MVTreasure::kVideoOffer) {
            videoDrops.insert(i);
            EXPECT_DOUBLE_EQ(drop.amount, 0);
        }
    }
    EXPECT_EQ(videoDrops, (std::set<int>{1, 4, 7}));
    EXPECT_EQ(store().getInt("ud_mv_bonus_chara_count"), 40);

    // No video ready: the slot draws an ordinary treasure.
    glimmora::setHost(std::make_shared<scenetest::VideoHost>(false));
    // Puts the count back on a video slot, so that only the missing video can explain a different
    // kind.
    store().setInt("ud_mv_bonus_chara_count", 1);
    EXPECT_NE(MVBonusChara::drawTreasure().kind, MVTreasure::kVideoOffer);
}

TEST_F(MagicCat, TreasureKindsAndAmountsFollowTheDrawAndTheLearnedSkills) {
    store().setInt("ud_mv_bonus_chara_count", 10);  // past the video slots
    gm()->stageNum(57);
    std::map<int, int> kinds;
    for (int i = 0; i < 400; ++i) {
        TreasureDrop drop = MVBonusChara::drawTreasure();
        ++kinds[drop.kind];
        if (drop.kind == MVTreasure::kAcorns) {
            // This comes to 625 acorns for stage 57.
            EXPECT_DOUBLE_EQ(drop.amount, (5 * 5 + 100) * 5.0);
        } else if (drop.kind == MVTreasure::kSeeds) {
            EXPECT_TRUE(drop.amount == 1 || drop.amount == 2);
        }
    }
    // Asked with count(), as indexing the map would create the entry.
    EXPECT_EQ(kinds.count(MVTreasure::kFreeSkill), 0u);  // no skill learned yet
    // The draw is random, so the bounds are loose: over 5 percent seeds and over 70 percent acorns
    // in 400 draws.
    EXPECT_GT(kinds[MVTreasure::kSeeds], 20);
    EXPECT_GT(kinds[MVTreasure::kAcorns], 280);

    gm()->skillLvUp(2);
    gm()->skillLvUp(4);
    std::set<double> skills;
    for (int i = 0; i < 400; ++i) {
        TreasureDrop drop = MVBonusChara::drawTreasure();
        if (drop.kind == MVTreasure::kFreeSkill) skills.insert(drop.amount);
    }
    // For a free skill the amount carries the skill's index, so only the two learned ones may
    // appear.
    EXPECT_EQ(skills, (std::set<double>{2, 4}));
}

TEST_F(MagicCat, DuringItsTutorialTheCatDropsAcornsWithoutCounting) {
    // Count 1 is a video slot and a video is ready, so outside the tutorial this draw would be the
    // offer. The count stays at 1, which keeps that slot for a later visit.
    store().setInt("ud_mv_bonus_chara_count", 1);
    glimmora::setHost(std::make_shared<scenetest::VideoHost>(true));
    MVTutorialManager::getInstance()->open(16, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MVBonusChara::drawTreasure().kind, MVTreasure::kAcorns);
    EXPECT_EQ(store().getInt("ud_mv_bonus_chara_count"), 1);
}

TEST_F(MagicCat, ACollectedTreasureDoesWhatItsKindDoes) {
    gm()->skillLvUp(1);
    struct Case {
        int kind;
        double amount;
        size_t coins;
        bool seedCoins;
    };
    // The amount is shared among the coins: 500 acorns fly as 20 coins of 25, and 2 seeds as 2
    // gold coins of 1. A free skill and a video offer send none, and the latter asks for popup 10.
    const Case cases[] = {{0, 500, 20, false}, {1, 2, 2, true}, {2, 1, 0, false}, {3, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        layer->removeAllChildren();
        popups.clear();
        TreasureDrop drop;
        drop.kind = c.kind;
        drop.amount = c.amount;
        drop.position = engine::Vec2(220, 978);
        MVHarvestDrops::showTreasure(layer, drop);
        ASSERT_EQ(treasures().size(), 1u);
        // The treasure must come to rest first, so that the tap meets it where it lies.
        seconds(0.5f);  // fallen
        tap(treasures()[0]->treasureSprite->getPosition());
        EXPECT_TRUE(treasures().empty());
        const auto coins = coinsInFlight();
        ASSERT_EQ(coins.size(), c.coins);
        for (MVCoin* coin : coins) {
            EXPECT_EQ(coin->isGold, c.seedCoins);
            EXPECT_DOUBLE_EQ(coin->amount, c.amount / static_cast<double>(c.coins));
        }
        EXPECT_EQ(popups, c.kind == 3 ? std::vector<int>{10} : std::vector<int>{});
    }
    // Left by the third case, whose amount of 1 names the skill. It runs as a free start and not
    // as a paid one.
    EXPECT_EQ(gm()->getSkillData(1).state, MVSkillData::kActive);
    EXPECT_TRUE(gm()->getSkillData(1).isFreeStart);
}

TEST_F(MagicCat, AnUnknownOrDamagedTreasureIsNotDropped) {
    struct Case {
        int kind;
        double amount;
    };
    // Kinds run from 0 to 3, so 4 and -1 lie just outside; the other two have a valid kind but an
    // amount that is not a number or is negative. Each is refused with a single log line.
    const Case cases[] = {{4, 10}, {-1, 10}, {0, std::numeric_limits<double>::quiet_NaN()}, {1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        logLines.clear();
        TreasureDrop drop;
        drop.kind = c.kind;
        drop.amount = c.amount;
        MVHarvestDrops::showTreasure(layer, drop);
        EXPECT_TRUE(treasures().empty());
        EXPECT_EQ(logged("MVHarvestDrops::showTreasure"), 1);
    }
}

TEST_F(MagicCat, TheTutorialCollectsItsTreasureForThePlayer) {
    check();  // first visit: the tutorial opens
    seconds(1.1f);
    // Called directly in place of a tap: the treasure is dropped first and the cat is then sent
    // off.
    cat->showTreasure();
    cat->disAppear(0);
    ASSERT_EQ(treasures().size(), 1u);
    seconds(0.5f);
    // Tutorial drops fall further, to 650 below the top.
    EXPECT_FLOAT_EQ(treasures()[0]->treasureSprite->getPositionY(), 1136.f - 650.f);
    // The tutorial's event collects the treasure without a tap. Sent again, it must leave the 20
    // coins as they are; a listener still attached would add to them.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kTutorialWitch);
    EXPECT_TRUE(treasures().empty());
    EXPECT_EQ(coinsInFlight().size(), 20u);
    // Gone, it no longer listens.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kTutorialWitch);
    EXPECT_EQ(coinsInFlight().size(), 20u);
}

TEST_F(MagicCat, TheDumpShowsTheCatAndTheTreasures) {
    skipCatTutorial();
    check();
    seconds(1.1f);
    tap(cat->charaSprite->getPosition());
    // Taken right after the tap with no frame in between, so the cat is still on its way out.
    nlohmann::json dump = MVHarvestDrops::describe(layer, cat);
    EXPECT_EQ(dump["bonusChara"]["state"], "leaving");
    ASSERT_EQ(dump["treasures"].size(), 1u);
    EXPECT_EQ(dump["bonusCharaClock"]["lastAppearance"], kNoon);
}

}  // namespace
