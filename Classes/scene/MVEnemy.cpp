/*
 * Shows the vegetable of the current stage and runs its harvest. load takes the kind, id and scale
 * from the manager's stage, and update polls the hit points; at zero it pays, passes the stage
 * outside training mode and starts the departure, which for a boss begins with a knock-out
 * animation. flyAway ends in endAnimation, which raises the next-vegetable event at once or after
 * the popup for a new kind. pop then advances the manager and loads again. The manager's isSettled
 * flag keeps one harvest from being paid twice.
 */
#include "Classes/scene/MVEnemy.h"

#include <cstdio>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "Classes/ui/MVPopupNewEnemy.h"
#include "Classes/ui/MVShowGold.h"
#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/time/Random.h"

namespace {

constexpr float kEnemyX = 100.f;
constexpr float kEnemyY = 530.f;  // above the banner strip
constexpr float kFlightSeconds = 0.7f;

}  // namespace

MVEnemy* MVEnemy::create() {
    auto* enemy = new MVEnemy();
    if (enemy->init()) {
        enemy->autorelease();
        return enemy;
    }
    delete enemy;
    return nullptr;
}

bool MVEnemy::init() {
    if (!Node::init()) return false;
    setName("enemy");
    holeSprite = engine::Sprite::create("bg/hole.png");
    if (holeSprite == nullptr) holeSprite = engine::Sprite::create();
    holeSprite->setName("hole");
    // Stays invisible until a harvest in update raises the opacity.
    holeSprite->setOpacity(0);
    addChild(holeSprite, 0);
    animation = ss::Player::create();
    animation->setName("vegetable");
    addChild(animation, 1);
    load();
    return true;
}

std::string MVEnemy::dataName(const char* suffix) const {
    char name[32];
    // Pads the id to two digits: id 7 with the suffix "_ko" gives "enemy_07_ko".
    std::snprintf(name, sizeof name, "enemy_%02d%s", enemyId, suffix);
    return name;
}

void MVEnemy::load() {
    MVGameManager* manager = MVGameManager::getInstance();
    isBoss = manager->isBossStage;
    const size_t fields = mapTemplates.size();
    if (static_cast<size_t>(manager->mapNum()) >= fields) {
        char message[96];
        std::snprintf(message, sizeof message, "MVEnemy: stage %u lies past the last field; fields repeat",
                      manager->stageNum());
        engine::logOnce("MVEnemy.wrap", message);
    }
    // The remainder wraps the map number: with 10 fields, number 12 shows field 2.
    const MVMapData& field = mapTemplates[static_cast<size_t>(manager->mapNum()) % fields];
    if (isBoss) {
        // The last stage of a field has the big boss: with a volume of 10 that is index 9. Bosses
        // at other indexes use the field's ordinary boss at full scale.
        const bool fieldBoss = manager->stageIndex() == manager->getStageVolume() - 1;
        enemyId = fieldBoss ? field.bigBoss : field.boss;
        enemyScale = fieldBoss ? 0.75f : 1.0f;
    } else {
        enemyScale = 0.5f;
        // An empty list falls back to id 0, which also avoids a remainder by zero.
        enemyId = field.enemies.empty() ? 0 : field.enemies[engine::Random::next() % field.enemies.size()];
    }

    char path[48];
    auto& registry = ss::DataRegistry::getInstance();
    std::snprintf(path, sizeof path, "enemy/%02d/enemy_%02d.ssbp", enemyId, enemyId);
    registry.addData(path);
    // The knock-out data is registered along with the boss, so update can switch to it at the
    // moment of harvest.
    if (isBoss) {
        std::snprintf(path, sizeof path, "enemy/%02d/enemy_%02d_ko.ssbp", enemyId, enemyId);
        registry.addData(path);
    }
    animation->setData(dataName(""));
    animation->play("wait/anime_1", 0);
    animation->setLoop(0);
    animation->setScale(enemyScale);
    animation->setPosition(kEnemyX, Glimmora::ad_height + kEnemyY);
    // Set on every load because a boss harvest replaces this callback with endBossAnimation.
    animation->setEndOfPlayCallback([this](ss::Player* player) { endPlayer(player); });
}

void MVEnemy::attack() {
    // Plays the flinch once; endPlayer then goes back to the waiting animation.
    animation->play("damage/anime_1", 1);
}

void MVEnemy::endPlayer(ss::Player* player) {
    if (player->getCurrentPackName() == "damage" && player->getCurrentAnimationName() == "anime_1") {
        player->play("wait/anime_1", 0);
        player->setLoop(0);
    }
}

void MVEnemy::update() {
    MVGameManager* manager = MVGameManager::getInstance();
    if (manager->isSettled || manager->isNowPause()) return;
    if (manager->enemyHp > 0.0) {
        // The stage data changed under the vegetable (a boss retried or given up).
        if (isBoss != manager->isBossStage) load();
        return;
    }

    auto& events = engine::EventDispatcher::getInstance();
    events.dispatchCustomEvent(MVEvent::kTutorialMobNext);
    // Set before the payout, so the following frames return at the top of update and the harvest
    // is not repeated.
    manager->isSettled = true;
    // A vegetable harvested for the first time is celebrated once it has flown away: the popup's
    // pictures are decoded and uploaded meanwhile, not in the frame that opens it.
    popupPictures.clear();
    if (manager->isEnemyNew(enemyId)) preparePopupPictures();

    ShowGold payout;
    // Computed before passStage, so the payout belongs to the harvested stage. The payload is a
    // local variable, and listeners must not keep its address.
    payout.amount = MVGameManager::getEnemyEen(static_cast<int>(manager->stageNum()), isBoss);
    events.dispatchCustomEvent(MVEvent::kShowGold, &payout);
    if (isBoss) events.dispatchCustomEvent(MVEvent::kWinBossBattle);

    if (!manager->isTrainingMode) manager->passStage();

    if (isBoss) {
        animation->stop();
        animation->releaseAnimation();
        animation->releaseData();
        animation->setData(dataName("_ko"));
        // Takes the place of endPlayer before the knock-out starts, so the end of that animation
        // launches the flight.
        animation->setEndOfPlayCallback([this](ss::Player* player) { endBossAnimation(player); });
        animation->play("ko/anime_1", 1);
        MVSounds::playSE(MVSound::kPull);
    } else {
        animation->setVisible(false);
        animation->play("wait/anime_1", 0);
        animation->setLoop(0);
        flyAway(100.f);
        MVSounds::playSE(MVSound::kPull);
        MVSounds::playSE(MVSound::kChange);
    }

    // Ends a fade still running from the previous harvest, which would otherwise go on changing
    // the opacity set below.
    holeSprite->stopAllActions();
    holeSprite->setScale(enemyScale * 0.5f);
    holeSprite->setPosition(kEnemyX, Glimmora::ad_height + 600.f);
    holeSprite->setOpacity(255);
    holeSprite->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.2f), engine::FadeOut::create(kFlightSeconds)));
}

void MVEnemy::flyAway(float rise) {
    char path[48];
    std::snprintf(path, sizeof path, "enemy/%02d/enemy_%02d_ko_.png", enemyId, enemyId);
    engine::Sprite* flying = engine::Sprite::create(path);
    if (flying == nullptr) flying = engine::Sprite::create();
    flying->setName("flying");
    // The picture starts where the animation stands, raised by 100 for an ordinary vegetable and
    // 200 for a boss.
    flying->setPosition(animation->getPosition() + engine::Vec2(0.f, rise));
    flying->setScale(enemyScale);
    addChild(flying, 2);
    // Move and spin run together for 0.7 s, the spin covering 504 degrees or 1.4 turns. Only then
    // does endAnimation run, and the sprite removes itself last.
    flying->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(kFlightSeconds, engine::Vec2(200.f, 1120.f)),
                              engine::RotateBy::create(kFlightSeconds, 504.f)),
        engine::CallFunc::create([this] { endAnimation(); }), engine::RemoveSelf::create()));
}

void MVEnemy::endBossAnimation(ss::Player*) {
    animation->setVisible(false);
    flyAway(200.f);
    MVSounds::playSE(MVSound::kChange);
}

void MVEnemy::endAnimation() {
    MVGameManager* manager = MVGameManager::getInstance();
    if (!manager->isEnemyNew(enemyId)) {
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kMonsterNext);
        return;
    }
    MVPopupData request;
    request.type = MVPopupType::kNewEnemy;
    request.value = enemyId;
    // Captures nothing of this node, so it does not depend on the node's lifetime. While the acorn
    // step is unread, the next vegetable waits for that step's callback instead of coming straight
    // after the popup.
    request.closeCallback = [](int type) {
        auto* tutorial = MVTutorialManager::getInstance();
        if (tutorial->isRead(MVTutorialStep::kAcorns)) {
            if (type == MVPopupType::kNewEnemy)
                engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kMonsterNext);
            return;
        }
        tutorial->open(MVTutorialStep::kAcorns, [](int) {
            engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kMonsterNext);
        });
    };
    MVGameEvents::showPopup(request);
    // Recorded only after update and the test above have both asked whether the vegetable is new.
    manager->openEnemy(enemyId);
    popupPictures.clear();  // the popup holds what it shows
}

void MVEnemy::preparePopupPictures() {
    for (const std::string& path : MVPopupNewEnemy::pictures(enemyId)) {
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(path);
        if (texture == nullptr) continue;  // logged; the popup shows what it can
        engine::RefPtr<engine::Texture2D> keep(texture);
        popupPictures.push_back(keep);
        // The callback holds its own reference, so the texture stays alive even if popupPictures
        // is cleared before the callback runs.
        engine::TextureCache::getInstance().prefetch(texture, [keep] {
            if (engine::Renderer* renderer = engine::Director::getInstance().getRenderer())
                renderer->preload(keep.get());
        });
    }
}

void MVEnemy::pop() {
    MVGameManager* manager = MVGameManager::getInstance();
    // Must come before startChange, because load reads the new stage from the manager.
    manager->next();
    startChange();
    // load has just refreshed isBoss, so this tests the new vegetable. For an ordinary one
    // isSettled is cleared and update looks for a harvest again; for a boss this method leaves the
    // flag alone.
    if (isBoss) {
        auto* tutorial = MVTutorialManager::getInstance();
        if (!tutorial->isRead(MVTutorialStep::kBossTimer))
            tutorial->open(MVTutorialStep::kBossTimer, nullptr);
        MVSounds::reloadBGM();
    } else {
        manager->isSettled = false;
    }
}

void MVEnemy::startChange() {
    load();
    // Undoes the hiding done when the previous vegetable flew off.
    animation->setVisible(true);
}
