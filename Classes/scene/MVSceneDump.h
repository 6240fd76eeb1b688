#pragma once
// The harvest layer's actors as JSON, for the scenario runner's dump: the vegetable, the pair, each
// friend and row rope, tap effects, the walk, and coins and the cat. (The popups asked for and the
// walks started, the friends' pulls and the golden seeds shown are told by events; the dump records
// them itself.)
#include <nlohmann/json.hpp>

class MVGameSceneLayer;

namespace MVSceneDump {

// The layer of the harvest scene at the bottom of the scene stack; nullptr when there is none.
MVGameSceneLayer* harvestLayer();

// null when there is no harvest layer.
nlohmann::json describeHarvest();
nlohmann::json describeHarvest(const MVGameSceneLayer* layer);

}  // namespace MVSceneDump
