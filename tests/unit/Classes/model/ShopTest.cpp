// Seed-shop items and the values of their upgrades.
#include <gtest/gtest.h>

#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVUtil.h"
#include "ModelTestSupport.h"

namespace {

// Checks the values, limits and texts of the shop's items against upgrade levels planted in the
// store. The coin upgrade's level is looked up in the store on each query, so setCoinScale takes
// effect at once. The wait-cut levels are held by the manager, so a test that changes them must
// flush and restart() before asking. Expected texts are built from the same language table the
// shop uses.
class Shop : public ModelTest {
  protected:
    void setCoinScale(int level) {
        store().setInt("ud_mv_get_coin_scale", level);
        store().flush();
    }
    static std::string withMark(int text, int percentage) {
        return MVUtil::replace(MVLang::lang(text), "◯", std::to_string(percentage));
    }
};

TEST_F(Shop, UpgradeValuesAreSinglePrecisionSteps) {
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        // The step is computed in float and only then widened. Computing it in double would give
        // 1.1 where the game has 1.10000002, and the exact comparison would fail.
        EXPECT_DOUBLE_EQ(gm()->getGoldShopValue(2, n), static_cast<double>(1.0f + 0.1f * n));
        EXPECT_DOUBLE_EQ(gm()->getGoldShopValue(3, n), static_cast<double>(1.0f - 0.1f * n));
        EXPECT_EQ(gm()->getGoldShopValueInteger(2, n), 10 * n);
        EXPECT_EQ(gm()->getGoldShopValueInteger(3, n), 10 * n);
    }
    EXPECT_NEAR(gm()->getGoldShopValue(2, 1), 1.10000002, 1e-8);
    EXPECT_NEAR(100 * gm()->getGoldShopValue(2, 1), 110.0000024, 1e-6);
    EXPECT_NEAR(gm()->getGoldShopValue(3, 1), 0.89999998, 1e-8);
    // Levels above 5 count as 5, so 9 gives 50 and not 90.
    EXPECT_EQ(gm()->getGoldShopValueInteger(2, 9), 50);
    for (int type : {1, 4, 5, 6, -1}) {
        EXPECT_DOUBLE_EQ(gm()->getGoldShopValue(type, 2), 0.0);
        EXPECT_EQ(gm()->getGoldShopValueInteger(type, 2), 0);
    }
}

TEST_F(Shop, ConversionPaysFiftyAverageVegetables) {
    // At stage 0 a vegetable averages 100, and 50 of them make 5000. At stage 123 it is 50 * 244 =
    // 12200.
    EXPECT_DOUBLE_EQ(gm()->getGoldShopValue(0, 0), 5000);
    gm()->stageNum(123);  // q = 12: 244 a vegetable
    EXPECT_DOUBLE_EQ(gm()->getGoldShopValue(0, 0), 12200);
    EXPECT_EQ(gm()->getGoldShopValueInteger(0, 0), 12200);
}

TEST_F(Shop, MaximumIsAboveFour) {
    setCoinScale(4);
    EXPECT_FALSE(gm()->isGoldShopMax(2, 0));
    setCoinScale(5);
    // For type 2 the second argument plays no part: 0 and 3 both ask about the one coin upgrade.
    EXPECT_TRUE(gm()->isGoldShopMax(2, 3));
    store().setString("ud_mv_wait_time_scale", "0,0,5,4,0,0");
    store().flush();
    restart();
    // For type 3 the second argument picks the skill: skill 2 is at 5, skill 3 at 4. Index 6 is
    // past the last skill and gives false.
    EXPECT_TRUE(gm()->isGoldShopMax(3, 2));
    EXPECT_FALSE(gm()->isGoldShopMax(3, 3));
    EXPECT_FALSE(gm()->isGoldShopMax(3, 6));
    EXPECT_FALSE(gm()->isGoldShopMax(1, 2));
}

TEST_F(Shop, ItemTitlesShowWhatTheNextPurchaseReaches) {
    // The percentage is ten times the level after the purchase, at most 50: level 3 shows 40, and
    // levels 4 and 5 both show 50.
    const std::pair<int, int> levels[] = {{0, 10}, {3, 40}, {4, 50}, {5, 50}};
    for (const auto& [level, percentage] : levels) {
        SCOPED_TRACE(level);
        setCoinScale(level);
        const auto item = gm()->getGoldShopData(9);
        EXPECT_EQ(item.title, withMark(249, percentage));
        // An item whose own label text is empty in this language shows its title instead.
        const std::string label = MVLang::lang(548).empty() ? item.title : withMark(548, percentage);
        EXPECT_EQ(item.label, label);
        EXPECT_EQ(item.price, 100);
    }
    if (!MVLang::lang(249).empty()) {
        setCoinScale(0);
        EXPECT_NE(gm()->getGoldShopData(9).title.find("10"), std::string::npos);
    }
}

TEST_F(Shop, WaitCutItemsFollowTheirSkillsLevel) {
    store().setString("ud_mv_wait_time_scale", "0,0,3,0,0,5");
    store().flush();
    restart();
    // Items 10 to 15 belong to skills 0 to 5. Item 12 is skill 2 at level 3 and offers 40, item 15
    // is skill 5 already at the top and stays at 50, and item 10 is skill 0 at level 0 and offers
    // 10.
    EXPECT_EQ(gm()->getGoldShopData(12).title, withMark(250, 40));
    EXPECT_EQ(gm()->getGoldShopData(12).label, withMark(549, 40));
    EXPECT_EQ(gm()->getGoldShopData(15).title, withMark(250, 50));
    EXPECT_EQ(gm()->getGoldShopData(10).title, withMark(250, 10));
}

TEST_F(Shop, FixedTitlesAndLabels) {
    const struct {
        int item, title, label;
    } cases[] = {{0, 245, 245}, {1, 246, 246}, {2, 247, 247}, {3, 248, 547}, {8, 248, 547}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const auto item = gm()->getGoldShopData(c.item);
        EXPECT_EQ(item.title, MVLang::lang(c.title));
        const std::string label = MVLang::lang(c.label).empty() ? item.title : MVLang::lang(c.label);
        EXPECT_EQ(item.label, label);
    }
    EXPECT_EQ(gm()->getGoldShopList().size(), 16u);
    // The list's own entry has no title here; getGoldShopData is what fills it in, since the
    // number depends on the current level.
    EXPECT_TRUE(gm()->getGoldShopList()[9].title.empty());
}

TEST_F(Shop, InJapaneseEveryMarkIsReplaced) {
    MVUtil::setLang(eMVLanguageJapanese);
    setCoinScale(1);
    const auto item = gm()->getGoldShopData(9);
    EXPECT_EQ(item.title.find("◯"), std::string::npos);
    EXPECT_EQ(gm()->getGoldShopData(13).label.find("◯"), std::string::npos);
    // The English wait-cut texts carry no number, so the step shown is checked here: skill 2 at
    // level 3 offers the 40 % that the next purchase reaches.
    store().setString("ud_mv_wait_time_scale", "0,0,3,0,0,0");
    store().flush();
    // Reloads the wait-cut levels. The language chosen above has to outlast this, or the texts
    // below would carry no number.
    restart();
    EXPECT_EQ(gm()->getGoldShopData(12).title, withMark(250, 40));
    // The comparison above would also hold for a text without a mark, so the number itself is
    // looked for.
    EXPECT_NE(gm()->getGoldShopData(12).title.find("40%"), std::string::npos);
    EXPECT_NE(gm()->getGoldShopData(12).label.find("40%"), std::string::npos);
    MVUtil::setLang(eMVLanguageEnglish);
}

}  // namespace
