/*
 * Takes a read-only snapshot of the harvest layer as JSON. The call without arguments looks up the
 * layer through the director's scene stack and passes it to the other form, which walks the
 * layer's actors one group at a time and answers JSON null when there is no layer. The small
 * helpers above turn players, sprites and numbers into values that can go into JSON even when a
 * picture, an animation or a finite number is missing. The hit points come from the game manager,
 * the rest from the nodes themselves.
 */
#include "Classes/scene/MVSceneDump.h"

#include <cmath>

#include "Classes/model/MVGameManager.h"
#include "Classes/scene/MVEnemy.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVHarvestDrops.h"
#include "Classes/scene/MVParty.h"
#include "Classes/scene/MVPlayer.h"
#include "Classes/scene/MVRope.h"
#include "Classes/scene/MVSkillEffects.h"
#include "Classes/ss/Player.h"
#include "engine/assets/Texture2D.h"
#include "engine/director/Director.h"

using nlohmann::json;

namespace {

// JSON has no way to write infinity or NaN, so a value that has overflowed becomes null here
// instead of an invalid number.
json number(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

// Gives "pack/animation", for example "main/anime_1". A null player or one without a current pack
// gives an empty string, which the tap effect count below reads as free.
std::string animationOf(const ss::Player* player) {
    if (player == nullptr || player->getCurrentPackName().empty()) return "";
    return player->getCurrentPackName() + "/" + player->getCurrentAnimationName();
}

// The path stands for the picture; an empty string means no sprite or no texture.
std::string textureOf(const engine::Sprite* sprite) {
    engine::Texture2D* texture = sprite != nullptr ? sprite->getTexture() : nullptr;
    return texture != nullptr ? texture->getPath() : "";
}

// Unlike animationOf, this reads the player without a null check, so callers must pass an effect
// that exists.
json effect(const ss::Player* player) {
    return {{"visible", player->isVisible()},
            {"animation", animationOf(player)},
            {"playing", player->isPlaying()}};
}

}  // namespace

namespace MVSceneDump {

MVGameSceneLayer* harvestLayer() {
    // The front of the stack is the bottom scene, so the layer is still found while another scene,
    // such as a story, is pushed over it. The cast gives null when the bottom scene is of another
    // kind.
    const auto& stack = engine::Director::getInstance().getSceneStack();
    if (stack.empty()) return nullptr;
    auto* scene = dynamic_cast<MVGameScene*>(stack.front().get());
    return scene != nullptr ? scene->layer : nullptr;
}

json describeHarvest() {
    return describeHarvest(harvestLayer());
}

json describeHarvest(const MVGameSceneLayer* layer) {
    if (layer == nullptr) return nullptr;
    const MVGameManager* manager = MVGameManager::getInstance();
    json out;

    // Without an enemy the "vegetable" key is left out altogether; the same goes for "pair" below.
    if (const MVEnemy* enemy = layer->enemy) {
        out["vegetable"] = {
            {"id", enemy->enemyId},
            {"isBoss", enemy->isBoss},
            {"scale", enemy->enemyScale},
            {"hp", number(manager->enemyHp)},
            {"maxHp", number(manager->enemyMaxHp)},
            {"animation", animationOf(enemy->animation)},
            {"visible", enemy->animation->isVisible()},
            {"flying", enemy->getChildByName("flying") != nullptr},
            {"holeOpacity", enemy->holeSprite->getOpacity()},
        };
    }
    if (const MVPlayer* pair = layer->player) {
        // "pulling" is not a flag of the pair: it is read from the picture's path, which has
        // "/attack/" in it while a pulling picture is shown.
        out["pair"] = {
            {"visible", pair->isVisible()},
            {"visualLv", pair->visualLv},
            {"picture", textureOf(pair->charaSprite)},
            {"pulling", textureOf(pair->charaSprite).find("/attack/") != std::string::npos},
            {"rope", textureOf(pair->ropeNode->getChildByName<engine::Sprite*>("rope"))},
            {"ropeX", pair->ropeNode->getPositionX()},
            {"stakeVisible", pair->stakeSprite->isVisible()},
            {"lastDamage", number(pair->lastDamage)},
            {"lastCritical", pair->lastCritical},
            {"awakening", effect(pair->magicalEffect)},
            {"levelUp", effect(pair->levelUpEffect)},
        };
    }
    // Made as an array from the start, so that a row of no friends is written as [] and not as
    // null.
    json friends = json::array();
    for (const MVParty* actor : layer->partyList) {
        // The squid is drawn by its own body sprite, so its picture is taken from there and not
        // from charaSprite.
        const engine::Sprite* picture =
            actor == layer->squid ? layer->squid->bodySprite.get() : actor->charaSprite;
        friends.push_back({
            {"id", actor->partyData.id},
            {"row", actor->partyData.row},
            {"z", actor->getLocalZOrder()},
            {"squid", actor == layer->squid},
            {"animationType", actor->animationType},
            {"picture", textureOf(picture)},
            {"levelUp", effect(actor->levelUpEffect)},
        });
    }
    out["friends"] = std::move(friends);
    json ropes = json::array();
    for (const MVRope* rope : layer->ropeList) {
        // Counts the visible segments, not the built ones: with four built and one hidden the dump
        // says 3.
        int shown = 0;
        for (const auto& segment : rope->segments)
            shown += segment->isVisible() ? 1 : 0;
        ropes.push_back({
            {"row", rope->row},
            {"z", rope->getLocalZOrder()},
            {"isEmpty", rope->isEmpty},
            {"visible", rope->lineNode->isVisible()},
            {"stakeVisible", rope->stakeSprite->isVisible()},
            {"segments", shown},
            {"knotX", rope->endKnot->getPositionX()},
            {"knotOpacity", rope->endKnot->getOpacity()},
        });
    }
    out["ropes"] = std::move(ropes);

    int busy = 0;
    json taps = json::array();
    for (const auto& tap : layer->tapEffects) {
        const std::string name = animationOf(tap.get());
        // A tap effect counts as in use as soon as it has a pack name, whether or not it is still
        // playing.
        if (!name.empty()) ++busy;
        taps.push_back({{"animation", name}, {"x", tap->getPositionX()}, {"y", tap->getPositionY()}});
    }
    out["tapEffects"] = std::move(taps);
    out["tapEffectsInUse"] = busy;

    out["shout"] = {{"visible", layer->shoutSprite->isVisible()},
                    {"picture", textureOf(layer->shoutSprite)},
                    {"x", layer->shoutSprite->getPositionX()},
                    {"y", layer->shoutSprite->getPositionY()}};
    out["partyAttackTimer"] = layer->partyAttackTimer;
    out["isRunning"] = layer->isRunning;
    // The intro effect may be absent, which is reported as false just like a hidden one.
    out["bossIntro"] = layer->bossEffect != nullptr && layer->bossEffect->isVisible();
    out["winEffect"] = effect(layer->winEffect);
    // The skills' scene effects now on the layer, by name (an effect on its way out is not listed).
    json skillEffects = json::object();
    for (const char* name : {MVSkillEffects::kCheerBackdrop, MVSkillEffects::kCheerGuest,
                             MVSkillEffects::kRainFog, MVSkillEffects::kBubble, MVSkillEffects::kAlterEgoBack,
                             MVSkillEffects::kAlterEgoFront, MVSkillEffects::kCritical}) {
        const engine::Node* node = layer->getChildByName(name);
        if (node == nullptr) continue;
        json entry = {
            {"visible", node->isVisible()}, {"y", node->getPositionY()}, {"opacity", node->getOpacity()}};
        // Plain sprites such as the backdrop, the guest and the fog get no "animation" key; only
        // the players do.
        if (const auto* player = dynamic_cast<const ss::Player*>(node))
            entry["animation"] = animationOf(player);
        skillEffects[name] = std::move(entry);
    }
    out["skillEffects"] = std::move(skillEffects);
    out["drops"] = MVHarvestDrops::describe(const_cast<MVGameSceneLayer*>(layer), layer->bonusChara);
    return out;
}

}  // namespace MVSceneDump
