// Taps on the harvest screen and the friends' attack clock.
#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/scene/MVEnemy.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVParty.h"
#include "Classes/scene/MVPlayer.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/ss/Player.h"
#include "Classes/ui/MVShowGold.h"
#include "Classes/ui/MVUIMenu.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/time/Random.h"

namespace {

constexpr float kShoutSeconds = 0.33f;
constexpr int kPartyNumberX = 200;
constexpr float kPartyNumberY = 700.f;  // above the banner strip
constexpr float kSquidRestSeconds = 0.3f;
constexpr int kShoutHideTag = 0x5407;
// Sixty frames of 1/60 s leave a float clock a few millionths above 0; without this slack the
// friends would pull every 61st frame instead of once a second.
constexpr float kClockSlack = 1e-5f;

// The shout bubble's place by the number of friends: wind-up ("00") and hit ("01").
struct ShoutPlace {
    engine::Vec2 windUp;
    engine::Vec2 hit;
};
// With no friends none of the tests match, so an empty party gets the same pair as five or more.
ShoutPlace shoutPlace(size_t actors) {
    if (actors == 1) return {{303.f, 888.f}, {320.f, 887.f}};
    if (actors == 2) return {{310.f, 876.f}, {364.f, 880.f}};
    if (actors == 3 || actors == 4) return {{331.f, 880.f}, {430.f, 890.f}};
    return {{379.f, 888.f}, {505.f, 878.f}};
}

// Tap effect animation names, made once: "tap_01/anime_1" … "tap_magical_03/anime_1".
const std::string& tapAnimation(bool magical, int number) {
    // number must be 1 to 3 and is not checked here; a magical tap with number 3 reads
    // names[1][2]. The strings are static, so the returned reference stays valid.
    static const std::string names[2][3] = {
        {"tap_01/anime_1", "tap_02/anime_1", "tap_03/anime_1"},
        {"tap_magical_01/anime_1", "tap_magical_02/anime_1", "tap_magical_03/anime_1"},
    };
    return names[magical ? 1 : 0][number - 1];
}

}  // namespace

// The tap strikes first, then draws its effect and pays the bubble coin. attack() gives up by
// itself when the game is settled or paused, but the effect, the coin and the closing of the menu
// still follow.
bool MVGameSceneLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    MVGameManager* manager = MVGameManager::getInstance();
    // A pause left behind by a tutorial that has closed must not freeze the game.
    if (manager->tutorialPause && MVTutorialManager::getInstance()->type < 0) manager->tutorialPause = false;
    attack();

    bool anySkill = false;
    for (const MVSkillData& skill : manager->skills)
        anySkill = anySkill || manager->isUseSkill(skill.index);
    const engine::Vec2 location = touch != nullptr ? touch->getLocation() : engine::Vec2();
    showTapEffect(location, anySkill);

    // While this skill is active a tap also pays one direct coin worth a tenth of the stage's
    // average: 250 gives 25. The request lives on the stack, so a listener must use it during the
    // dispatch and not keep the pointer.
    if (manager->isUseSkill(MVSkill::kBubble)) {
        ShowGold coin;
        coin.amount = MVGameManager::getEnemyAverageEen(static_cast<int>(manager->stageNum())) / 10.0;
        coin.position = location;
        coin.single = true;
        coin.direct = true;
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowGold, &coin);
    }
    if (menu != nullptr) menu->closeMenu();
    return true;
}

void MVGameSceneLayer::showTapEffect(const engine::Vec2& location, bool magical) {
    // The players form a pool: an empty animation name marks a free one, and the first free one is
    // taken. When all are busy the loop runs out and this tap gets no effect.
    for (auto& effect : tapEffects) {
        if (!effect->getCurrentAnimationName().empty()) continue;
        const int number = static_cast<int>(engine::Random::next() % 3u) + 1;
        effect->setData(magical ? "tap_magical" : "tap");
        // Releasing the animation at its end returns the player to the pool, because the search
        // above looks for an empty name.
        effect->setEndOfPlayCallback([](ss::Player* done) {
            done->stop();
            done->releaseAnimation();
        });
        effect->play(tapAnimation(magical, number), 1);
        effect->setPosition(location);
        return;
    }
}

void MVGameSceneLayer::attack() {
    MVGameManager* manager = MVGameManager::getInstance();
    if (manager->isSettled || manager->isNowPause()) return;
    player->attack();
    player->changeCharaAnimation(eCHARA_ANIMATION_TYPE_ATTACK);
    enemy->attack();
    MVSounds::playSE(MVSound::kAttack);
}

// partyAttackTimer counts down from 1 to the next pull. Cheer multiplies the time taken off, so a
// power of 2 cuts the wait to half a second. The overshoot is not carried over: a pull restarts
// the timer at exactly 1, and a very long frame still makes a single pull.
void MVGameSceneLayer::updatePartyAttack(float dt) {
    MVGameManager* manager = MVGameManager::getInstance();
    partyAttackTimer -= manager->isUseSkill(MVSkill::kCheer)
                            ? dt * static_cast<float>(MVGameManager::getSkillPower(MVSkill::kCheer))
                            : dt;
    const ShoutPlace place = shoutPlace(partyList.size());
    if (partyAttackTimer <= kClockSlack) {
        partyAttackTimer = 1.0f;
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kHarvestFriendsPulled);
        for (MVParty* actor : partyList)
            actor->changeCharaAnimation(eCHARA_ANIMATION_TYPE_ATTACK);
        if (squid != nullptr) {
            MVPartySquid* pulling = squid;
            // A return to the wait animation still pending from the last pull would cut this one
            // short, so it is dropped before the new one is queued.
            squid->stopAllActions();
            squid->runAction(engine::Sequence::create(
                engine::DelayTime::create(kSquidRestSeconds), engine::CallFunc::create([pulling] {
                    pulling->changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT);
                })));
        }
        if (MVParticleManager* particles = MVParticleManager::getInstance()) {
            particles->makeDamageNumber({damageNumberValue(manager->partyAtkTotal), kPartyNumberX,
                                         static_cast<int>(Glimmora::ad_height + kPartyNumberY), false, true});
        }
        manager->attack(manager->partyAtkTotal);
        shoutSprite->stopAllActions();
        shoutSprite->setPosition(place.hit);
        shoutSprite->setTexture("effect/shout/01.png");
        auto* hide =
            engine::Sequence::create(engine::DelayTime::create(kShoutSeconds), engine::Hide::create());
        hide->setTag(kShoutHideTag);
        shoutSprite->runAction(hide);
    } else if (partyAttackTimer <= kShoutSeconds &&
               (shoutSprite->getTag() != 0 || !shoutSprite->isVisible())) {
        // The wind-up picture once per pull, not every frame.
        shoutSprite->stopAllActions();
        // With a strong Cheer the wind-up can come before the hide queued by the last hit has run:
        // at power 3 it is due after about 0.22 s, the hide after 0.33 s. Dropping the old actions
        // just before keeps that hide from blanking the new picture.
        shoutSprite->setVisible(true);
        shoutSprite->setPosition(place.windUp);
        shoutSprite->setTexture("effect/shout/00.png");
        // Tag 0 says that the wind-up of this pull is already up; the last line of the function
        // sets it back to 1 once the timer is above the shout time again.
        shoutSprite->setTag(0);
        return;
    }
    if (partyAttackTimer > kShoutSeconds) shoutSprite->setTag(1);
}
