/*
 * Builds the player's pair with its rope, stake and two effects, animates them, and works out the
 * damage of a pull. initCharaSprite makes the children once, and the other methods use those
 * pointers without making them again. The style number visualLv is the shared state: it picks the
 * picture files, the attack speed, the depth order and the rope's resting picture, so it has to be
 * refreshed before an animation is chosen. changeCharaAnimation handles looks only, while attack
 * handles damage only, reading its figures from MVGameManager and sending results to the manager,
 * the particles and the shake event.
 */
#include "Classes/scene/MVPlayer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/time/Random.h"

namespace {

constexpr float kPairX = 294.f;
constexpr float kPairY = 610.f;  // above the banner strip
// Both the rope's starting x and the place where moveRope brings it back to rest.
constexpr float kRopeX = 194.f;
constexpr int kCriticalFactor = 5;
constexpr double kDebugDamageShare = 0.25;
constexpr int kDamageNumberX = 100;
constexpr float kDamageNumberY = 750.f;  // above the banner strip
constexpr const char* kRopeDown = "chara/rope/pairo_down.png";
constexpr const char* kRopePulled = "chara/rope/pairo00.png";
constexpr int kRopeResetTag = 0x5e1;

// For "attack", style 3 and frame 1 this gives "chara/attack/00_3_01.png". The buffer holds 63
// characters and a terminator; snprintf cuts off a longer path, so keep folder names short.
std::string framePath(const char* folder, int visualLv, int frame) {
    char path[64];
    std::snprintf(path, sizeof path, "chara/%s/00_%d_%02d.png", folder, visualLv, frame);
    return path;
}

}  // namespace

int damageNumberValue(double amount) {
    // Written as a negated comparison because a comparison with NaN is false: NaN, zero and
    // negative amounts all leave here.
    if (!(amount > 0.0)) return 0;
    // The cap comes before the cast, since converting a double beyond the int range is undefined.
    // 12.9 becomes 12, and 3000000000 becomes 2147483647.
    if (amount >= 2147483647.0) return 2147483647;
    return static_cast<int>(amount);
}

MVPlayer* MVPlayer::create() {
    auto* player = new MVPlayer();
    if (player->init()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

bool MVPlayer::init() {
    if (!Node::init()) return false;
    setName("player");
    // The style is read before the sprites are made, because the pair's first picture depends on
    // it. The animation call then needs both the pair's sprite and the rope node to exist.
    visualLv = MVGameManager::getInstance()->getPlayerVisualLv();
    initCharaSprite();
    changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT);
    auto& events = engine::EventDispatcher::getInstance();
    // The style-change popup shows its own pair meanwhile.
    morphingStart_ = events.addCustomEventListener(MVEvent::kMorphingStart,
                                                   [this](engine::EventCustom*) { setVisible(false); });
    morphingEnd_ = events.addCustomEventListener(MVEvent::kMorphingEnd,
                                                 [this](engine::EventCustom*) { setVisible(true); });
    return true;
}

// The listeners hold a raw pointer to this node, so they must go with it; otherwise a later
// morphing event would call into a destroyed object.
MVPlayer::~MVPlayer() {
    auto& events = engine::EventDispatcher::getInstance();
    events.removeEventListener(morphingStart_);
    events.removeEventListener(morphingEnd_);
}

void MVPlayer::initCharaSprite() {
    const float ad = Glimmora::ad_height;
    charaSprite = engine::Sprite::create(framePath("wait", visualLv, 0));
    // A missing picture gives an empty sprite instead of a null pointer, so later code can use the
    // member without a check. The rope, wedge and stake below follow the same rule.
    if (charaSprite == nullptr) charaSprite = engine::Sprite::create();
    charaSprite->setName("pair");
    charaSprite->setPosition(kPairX, ad + kPairY);
    addChild(charaSprite, 1);

    auto& registry = ss::DataRegistry::getInstance();
    registry.addData("effect/skill/00/magical_00.ssbp");
    registry.addData("effect/lvup/levelup.ssbp");

    magicalEffect = ss::Player::create();
    magicalEffect->setName("magicalEffect");
    magicalEffect->setData("magical_00");
    magicalEffect->setPosition(kPairX, ad + kPairY - 110.f);
    magicalEffect->setVisible(false);
    addChild(magicalEffect, 3);

    levelUpEffect = ss::Player::create();
    levelUpEffect->setName("levelUpEffect");
    levelUpEffect->setData("levelup");
    levelUpEffect->setPosition(kPairX, ad + kPairY);
    levelUpEffect->setVisible(false);
    addChild(levelUpEffect, 4);

    ropeNode = engine::Node::create();
    ropeNode->setName("rope");
    ropeNode->setAnchorPoint(engine::Vec2(0.f, 0.f));
    ropeNode->setPosition(kRopeX, ad + kPairY);
    auto* wedge = engine::Sprite::create("chara/rope/kusabi.png");
    if (wedge == nullptr) wedge = engine::Sprite::create();
    wedge->setName("wedge");
    wedge->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    wedge->setPosition(0.f, 0.f);
    ropeNode->addChild(wedge);
    auto* rope = engine::Sprite::create(kRopeDown);
    if (rope == nullptr) rope = engine::Sprite::create();
    rope->setName("rope");
    rope->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    rope->setPosition(wedge->getContentSize().width, 0.f);
    ropeNode->addChild(rope);
    // The rope starts at the wedge's right edge, so the two widths add up to the whole length.
    // moveRope uses it to put the rope just beyond the left edge of the screen.
    ropeLength = wedge->getContentSize().width + rope->getContentSize().width;
    addChild(ropeNode, 2);

    stakeSprite = engine::Sprite::create("chara/rope/new/02.png");
    if (stakeSprite == nullptr) stakeSprite = engine::Sprite::create();
    stakeSprite->setName("stake");
    stakeSprite->setAnchorPoint(engine::Vec2(0.f, 0.f));
    stakeSprite->setPosition(103.f, ad + 542.f);
    addChild(stakeSprite, 0);
}

engine::Sprite* MVPlayer::ropeSprite() const {
    return ropeNode ? ropeNode->getChildByName<engine::Sprite*>("rope") : nullptr;
}

// Recognises the two usual paths by their text and keeps a texture for each, held by a RefPtr
// after its first use. Another path is still shown, but is set by file name without being kept.
void MVPlayer::setRopePicture(const char* path) {
    engine::Sprite* rope = ropeSprite();
    if (rope == nullptr) return;
    // The down and pulled ropes alternate on every tap: each is found by name once.
    engine::RefPtr<engine::Texture2D>* kept = std::strcmp(path, kRopePulled) == 0 ? &ropePulledPicture_
                                              : std::strcmp(path, kRopeDown) == 0 ? &ropeDownPicture_
                                                                                  : nullptr;
    if (kept == nullptr) {
        rope->setTexture(path);
        return;
    }
    if (!*kept) *kept = engine::TextureCache::getInstance().addImage(path);
    MVCharaAnimation::showPicture(rope, kept->get());
}

// Keeps one animation per type and rebuilds it when the style differs from the one it was made
// for; the initial −1 forces the first build. The slot goes by type, not folder, because types
// sharing "walk" have different delays. A new delay has no effect on a kept animation, so it may
// depend on type and style only.
engine::Animation* MVPlayer::charaAnimation(int type, const char* folder, float delay) {
    const auto at = static_cast<size_t>(type);
    if (charaAnimationStyles_[at] != visualLv) {
        charaAnimationStyles_[at] = visualLv;
        charaAnimations_[at] = MVCharaAnimation::twoFrameAnimation(framePath(folder, visualLv, 0),
                                                                   framePath(folder, visualLv, 1), delay);
    }
    return charaAnimations_[at].get();
}

void MVPlayer::applyZOrders() {
    // At style 3 the pair stands in front of the rope.
    const bool pairInFront = visualLv == 3;
    reorderChild(charaSprite, pairInFront ? 2 : 1);
    reorderChild(ropeNode, pairInFront ? 1 : 2);
}

void MVPlayer::changeCharaAnimation(int type) {
    // The type later indexes the animation arrays, so values outside the enum's range must stop
    // here.
    if (type < eCHARA_ANIMATION_TYPE_WAIT || type > eCHARA_ANIMATION_TYPE_CHEER) return;
    // Also drops the pending finishAnimation of an earlier attack. A second tap during a pull
    // therefore restarts the pull, and the first one cannot cut it short by returning to waiting.
    charaSprite->stopAllActions();
    applyZOrders();

    const char* folder = type == eCHARA_ANIMATION_TYPE_WAIT     ? "wait"
                         : type == eCHARA_ANIMATION_TYPE_ATTACK ? "attack"
                                                                : "walk";
    float delay = 0.3f;
    if (type == eCHARA_ANIMATION_TYPE_ATTACK) delay = visualLv == 4 ? 0.2f : 0.1f;
    if (type == eCHARA_ANIMATION_TYPE_CHEER) delay = 0.5f;
    engine::Animation* frames = charaAnimation(type, folder, delay);
    engine::Animate* animate = frames != nullptr ? engine::Animate::create(frames) : nullptr;

    // The other animations loop until replaced and leave the rope alone; an attack runs once and
    // then goes back to waiting.
    if (type != eCHARA_ANIMATION_TYPE_ATTACK) {
        if (animate != nullptr) charaSprite->runAction(engine::RepeatForever::create(animate));
        return;
    }
    if (animate != nullptr) {
        charaSprite->runAction(
            engine::Sequence::create(animate, engine::CallFunc::create([this] { finishAnimation(); })));
    }
    engine::Sprite* rope = ropeSprite();
    if (rope == nullptr) return;
    if (visualLv == 4) {
        setRopePicture(kRopeDown);
        return;
    }
    // Cancels the reset left by the previous tap, so that with quick taps the rope drops half a
    // second after the last one.
    rope->stopAllActions();
    setRopePicture(kRopePulled);
    // The style is read when the delay ends, not at the tap. If the pair reaches style 3 in
    // between, the rope keeps the pulled picture that updateVisualLv gave it.
    auto* reset = engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                               if (visualLv != 3) setRopePicture(kRopeDown);
                                           }));
    reset->setTag(kRopeResetTag);
    rope->runAction(reset);
}

void MVPlayer::update() {
    stakeSprite->setVisible(!MVGameManager::getInstance()->isSettled);
}

void MVPlayer::moveRope(float duration) {
    // The rope leaves to the right and comes back from the left, ending at x 194.
    const float x = ropeNode->getPositionX();
    const float y = ropeNode->getPositionY();
    // Splits the time by the distance to the right edge. From x 194 with a duration of 1 second,
    // the way out covers 446 units in about 0.70 s and the return gets about 0.30 s. The return
    // starts at −ropeLength and moves by ropeLength + 194, so it ends at 194 wherever the rope set
    // out.
    const float back = duration * x / 640.f;
    ropeNode->stopAllActions();
    ropeNode->runAction(
        engine::Sequence::create(engine::MoveBy::create(duration - back, engine::Vec2(640.f - x, 0.f)),
                                 engine::Place::create(engine::Vec2(-ropeLength, y)),
                                 engine::MoveBy::create(back, engine::Vec2(ropeLength + kRopeX, 0.f))));
}

void MVPlayer::startEffect(int skill) {
    if (skill != MVSkill::kAwakening) return;
    magicalEffect->setVisible(true);
    // The tag tells the phases apart: 0 while the "in" animation runs, 1 once "main" has started.
    // Without it, an end reported during the second phase would start "main" over again.
    magicalEffect->setTag(0);
    magicalEffect->setEndOfPlayCallback([](ss::Player* effect) {
        if (effect->getTag() != 0) return;
        effect->play("main/anime_1", 0);
        effect->setTag(1);
    });
    magicalEffect->play("in/anime_1", 0);
    magicalEffect->setLoop(1);
}

void MVPlayer::stopEffect(int skill) {
    if (skill != MVSkill::kAwakening) return;
    magicalEffect->stop();
    magicalEffect->setVisible(false);
}

void MVPlayer::lvup() {
    levelUpEffect->setVisible(true);
    levelUpEffect->setEndOfPlayCallback([](ss::Player* effect) { effect->setVisible(false); });
    levelUpEffect->play("main/anime_1", 0);
    levelUpEffect->setLoop(1);
    // A new level can bring a new style, so the pictures are refreshed with the effect.
    updateVisualLv();
}

void MVPlayer::updateVisualLv() {
    // Must come first: the animation and depth order chosen next both read visualLv.
    visualLv = MVGameManager::getInstance()->getPlayerVisualLv();
    changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT);
    if (visualLv == 3) setRopePicture(kRopePulled);
    if (visualLv == 4) setRopePicture(kRopeDown);
}

// Draws the critical, builds up the damage, applies it and then reports it. With an attack of 10,
// a critical and an awakening power of 3, the result is 10 × 5 × 3 = 150.
void MVPlayer::attack() {
    MVGameManager* manager = MVGameManager::getInstance();
    const int draw = static_cast<int>(engine::Random::next() % 100u);
    int chance = manager->criticalRate;
    if (manager->isUseSkill(MVSkill::kCritical))
        chance = static_cast<int>(chance + MVGameManager::getSkillPower(MVSkill::kCritical));
    // The draw runs from 0 to 99, so a chance of 5 succeeds for 0 to 4. At 0 or less no pull is
    // critical; at 100 or more every pull is.
    const bool critical = draw < chance;

    double damage = manager->playerAtk * (critical ? kCriticalFactor : 1);
    if (manager->isUseSkill(MVSkill::kAwakening)) damage *= MVGameManager::getSkillPower(MVSkill::kAwakening);
    // Taken before the debug replacement: in debug mode the number on screen is still the ordinary
    // damage, while the vegetable and lastDamage get a quarter of its maximum hit points.
    const double shown = damage;
    if (manager->isDebugMode) damage = manager->enemyMaxHp * kDebugDamageShare;
    manager->attack(damage);
    lastDamage = damage;
    lastCritical = critical;

    if (MVParticleManager* particles = MVParticleManager::getInstance()) {
        particles->makeDamageNumber({damageNumberValue(shown), kDamageNumberX,
                                     static_cast<int>(Glimmora::ad_height + kDamageNumberY), critical,
                                     false});
    }
    if (critical) engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShake);
}
