// Placeholder bodies until coins, treasures and the magic cat land.
#include "Classes/scene/MVHarvestDrops.h"

#include "Classes/scene/MVShowGold.h"

namespace MVHarvestDrops {

void showGold(engine::Node*, const ShowGold&) {}
void showTreasure(engine::Node*, const TreasureDrop&) {}
void checkBonusChara(engine::Node*, MVBonusChara*&) {}
void updateBonusChara(MVBonusChara*, float) {}
nlohmann::json describe(engine::Node*, const MVBonusChara*) {
    return nlohmann::json::object();
}
void reset() {}

}  // namespace MVHarvestDrops
