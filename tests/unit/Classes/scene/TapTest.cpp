// Taps on the harvest screen: the damage of one pull, when a pull is blocked, the tap-effect pool
// and the bubble-economy coin.
#include "tests/unit/Classes/scene/SceneTestSupport.h"

namespace {

// One row describes a pull completely: the draw, the state it meets and what it must do. Damage
// and shown number are separate because debug mode makes them differ.
struct PullCase {
    const char* what;
    int draw;  // the random draw modulo 100
    bool awakening;
    bool critical;
    bool debug;
    double damage;  // taken from the vegetable
    int shown;      // the damage number
    bool expectCritical;
};

}  // namespace

TEST_F(SceneTest, DamageOfOnePullFollowsTheDrawAndTheSkills) {
    // The pair's attack at level 1 is 10; the critical rate after start-up is 1.
    const PullCase cases[] = {
        {"draw 0 is critical at rate 1", 0, false, false, false, 50, 50, true},
        {"draw 1 is not", 1, false, false, false, 10, 10, false},
        {"critical skill: draw 60 is critical", 60, false, true, false, 50, 50, true},
        {"critical skill: draw 61 is not", 61, false, true, false, 10, 10, false},
        {"awakening triples", 50, true, false, false, 30, 30, false},
        {"awakening and a critical hit", 0, true, true, false, 150, 150, true},
        {"debug mode takes a quarter of the hit points, shows the pull", 0, false, false, true, 25, 50, true},
    };
    startScene();
    ASSERT_EQ(gm()->criticalRate, 1);
    ASSERT_EQ(gm()->playerAtk, 10);
    for (const PullCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The skills of the case before would otherwise stay active and multiply this pull too.
        for (auto& skill : gm()->skills)
            skill.state = MVSkillData::kReady;
        if (c.awakening) activate(0);
        if (c.critical) activate(5);
        gm()->isDebugMode = c.debug;
        gm()->enemyHp = gm()->enemyMaxHp = 100.0;
        // Outside debug mode the vegetable gets more than its maximum, so that even a pull of 150
        // leaves it standing and the whole damage can be measured.
        if (!c.debug) gm()->enemyHp = 1000.0;
        const int shakesBefore = shakes;
        // Seeding comes directly before the pull, so that no other use of the random numbers gets
        // between the seed and the draw.
        engine::Random::seed(seedDrawing(c.draw));

        layer->attack();

        EXPECT_DOUBLE_EQ(gm()->enemyHp, (c.debug ? 100.0 : 1000.0) - c.damage);
        // The pull's number is the last particle requested, so nothing may be shown after it
        // within attack().
        const auto& number = particles.back();
        EXPECT_EQ(number.type, eMVParticleTypeDamage);
        EXPECT_EQ(number.values.at("value"), c.shown);
        EXPECT_EQ(number.values.at("isCritical"), c.expectCritical ? 1 : 0);
        EXPECT_EQ(number.values.at("isParty"), 0);
        EXPECT_EQ(number.values.at("x"), 100);
        EXPECT_EQ(number.values.at("y"), 850);
        EXPECT_EQ(shakes - shakesBefore, c.expectCritical ? 1 : 0) << "a critical pull shakes the scene";
    }
}

TEST_F(SceneTest, ATapPullsOnlyWhenNothingBlocksItButAlwaysShowsItsEffect) {
    struct Blocker {
        const char* what;
        void (*set)();
        bool pulls;
    };
    // The last row differs from the other pauses: a tap finds the tutorial pause set with no
    // tutorial open, clears it and then pulls.
    const Blocker blockers[] = {
        {"nothing", [] {}, true},
        {"settled (harvest, walk, boss intro)", [] { gm()->isSettled = true; }, false},
        {"a popup", [] { gm()->popupPause = true; }, false},
        {"a transition", [] { gm()->transitionPause = true; }, false},
        {"a stale tutorial pause with no tutorial open is cleared", [] { gm()->tutorialPause = true; }, true},
    };
    startScene();
    for (const Blocker& b : blockers) {
        SCOPED_TRACE(b.what);
        // Each case starts with all four flags down, so that the blocker under test is the only
        // one set.
        gm()->isSettled = gm()->popupPause = gm()->transitionPause = gm()->tutorialPause = false;
        gm()->enemyHp = gm()->enemyMaxHp = 1000.0;
        // Draw 50 is not critical at rate 1, so a pull takes exactly 10 and leaves 990 of 1000.
        engine::Random::seed(seedDrawing(50));
        b.set();
        seconds(1.f);  // every tap effect back in the pool
        ASSERT_EQ(busyTapEffects(), 0);

        EXPECT_TRUE(tap());

        EXPECT_EQ(gm()->enemyHp, b.pulls ? 990.0 : 1000.0);
        EXPECT_EQ(busyTapEffects(), 1);
    }
    // The loop ended with the stale pause, and it was the tap that took it away.
    EXPECT_FALSE(gm()->tutorialPause);
}

TEST_F(SceneTest, AnOpenTutorialKeepsItsPause) {
    startScene();
    // The counterpart to the stale pause: with a tutorial really open the flag must survive the
    // tap, and the vegetable must lose nothing.
    MVTutorialManager::getInstance()->open(4, nullptr);
    gm()->tutorialPause = true;
    const double hp = gm()->enemyHp;
    tap();
    EXPECT_TRUE(gm()->tutorialPause);
    EXPECT_EQ(gm()->enemyHp, hp);
}

TEST_F(SceneTest, TapEffectsComeFromAPoolOfThree) {
    startScene();
    gm()->enemyHp = gm()->enemyMaxHp = 1e9;
    const size_t children = layer->getChildrenCount();
    // The taps land at x = 100, 150, 200 and 250 without a pause between them. The third one, at
    // 200, uses the effect with index 2, and the fourth finds the pool empty.
    for (int i = 0; i < 4; ++i)
        tap(100.f + 50.f * i, 400.f);
    EXPECT_EQ(busyTapEffects(), 3) << "the fourth tap shows no effect";
    EXPECT_EQ(layer->getChildrenCount(), children) << "a touch never creates a player";
    // Four pulls of 10 make 40, so the empty pool costs the fourth tap its effect but not its
    // damage.
    EXPECT_EQ(gm()->enemyHp, 1e9 - 40.0) << "but every tap pulls";
    EXPECT_EQ(layer->tapEffects[0]->getDataName(), "tap");
    EXPECT_EQ(layer->tapEffects[2]->getPosition(), engine::Vec2(200.f, 400.f));
    const std::string& first = layer->tapEffects[0]->getCurrentPackName();
    EXPECT_TRUE(first == "tap_01" || first == "tap_02" || first == "tap_03") << first;

    seconds(1.f);
    EXPECT_EQ(busyTapEffects(), 0) << "each effect returns to the pool when it ends";

    activate(2);
    tap();
    EXPECT_EQ(layer->tapEffects[0]->getDataName(), "tap_magical") << "any active skill shows the magical tap";
    // rfind() with position 0 tests for a prefix; the variant that follows it is left open.
    EXPECT_EQ(layer->tapEffects[0]->getCurrentPackName().rfind("tap_magical_", 0), 0u);
}

TEST_F(SceneTest, BubbleEconomyDropsATenthOfTheAveragePayoutPerTapEvenWhenThePullIsBlocked) {
    store().setInt("ud_mv_stage_num", 35);
    store().flush();
    startScene();
    activate(3);
    // A settled vegetable blocks the pull, which shows that the coin depends on the tap and not on
    // the damage.
    gm()->isSettled = true;
    golds.clear();
    tap(210.f, 420.f);
    ASSERT_EQ(golds.size(), 1u);
    // Stage 35: (35 / 10)² + 100 = 109.
    EXPECT_DOUBLE_EQ(golds[0].amount, 10.9);
    EXPECT_TRUE(golds[0].direct);
    EXPECT_TRUE(golds[0].single);
    EXPECT_FALSE(golds[0].isGold);
    EXPECT_EQ(golds[0].position, engine::Vec2(210.f, 420.f));

    // With the skill no longer active, the next tap must leave the list of coins at one entry.
    gm()->skills[3].state = MVSkillData::kReady;
    tap();
    EXPECT_EQ(golds.size(), 1u);
}
