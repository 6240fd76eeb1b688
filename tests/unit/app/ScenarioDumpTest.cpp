// The dump built in-process: its sections, and the manager's records as the JSON descriptions give
// them (read back into the game's own record types).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/model/MVGameManager.h"
#include "app/ModelJson.h"
#include "app/ScenarioDump.h"

TEST(ScenarioDump, ManagerRecordsReadBackAndNumbersJsonCannotHoldAreNull) {
    MVGameManager* gm = MVGameManager::getInstance();
    gm->coin = 12.5;
    gm->enemyHp = std::numeric_limits<double>::quiet_NaN();
    gm->bossTimeLeft = std::numeric_limits<double>::infinity();
    gm->shopItems = {{"¥120", "seeds_10"}, {"¥360", "seeds_33"}};
    ASSERT_FALSE(gm->skills.empty());
    gm->skills[1].time = -std::numeric_limits<double>::infinity();

    const nlohmann::json dump = glimmora::scenario::buildDump();
    for (const char* section : {"manager", "store", "storeTypes", "scenes", "scene", "runtime"})
        EXPECT_TRUE(dump.contains(section)) << section;
    const nlohmann::json& m = dump["manager"];
    EXPECT_EQ(m["coin"], 12.5);
    EXPECT_TRUE(m["enemyHp"].is_null());
    EXPECT_TRUE(m["bossTimeLeft"].is_null());
    EXPECT_TRUE(m["skills"][1]["time"].is_null());
    EXPECT_EQ(m["isNowPause"], gm->isNowPause());
    // The text of the dump stays JSON a reader can load.
    EXPECT_FALSE(nlohmann::json::parse(dump.dump(), nullptr, false).is_discarded());

    const auto shop = m["shopItems"].get<std::vector<MVShopData>>();
    ASSERT_EQ(shop.size(), 2u);
    EXPECT_EQ(shop[1].productId, "seeds_33");
    EXPECT_EQ(shop[1].priceText, "¥360");
    nlohmann::json skillsJson = m["skills"];
    skillsJson[1]["time"] = 0;  // null is no number to read back
    const auto skills = skillsJson.get<std::vector<MVSkillData>>();
    ASSERT_EQ(skills.size(), gm->skills.size());
    for (size_t i = 0; i < skills.size(); ++i) {
        EXPECT_EQ(skills[i].index, gm->skills[i].index);
        EXPECT_EQ(skills[i].recovery, gm->skills[i].recovery);
    }
    const auto party = m["partyList"].get<std::vector<MVPartyData>>();
    ASSERT_EQ(party.size(), gm->partyList.size());
    EXPECT_EQ(party.back().id, gm->partyList.back().id);
}
