// The economy formulas against the game's worked examples.
#include <gtest/gtest.h>

#include "Classes/model/MVGameManager.h"

namespace {

// Checks the static formulas of the game manager with literal inputs, without the model fixture or
// any saved state. The chosen levels and stages sit on both sides of each step in a formula, such
// as 9 and 10 or 49 and 50, where an off-by-one would show.
struct StageCase {
    int stage;
    double hp;
    double averagePay;
};

// Both values change once every ten stages. With d as the stage rounded down to a ten, the
// expected hit points are (d + 10) squared and the pay is 100 + d * d / 100: stage 39 gives 40 *
// 40 = 1600 and 100 + 9 = 109. From stage 400 a factor joins the hit points: 1.4 at 400, 1.8 at
// 440 and 5 at 799 and 2000.
TEST(Formulas, EnemyHpAndPayByStage) {
    const StageCase cases[] = {
        {0, 100, 100},        {9, 100, 100},
        {10, 400, 101},       {19, 400, 101},
        {30, 1600, 109},      {39, 1600, 109},
        {40, 2500, 116},      {399, 160000, 1621},
        {400, 235340, 1700},  {440, 202500 * 1.8, 2036},
        {799, 3200000, 6341}, {2000, 2010.0 * 2010 * 5.0, 40100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_NEAR(MVGameManager::getEnemyHp(c.stage), c.hp, 1e-6);
        EXPECT_DOUBLE_EQ(MVGameManager::getEnemyAverageEen(c.stage), c.averagePay);
    }
}

TEST(Formulas, BossRatesAndPayouts) {
    // Stage 9 has 100 hit points, so the boss rate is 8. Stage 39 has 1600, so the big boss rate
    // is 12.
    EXPECT_DOUBLE_EQ(MVGameManager::getEnemyHp(9) * MVGameManager::getBossHpRate(), 800);
    EXPECT_DOUBLE_EQ(MVGameManager::getEnemyHp(39) * MVGameManager::getBigBossHpRate(), 19200);
    EXPECT_DOUBLE_EQ(MVGameManager::getEnemyEen(0, false), 50);
    EXPECT_DOUBLE_EQ(MVGameManager::getEnemyEen(9, true), 550);
}

TEST(Formulas, PlayerAttackStepsAtFiftyAndEveryHundred) {
    // The values fit 10 * lv * (1 + lv / 100) with whole-number division, plus 500 from level 50:
    // level 199 gives 10 * 199 * 2 + 500 = 4480.
    const std::pair<int, double> cases[] = {{1, 10},     {49, 490},   {50, 1000},  {99, 1490},
                                            {100, 2500}, {199, 4480}, {200, 6500}, {300, 12500}};
    for (const auto& [lv, atk] : cases) {
        SCOPED_TRACE(lv);
        EXPECT_DOUBLE_EQ(MVGameManager::getPlayerAtk(lv), atk);
    }
    // Far beyond any 32-bit product the attack still grows.
    EXPECT_GT(MVGameManager::getPlayerAtk(200000), MVGameManager::getPlayerAtk(100000));
}

TEST(Formulas, LevelUpCosts) {
    EXPECT_NEAR(MVGameManager::getPlayerLvUpCost(1), 10.0556, 1e-3);
    EXPECT_NEAR(MVGameManager::getPlayerLvUpCost(49), 300.51, 0.01);
    EXPECT_NEAR(MVGameManager::getPlayerLvUpCost(100), 1405.49, 0.01);
    EXPECT_NEAR(MVGameManager::getPlayerLvUpCost(300), 15655.67, 0.01);

    // Level 0 and below cost the base price. After that it is base / 8 + lv * lv: 500 at level 2
    // gives 62.5 + 4 = 66.5.
    const struct {
        double base;
        int lv;
        double cost;
    } party[] = {{500, 0, 500},    {500, -3, 500},     {500, 1, 63.5},    {500, 2, 66.5},
                 {500, 10, 162.5}, {271120, 1, 33891}, {271120, 2, 33894}};
    for (const auto& c : party) {
        SCOPED_TRACE(c.lv);
        EXPECT_DOUBLE_EQ(MVGameManager::getPartyLvUpCost(c.base, c.lv), c.cost);
    }

    EXPECT_DOUBLE_EQ(MVGameManager::getSkillLvUpCost(500, 0), 500);
    // Skills still cost the full base at level 1, unlike friends. From level 2 the price is base /
    // 10 + lv * lv, here 50 + 4 = 54.
    EXPECT_DOUBLE_EQ(MVGameManager::getSkillLvUpCost(500, 1), 500);
    EXPECT_DOUBLE_EQ(MVGameManager::getSkillLvUpCost(500, 2), 54);
    EXPECT_DOUBLE_EQ(MVGameManager::getSkillLvUpCost(15000, 5), 1525);
}

TEST(Formulas, FriendAttackGrowsByATenthOfItsBase) {
    EXPECT_DOUBLE_EQ(MVGameManager::getPartyAtk(10, 1), 10);
    EXPECT_DOUBLE_EQ(MVGameManager::getPartyAtk(10, 2), 11);
    // Level 1 is the bare base, so level 10 adds nine tenths, not ten.
    EXPECT_DOUBLE_EQ(MVGameManager::getPartyAtk(10, 10), 19);
    EXPECT_DOUBLE_EQ(MVGameManager::getPartyAtk(9200, 2), 10120);
}

TEST(Formulas, SkillPowersAndOutOfRange) {
    const double powers[] = {3.0, 4.0, 0.5, 0.05, 4.0, 60.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(MVGameManager::getSkillPower(i, 7), powers[i]);
    // An index outside 0 to 5 yields 0 instead of reading beyond the six skills.
    EXPECT_DOUBLE_EQ(MVGameManager::getSkillPower(-1, 1), 0.0);
    EXPECT_DOUBLE_EQ(MVGameManager::getSkillPower(6, 1), 0.0);
}

}  // namespace
