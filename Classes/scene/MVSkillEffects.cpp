/*
 * Builds and takes down the pictures, particles and players that go with each skill. Both entry
 * points switch on the skill index and hand over to a helper pair for that skill, or to the
 * layer's player for the awakening. The node's name on the layer is the main record of what is
 * active: a start looks for the name before building, and an end looks it up to find what to
 * remove. Effects that fade or slide out are renamed first, so they no longer count as active. The
 * rain also deals a hit through the game manager, so starting it is more than a visual change.
 */
#include "Classes/scene/MVSkillEffects.h"

#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/scene/MVCharaAnimation.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVParty.h"
#include "Classes/scene/MVPlayer.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr int kBackdropZ = -8;  // rain fog and cheer backdrop, behind the vegetable
constexpr int kFrontZ = 48;     // cheer guest and bubbles, over the vegetable
const engine::Color3B kCheerPurple(59, 13, 95);
constexpr uint8_t kCheerBackdropOpacity = 130;
// The share of the vegetable's maximum hit points that one rain takes: with a maximum of 1000 the
// hit is about 300.
constexpr float kRainHitShare = 0.3f;

// An effect on its way out keeps animating under this name, so a new start builds fresh nodes and
// a later end finds nothing to take down twice.
const char* const kLeaving = "skill_effect_leaving";

// Describes one animated effect: the child name it gets on the layer, the file to register, the
// data name inside it, and the animations to play.
struct EffectPlayer {
    const char* name;
    const char* file;
    const char* data;
    const char* entry;  // played once, then `main` forever; nullptr: `main` at once
    const char* main;
};
const EffectPlayer kBubblePlayer{MVSkillEffects::kBubble, "effect/skill/03/magical_03.ssbp", "magical_03",
                                 nullptr, "main/anime_1"};
const EffectPlayer kAlterEgoBackPlayer{MVSkillEffects::kAlterEgoBack, "effect/skill/04/magical_04.ssbp",
                                       "magical_04", "in_back/anime_1", "main_back/anime_1"};
const EffectPlayer kAlterEgoFrontPlayer{MVSkillEffects::kAlterEgoFront, "effect/skill/04/magical_04.ssbp",
                                        "magical_04", "in_front/anime_1", "main_front/anime_1"};
const EffectPlayer kCriticalPlayer{MVSkillEffects::kCritical, "effect/skill/05/magical_05.ssbp", "magical_05",
                                   "in/anime_1", "main/anime_1"};

// Returns nullptr both when the effect is already on the layer and when no player could be made,
// so callers must check before touching the result. An effect that is already there is left as it
// is: neither its position nor its animation restarts.
ss::Player* addEffectPlayer(MVGameSceneLayer* layer, const EffectPlayer& kind, const engine::Vec2& at,
                            int z) {
    if (layer->getChildByName(kind.name) != nullptr) return nullptr;  // never two of one effect
    ss::DataRegistry::getInstance().addData(kind.file);
    ss::Player* player = ss::Player::create();
    if (player == nullptr) return nullptr;
    player->setName(kind.name);
    player->setData(kind.data);
    // The pack is the part before the slash: "in_back/anime_1" gives "in_back". That is what the
    // callback compares, so it reacts to the end of the entry and ignores the end of the main
    // animation.
    if (kind.entry != nullptr) {
        // The walk replays the entry (MVGameSceneLayer::endRun); this callback follows it each time.
        const std::string entryPack = std::string(kind.entry).substr(0, std::string(kind.entry).find('/'));
        const std::string main = kind.main;
        // The strings are captured by value because the callback runs long after this function has
        // returned.
        player->setEndOfPlayCallback([entryPack, main](ss::Player* p) {
            if (p->getCurrentPackName() == entryPack) p->play(main, 0);
        });
        player->play(kind.entry, 0);
        // An animation played with 0 repeats forever, so the loop count is cut to one after play;
        // the entry then ends and the callback can move on to main.
        player->setLoop(1);
    } else {
        player->play(kind.main, 0);
    }
    player->setPosition(at);
    layer->addChild(player, z);
    return player;
}

// Does nothing when no player has that name, so an end without a start is harmless.
void removeEffectPlayer(MVGameSceneLayer* layer, const char* name) {
    auto* player = layer->getChildByName<ss::Player*>(name);
    if (player == nullptr) return;
    player->stop();
    player->releaseAnimation();
    player->releaseData();
    // Comes last because the layer may hold the last reference, and the player must not be used
    // after that.
    player->removeFromParent();
}

// The cheer and its end switch every friend's pictures between the "cheer/" folder and the normal one.
void refreshFriends(MVGameSceneLayer* layer) {
    for (MVParty* actor : layer->partyList)
        actor->changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT);
}

// The backdrop and the guest are checked separately, so a repeated start builds only what is
// absent.
void startCheer(MVGameSceneLayer* layer) {
    const float height = Glimmora::game_height;
    if (layer->getChildByName(MVSkillEffects::kCheerBackdrop) == nullptr) {
        engine::Sprite* backdrop = engine::Sprite::create();
        backdrop->setTextureRect(engine::Rect(0.f, 0.f, 640.f, height));
        backdrop->setColor(kCheerPurple);
        // Starts fully transparent; the fade below brings it to 130 of 255, about half, in a tenth
        // of a second.
        backdrop->setOpacity(0);
        backdrop->setAnchorPoint(engine::Vec2(0.f, 0.f));
        backdrop->setPosition(0.f, 0.f);
        backdrop->setName(MVSkillEffects::kCheerBackdrop);
        layer->addChild(backdrop, kBackdropZ);
        backdrop->runAction(engine::FadeTo::create(0.1f, kCheerBackdropOpacity));
    }
    auto startCrowd = [] { MVParticleManager::getInstance()->makeParticle(eMVParticleTypeCheer); };
    // A guest already on the layer has its own crowd step, so returning here also avoids a second
    // crowd.
    if (layer->getChildByName(MVSkillEffects::kCheerGuest) != nullptr) return;
    engine::Sprite* guest = engine::Sprite::create("effect/skill/02/magical_02_guest.png");
    // Without the guest's picture there is no rise to wait for, so the crowd starts at once.
    if (guest == nullptr) {
        startCrowd();
        return;
    }
    // The guest rises from below the screen's edge, then hands over to the cheering crowd.
    guest->setAnchorPoint(engine::Vec2(0.f, 0.f));
    // With the anchor at the bottom left, a picture 300 high starts at y -300, its top edge just
    // touching the bottom of the screen.
    guest->setPosition(0.f, -guest->getContentSize().height);
    guest->setName(MVSkillEffects::kCheerGuest);
    layer->addChild(guest, kFrontZ);
    // The guest ends hidden but stays on the layer under its name. That blocks a second guest
    // during the same cheer and lets endCheer find it for the way out.
    guest->runAction(engine::Sequence::create(engine::MoveTo::create(0.1f, engine::Vec2(0.f, 0.f)),
                                              engine::CallFunc::create(startCrowd), engine::Hide::create(),
                                              nullptr));
}

void endCheer(MVGameSceneLayer* layer) {
    MVParticleManager::getInstance()->removeParticle(eMVParticleTypeCheer);
    if (engine::Node* backdrop = layer->getChildByName(MVSkillEffects::kCheerBackdrop)) {
        // A fade-in still running would work against the fade-out on the same opacity.
        backdrop->stopAllActions();
        backdrop->setName(kLeaving);
        backdrop->runAction(
            engine::Sequence::create(engine::FadeTo::create(0.1f, 0), engine::RemoveSelf::create(), nullptr));
    }
    if (engine::Node* guest = layer->getChildByName(MVSkillEffects::kCheerGuest)) {
        // Stopping its rise also cancels a crowd that has not started yet.
        guest->stopAllActions();
        guest->setName(kLeaving);
        // The rise ended by hiding the guest, so it must be shown again for its slide down to be
        // seen.
        guest->setVisible(true);
        guest->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.2f, engine::Vec2(0.f, -guest->getContentSize().height)),
            engine::RemoveSelf::create(), nullptr));
    }
}

// The fog is built once and reused while it is held, but the particles and the hit are asked for
// on every call.
void startRain(MVGameSceneLayer* layer) {
    MVParticleManager::getInstance()->makeParticle(eMVParticleTypeRain);
    const float height = Glimmora::game_height;
    if (layer->fogSprite == nullptr) {
        engine::Sprite* fog = engine::Sprite::create("effect/skill/01/fog.png");
        if (fog != nullptr) {
            fog->setAnchorPoint(engine::Vec2(0.f, 0.f));
            // Waits just above the top edge. On a screen 1136 high, a fog 400 high starts at y
            // 1136 and comes down to 736, where its top meets the screen's top.
            fog->setPosition(0.f, height);
            fog->setName(MVSkillEffects::kRainFog);
            layer->addChild(fog, kBackdropZ);
            layer->fogSprite = fog;
        }
    }
    if (engine::Sprite* fog = layer->fogSprite) {
        fog->stopAllActions();
        fog->runAction(
            engine::MoveTo::create(0.2f, engine::Vec2(0.f, height - fog->getContentSize().height)));
    }
    MVGameManager* manager = MVGameManager::getInstance();
    // Measured against the maximum and not the hit points left, so the hit is equally large on a
    // fresh and a nearly pulled vegetable.
    manager->attack(static_cast<double>(kRainHitShare) * manager->enemyMaxHp);
}

void endRain(MVGameSceneLayer* layer) {
    MVParticleManager::getInstance()->removeParticle(eMVParticleTypeRain);
    engine::Sprite* fog = layer->fogSprite;
    if (fog == nullptr) return;
    // Forgotten at once: a rain started while this fog drifts away gets a fog of its own.
    layer->fogSprite = nullptr;
    fog->stopAllActions();
    // Renamed so that a lookup by kRainFog finds the new fog and not this one.
    fog->setName(kLeaving);
    fog->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.2f, engine::Vec2(0.f, Glimmora::game_height)),
                                 engine::RemoveSelf::create(), nullptr));
}

// Two players at the same point make up one effect, one drawn behind the pair and one in front:
// with the pair at z 10 they go to 9 and 11.
void startAlterEgos(MVGameSceneLayer* layer) {
    const engine::Vec2 at(344.f, Glimmora::ad_height + 510.f);
    const int pairZ = layer->player->getLocalZOrder();
    for (const EffectPlayer* kind : {&kAlterEgoBackPlayer, &kAlterEgoFrontPlayer}) {
        ss::Player* clone =
            addEffectPlayer(layer, *kind, at, kind == &kAlterEgoBackPlayer ? pairZ - 1 : pairZ + 1);
        // Started during a walk: they step in when it ends, as after every walk.
        if (clone != nullptr && layer->isRunning) clone->setVisible(false);
    }
}

}  // namespace

namespace MVSkillEffects {

void start(MVGameSceneLayer* layer, int skill) {
    if (layer == nullptr) return;
    switch (skill) {
        case MVSkill::kAwakening:
            layer->player->startEffect(MVSkill::kAwakening);
            break;
        case MVSkill::kCheer:
            startCheer(layer);
            refreshFriends(layer);
            break;
        case MVSkill::kRain:
            startRain(layer);
            break;
        case MVSkill::kBubble:
            addEffectPlayer(layer, kBubblePlayer, engine::Vec2(320.f, Glimmora::game_height / 2.f), kFrontZ);
            break;
        case MVSkill::kAlterEgo:
            startAlterEgos(layer);
            break;
        case MVSkill::kCritical:
            // One z below the pair, so the aura shows behind it.
            addEffectPlayer(layer, kCriticalPlayer, engine::Vec2(294.f, Glimmora::ad_height + 510.f),
                            layer->player->getLocalZOrder() - 1);
            break;
        default:
            engine::logWarn("MVSkillEffects: no effect for skill %d", skill);
    }
}

void end(MVGameSceneLayer* layer, int skill) {
    if (layer == nullptr) return;
    switch (skill) {
        case MVSkill::kAwakening:
            // The awakening belongs to the pair, which shows and stops it itself; no child of the
            // layer is looked up here.
            layer->player->stopEffect(MVSkill::kAwakening);
            break;
        case MVSkill::kCheer:
            endCheer(layer);
            refreshFriends(layer);
            break;
        case MVSkill::kRain:
            endRain(layer);
            break;
        case MVSkill::kBubble:
            removeEffectPlayer(layer, kBubble);
            break;
        case MVSkill::kAlterEgo:
            // The two halves are removed independently, so one that is absent does not keep the
            // other on the layer.
            removeEffectPlayer(layer, kAlterEgoBack);
            removeEffectPlayer(layer, kAlterEgoFront);
            break;
        case MVSkill::kCritical:
            removeEffectPlayer(layer, kCritical);
            break;
        default:
            engine::logWarn("MVSkillEffects: no effect to end for skill %d", skill);
    }
}

}  // namespace MVSkillEffects
