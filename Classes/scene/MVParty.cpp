/*
 * Shows a friend as a sprite that waits, pulls, walks or cheers, with a hidden level-up effect
 * that lvUp plays. create() gives only a bare node; initWithType must then succeed, as it fills
 * partyData and makes the sprite and the effect the other methods rely on. changeCharaAnimation is
 * the one switch between states, and a pull leads back to waiting by itself. MVPartySquid follows
 * the same steps with its own body sprite and pictures. Both choose their picture folder by
 * whether the cheer skill is in use.
 */
#include "Classes/scene/MVParty.h"

#include <cstdio>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace {

// The format must take a string and two integers in that order: "chara/attack/%s%02d_%02d.png"
// with "cheer/", 3 and 1 gives chara/attack/cheer/03_01.png. Paths beyond 63 characters are cut
// off.
std::string picture(const char* format, const char* prefix, int a, int b) {
    char path[64];
    std::snprintf(path, sizeof path, format, prefix, a, b);
    return path;
}

// Hands the reference from new to the autorelease pool, so the caller must add the node to a
// parent or retain it to keep it.
template <typename T>
T* createNode(T* node) {
    node->autorelease();
    return node;
}

}  // namespace

const char* MVParty::picturePrefix() {
    return MVGameManager::getInstance()->isUseSkill(MVSkill::kCheer) ? "cheer/" : "";
}

MVParty* MVParty::create() {
    auto* party = new MVParty();
    if (party->Node::init()) return createNode(party);
    delete party;
    return nullptr;
}

void MVParty::createLevelUpEffect(const engine::Vec2& position, float scale) {
    ss::DataRegistry::getInstance().addData("effect/lvup/levelup.ssbp");
    levelUpEffect = ss::Player::create();
    levelUpEffect->setName("levelUpEffect");
    levelUpEffect->setData("levelup");
    levelUpEffect->setPosition(position);
    levelUpEffect->setScale(scale);
    levelUpEffect->setLoop(1);
    // Stays hidden until lvUp shows it.
    levelUpEffect->setVisible(false);
    addChild(levelUpEffect, 1);
}

bool MVParty::initWithType(int id) {
    partyData = MVGameManager::getInstance()->getPartyData(id);
    // An id below 1 in the returned data means there is no such friend; leaving here means no
    // child has been made yet.
    if (partyData.id < 1) {
        engine::logWarn("MVParty: no friend %d", id);
        return false;
    }
    setName("party");
    setTag(partyData.id);
    // Stored positions do not count the ad strip: with an ad height of 100, a friend stored at y
    // 200 stands at y 300.
    const engine::Vec2 at(partyData.position.x, Glimmora::ad_height + partyData.position.y);
    charaSprite = engine::Sprite::create(picture("chara/attack/%s%02d_%02d.png", picturePrefix(), id, 0));
    // A missing picture leaves an empty sprite, so the name, position and actions below still have
    // a node to work on.
    if (charaSprite == nullptr) charaSprite = engine::Sprite::create();
    charaSprite->setName("chara");
    charaSprite->setPosition(at);
    addChild(charaSprite, 0);
    changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT);
    createLevelUpEffect(at, 1.f);
    return true;
}

void MVParty::updateParty(float) {}

// Keeps both pull pictures, so repeated pulls need no path building or cache lookup. The frame
// must be 0 or 1.
engine::Texture2D* MVParty::pullPicture(int frame) {
    const char* prefix = picturePrefix();
    // A different prefix means the cheer skill has started or ended, so both pictures are fetched
    // again from the other folder.
    if (prefix != pullPrefix_) {
        pullPrefix_ = prefix;
        for (int i = 0; i < 2; ++i)
            pullPictures_[i] = engine::TextureCache::getInstance().addImage(
                picture("chara/attack/%s%02d_%02d.png", prefix, partyData.id, i));
    }
    return pullPictures_[frame].get();
}

void MVParty::lvUp() {
    levelUpEffect->stop();
    levelUpEffect->setEndOfPlayCallback([](ss::Player* effect) { effect->setVisible(false); });
    levelUpEffect->play("main/anime_1", 0);
    // Must follow play, which was given the endless count 0: one pass lets the effect end, and the
    // end callback then hides it.
    levelUpEffect->setLoop(1);
    levelUpEffect->setVisible(true);
}

void MVParty::changeCharaAnimation(eCHARA_ANIMATION_TYPE type) {
    if (charaSprite == nullptr) return;
    // Also cancels a pending return to waiting, which would otherwise cut into the new animation.
    // It runs before the range check, so an unknown type stops the motion but keeps the picture
    // and animationType.
    charaSprite->stopAllActions();
    if (type < eCHARA_ANIMATION_TYPE_WAIT || type > eCHARA_ANIMATION_TYPE_CHEER) return;
    animationType = type;
    const bool cheer = MVGameManager::getInstance()->isUseSkill(MVSkill::kCheer);
    const char* prefix = picturePrefix();
    const int id = partyData.id;
    switch (type) {
        case eCHARA_ANIMATION_TYPE_WAIT:
            MVCharaAnimation::showPicture(charaSprite, pullPicture(0));
            break;
        case eCHARA_ANIMATION_TYPE_ATTACK:
            MVCharaAnimation::showPicture(charaSprite, pullPicture(1));
            // The pull picture is held for 0.575 s, or 0.1 s during the cheer skill, before
            // waiting resumes. The time is fixed when the pull starts.
            charaSprite->runAction(engine::Sequence::create(
                engine::DelayTime::create(cheer ? 0.1f : 0.575f),
                engine::CallFunc::create([this] { changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT); })));
            break;
        case eCHARA_ANIMATION_TYPE_WALK:
        case eCHARA_ANIMATION_TYPE_CHEER: {
            float delay = cheer ? 0.1f : 0.2f;
            // The cheer animation keeps this slower pace whether or not the skill is in use; only
            // walking speeds up, from 0.2 to 0.1.
            if (type == eCHARA_ANIMATION_TYPE_CHEER) delay = 0.5f;
            engine::Animate* walk =
                MVCharaAnimation::twoFrames(picture("chara/walk/%s%02d_%02d.png", prefix, id, 0),
                                            picture("chara/walk/%s%02d_%02d.png", prefix, id, 1), delay);
            if (walk != nullptr) charaSprite->runAction(engine::RepeatForever::create(walk));
            break;
        }
    }
}

// ---- MVPartySquid ----

MVPartySquid* MVPartySquid::create() {
    auto* squid = new MVPartySquid();
    if (squid->Node::init()) return createNode(squid);
    delete squid;
    return nullptr;
}

bool MVPartySquid::initWithType(int id) {
    partyData = MVGameManager::getInstance()->getPartyData(id);
    if (partyData.id != kSquidId) {
        engine::logWarn("MVPartySquid: friend %d is not the squid", id);
        return false;
    }
    setName("squid");
    setTag(partyData.id);
    engine::Sprite* body = engine::Sprite::create("chara/squid/body_00.png");
    if (body == nullptr) body = engine::Sprite::create();
    body->setName("squidBody");
    // Anchored at its top left corner, so the body hangs down from 50 points below the top of the
    // game area.
    body->setAnchorPoint(engine::Vec2(0.f, 1.f));
    body->setPosition(0.f, Glimmora::game_height - 50.f);
    // Must be set before changeCharaAnimation, which returns at once without a body. The body is
    // not made a child of this node here.
    bodySprite = body;
    changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT);
    createLevelUpEffect(engine::Vec2(320.f, body->getPositionY()), 1.5f);
    return true;
}

MVPartySquid::~MVPartySquid() {
    // The body lives on the layer; its running animation calls back into this actor.
    if (bodySprite) bodySprite->stopAllActions();
}

void MVPartySquid::updateParty(float) {}

void MVPartySquid::changeCharaAnimation(eCHARA_ANIMATION_TYPE type) {
    if (!bodySprite) return;
    bodySprite->stopAllActions();
    // Only the lower bound is checked: a type without a delay below, such as cheer, ends up
    // holding the first body picture.
    if (type < eCHARA_ANIMATION_TYPE_WAIT) return;
    animationType = type;
    const char* prefix = picturePrefix();
    const bool pulling = type == eCHARA_ANIMATION_TYPE_ATTACK;
    auto frame = [&](int n) {
        char path[64];
        std::snprintf(path, sizeof path,
                      pulling ? "chara/squid/%sattack_%02d.png" : "chara/squid/%sbody_%02d.png", prefix, n);
        return std::string(path);
    };
    const std::string first = frame(0);
    float delay = 0.f;
    // So long a delay makes the waiting body look still, although it runs the same repeating
    // animation as walking.
    if (type == eCHARA_ANIMATION_TYPE_WAIT) delay = 100.f;
    if (type == eCHARA_ANIMATION_TYPE_ATTACK) delay = 0.15f;
    if (type == eCHARA_ANIMATION_TYPE_WALK) delay = 0.2f;
    if (delay <= 0.f) {
        // A zero-length frame animation would never advance: show the first frame and hold it.
        bodySprite->setTexture(first);
        return;
    }
    engine::Animate* frames = MVCharaAnimation::twoFrames(first, frame(1), delay);
    if (frames == nullptr) return;
    if (pulling) {
        // The pull plays its two frames once and then goes back to waiting; the other animations
        // repeat until the next change.
        bodySprite->runAction(engine::Sequence::create(
            frames, engine::CallFunc::create([this] { changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT); })));
    } else {
        bodySprite->runAction(engine::RepeatForever::create(frames));
    }
}
