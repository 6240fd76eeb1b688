#pragma once
// What the harvest layer does with paid-out coins, treasures and the magic cat: the layer's
// onShowGold / onShowTreasure handlers and step 1 of its per-second clock call these.
#include <nlohmann/json.hpp>

class MVBonusChara;
class ShowGold;
class TreasureDrop;

namespace engine {
class Node;
}

namespace MVHarvestDrops {

// A request never makes more coins than this; a larger seed payout is shared among them.
inline constexpr int kMaxCoinsPerRequest = 100;

// Spawns the coins of a request on the layer (z 71).
void showGold(engine::Node* layer, const ShowGold& request);
// Drops a treasure on the layer (z 72).
void showTreasure(engine::Node* layer, const TreasureDrop& drop);
// The magic cat's appearance check; creates the cat on the layer (z 73) on its first appearance.
void checkBonusChara(engine::Node* layer, MVBonusChara*& bonusChara);
// The cat's per-frame stay clock (the layer's update, step 3).
void updateBonusChara(MVBonusChara* bonusChara, float dt);
// Coins in flight, treasures lying and the cat, for the runner's dump:
//   "coins": [{amount, isGold, seeds, x, y, state: bouncing|waiting|flying}], "coinsPooled": n,
//   "treasures": [{amount, kind, x, y, collected}],
//   "bonusChara": {state: hidden|flyingIn|hovering|leaving, visible, stayTimer, x, y} or null,
//   "bonusCharaClock": {lastAppearance, interval} once the first check has read the save, else null.
// Positions are the sprites' on the layer.
nlohmann::json describe(engine::Node* layer, const MVBonusChara* bonusChara);
// Forgets the once-per-process appearance interval (a restart of the game in the same process).
void reset();

// How many coins a request makes (before the cap), by the first rule that applies.
int coinCount(const ShowGold& request);

}  // namespace MVHarvestDrops
