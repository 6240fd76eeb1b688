/*
 * Runs the cat's visit as a cycle of four states: hidden, flying in, hovering, leaving. appear()
 * starts the stay clock and the flight in, whose last action calls onArrive(). A tap, or
 * updateCheck() running the clock out, leads to disAppear(), whose flight ends in removeNode(). A
 * tap also draws a treasure first and dispatches it with the sprite's position; the draw depends
 * on the saved drop count, the learned skills and whether the tutorial is showing.
 */
#include "Classes/scene/MVBonusChara.h"

#include <climits>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/Sprite.h"
#include "engine/store/Store.h"
#include "engine/time/Random.h"

namespace {

constexpr const char* kDropCountKey = MVSaveKey::kBonusCharaCount;
// "Forever" for the hover: a hundred rounds outlast any stay.
constexpr unsigned kHoverRounds = 100;

// Asked afresh at each use, so the flight's target, the hover and the draw each follow the
// tutorial as it stands at that moment.
bool tutorialShown() {
    return MVTutorialManager::getInstance()->isReading(MVTutorialStep::kMagicCat);
}

engine::ActionInterval* easeInOut(engine::ActionInterval* action) {
    return engine::EaseInOut::create(action, 2.f);
}

// Up and down, and side to side, together.
engine::Action* bob() {
    // One round takes 0.6 s and ends where it began, so a hundred give 60 s of bobbing against a
    // stay of 20.
    return engine::Repeat::create(
        engine::Sequence::create(easeInOut(engine::MoveBy::create(0.3f, engine::Vec2(0, 20))),
                                 easeInOut(engine::MoveBy::create(0.3f, engine::Vec2(0, -20)))),
        kHoverRounds);
}

engine::Action* sway() {
    return engine::Repeat::create(
        engine::Sequence::create(easeInOut(engine::MoveBy::create(1.4f, engine::Vec2(200, 0))),
                                 easeInOut(engine::MoveBy::create(1.4f, engine::Vec2(-200, 0)))),
        kHoverRounds);
}

}  // namespace

MVBonusChara* MVBonusChara::create() {
    auto* cat = new MVBonusChara();
    if (cat->init()) {
        cat->autorelease();
        return cat;
    }
    // Not yet autoreleased at this point, so a failed object has to be deleted by hand.
    delete cat;
    return nullptr;
}

bool MVBonusChara::init() {
    if (!engine::Node::init()) return false;
    charaSprite = engine::Sprite::create("chara/witch.png");
    // An empty sprite stands in for a missing picture, because the other methods use charaSprite
    // without a null check.
    if (charaSprite == nullptr) charaSprite = engine::Sprite::create();
    addChild(charaSprite);
    listener_ = engine::EventListenerTouchOneByOne::create();
    // Does not take the touch: the same tap also pulls.
    listener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return onTouchBegan(touch->getLocation());
    };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                  charaSprite);
    setVisible(false);
    return true;
}

void MVBonusChara::appear() {
    // The clock starts with the flight, so the one second of flying in counts towards the stay.
    stayTimer = kStaySeconds;
    setVisible(true);
    state_ = kFlyingIn;
    const float height = charaSprite->getContentSize().height;
    const engine::Vec2 start(512.f, Glimmora::game_height + height);
    const engine::Vec2 end = tutorialShown() ? engine::Vec2(362.f, 914.f)  // the tutorial's highlight
                                             : engine::Vec2(220.f, Glimmora::game_height - 158.f);
    // Also cancels a flight out still running, whose closing removeNode() would otherwise hide the
    // cat in the middle of the new visit.
    charaSprite->stopAllActions();
    charaSprite->setPosition(start);
    engine::BezierConfig path{start, engine::Vec2(512.f, Glimmora::game_height - 200.f), end};
    charaSprite->runAction(
        engine::Sequence::create(engine::EaseIn::create(engine::BezierTo::create(1.f, path), 2.f),
                                 engine::CallFunc::create([this] { onArrive(); })));
}

void MVBonusChara::onArrive() {
    charaSprite->stopAllActions();
    state_ = kHovering;
    // During the tutorial the cat holds still inside the highlighted square.
    if (tutorialShown()) return;
    charaSprite->runAction(bob());
    charaSprite->runAction(sway());
}

void MVBonusChara::disAppear(float) {
    // A second call during the exit would restart the flight from wherever the sprite has got to.
    if (state_ == kHidden || state_ == kLeaving) return;
    // Tapped or timed out, the cat leaves once.
    stayTimer = 0.f;
    state_ = kLeaving;
    charaSprite->stopAllActions();
    const engine::Size size = charaSprite->getContentSize();
    const engine::Vec2 from = charaSprite->getPosition();
    engine::BezierConfig path{from, engine::Vec2(0.f, Glimmora::game_height - size.height),
                              engine::Vec2(-size.width, Glimmora::game_height - size.height)};
    charaSprite->runAction(
        engine::Sequence::create(engine::EaseOut::create(engine::BezierTo::create(0.3f, path), 2.f),
                                 engine::CallFunc::create([this] { removeNode(); })));
}

void MVBonusChara::removeNode() {
    charaSprite->stopAllActions();
    setVisible(false);
    state_ = kHidden;
    // The manager's flag drops when the cat is hidden, not at the tap that sent it away.
    MVGameManager::getInstance()->bonusCharaShown = false;
}

void MVBonusChara::updateCheck(float dt) {
    // A clock at zero means no stay is running; disAppear() zeroes it too, so a tapped cat does
    // not time out afterwards.
    if (MVGameManager::getInstance()->isNowPause() || stayTimer <= 0.f) return;
    stayTimer -= dt;
    if (stayTimer <= 0.f) disAppear(0.f);
}

bool MVBonusChara::onTouchBegan(const engine::Vec2& location) {
    // Nothing here removes the listener between visits, so the state turns away taps on a hidden
    // cat, and a second tap on a leaving one cannot draw another treasure.
    if (state_ != kFlyingIn && state_ != kHovering) return false;
    // The bounding box is in the coordinates of the sprite's parent, this node, so the touch is
    // converted to them first.
    if (!charaSprite->getBoundingBox().containsPoint(convertToNodeSpace(location))) return false;
    MVSounds::playSE(MVSound::kWitch);
    showTreasure();
    disAppear(0.f);
    return false;
}

void MVBonusChara::showTreasure() {
    TreasureDrop treasure = drawTreasure();
    treasure.position = charaSprite->getPosition();
    // The event carries the address of a local, so a listener must copy what it needs before the
    // dispatch returns.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowTreasure, &treasure);
}

TreasureDrop MVBonusChara::drawTreasure() {
    auto* manager = MVGameManager::getInstance();
    auto& store = engine::Store::getInstance();
    TreasureDrop treasure;
    treasure.kind = 0;
    // During the tutorial the kind stays 0 and the saved count is left alone.
    if (!tutorialShown()) {
        int count = store.getInt(kDropCountKey, 0);
        if (count < 0) {
            engine::logWarn("MVBonusChara: damaged drop count %d, counted as past the video offers", count);
            count = INT_MAX - 1;
        }
        // Counts 1, 4 and 7 land on a video slot; from 10 on, slot 0 is used, whose entry is 0, so
        // no video is offered.
        const int slot = count < 10 ? count : 0;
        if (kVideoSlots[slot] == 1 && MVUtil::canShowVideoAds()) {
            treasure.kind = 3;
        } else {
            // Reached also when a video slot has no video to show. Of 100 values, 0–79 keep kind
            // 0, 80–89 give kind 1 and 90–99 kind 2.
            const int r = engine::Random::rand() % 100;
            if (r >= 90) {
                std::vector<int> learned;
                for (size_t i = 0; i < manager->skills.size(); ++i)
                    if (manager->skills[i].level > 0) learned.push_back(static_cast<int>(i));
                // With no skill learned the kind remains 0, which also avoids a modulo by zero.
                if (!learned.empty()) {
                    treasure.kind = 2;
                    treasure.amount = learned[static_cast<size_t>(engine::Random::rand()) % learned.size()];
                }
            } else if (r >= 80) {
                treasure.kind = 1;
            }
        }
        // Stops at INT_MAX − 1, so the count can neither overflow nor wrap round to the video
        // slots.
        store.setInt(kDropCountKey, count < INT_MAX - 1 ? count + 1 : INT_MAX - 1);
        store.flush();
    }
    switch (treasure.kind) {
        case 0:
            treasure.amount = MVGameManager::getEnemyAverageEen(static_cast<int>(manager->stageNum())) * 5.0;
            break;
        case 1:
            // The lowest bit gives 0 or 1, so the amount is 1 or 2.
            treasure.amount = (engine::Random::rand() & 1) + 1;
            break;
        case 3:
            treasure.amount = 0;
            break;
        default:
            break;  // the skill index, set above
    }
    return treasure;
}
