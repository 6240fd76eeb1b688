/*
 * Drops a treasure onto the harvest screen and pays out its content when it is collected. A tap on
 * the sprite or, during the magic cat tutorial, a tutorial event leads to onCollect, which shuts
 * off both triggers, pays and removes the node. The payment depends on kind and leaves through
 * events or the game manager, so kind and amount must be set before the treasure can be collected.
 */
#include "Classes/scene/MVTreasure.h"

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/ui/MVShowGold.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/Sprite.h"
#include "engine/time/Random.h"

namespace {

constexpr float kFallSeconds = 0.3f;

}  // namespace

MVTreasure* MVTreasure::create() {
    auto* treasure = new MVTreasure();
    if (treasure->init()) {
        treasure->autorelease();
        return treasure;
    }
    delete treasure;
    return nullptr;
}

bool MVTreasure::init() {
    if (!engine::Node::init()) return false;
    treasureSprite = engine::Sprite::create("item/treasure.png");
    if (treasureSprite == nullptr) treasureSprite = engine::Sprite::create();
    addChild(treasureSprite);
    listener_ = engine::EventListenerTouchOneByOne::create();
    // Does not take the touch: the same tap also pulls.
    listener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // The sprite's bounding box is in this node's coordinates, so the touch is converted to
        // them before the test.
        if (treasureSprite->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
            engine::RefPtr<MVTreasure> keep(this);  // collecting removes the treasure from the layer
            onCollect();
        }
        return false;
    };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                  treasureSprite);
    return true;
}

MVTreasure::~MVTreasure() {
    // The listener captures a bare this, so it must not outlive a treasure that goes away
    // uncollected.
    if (tutorialListener_ != 0) engine::EventDispatcher::getInstance().removeEventListener(tutorialListener_);
}

void MVTreasure::startAnimation(const engine::Vec2& p) {
    auto* tutorial = MVTutorialManager::getInstance();
    const bool tutorialShown = tutorial->isReading(MVTutorialStep::kMagicCat);
    // The drop is measured down from the top of the screen. With a height of 1136 the tutorial's
    // treasure always lands at y 486, while a remainder of 49 gives a drop of 549 and y 587.
    const float drop = tutorialShown ? 650.f : 500.f + static_cast<float>(engine::Random::rand() % 50);
    treasureSprite->stopAllActions();
    treasureSprite->setPosition(p);
    treasureSprite->runAction(
        engine::MoveTo::create(kFallSeconds, engine::Vec2(p.x, Glimmora::game_height - drop)));
    // The check for 0 keeps a second call from registering another listener and losing the id of
    // the first.
    if (tutorialShown && tutorialListener_ == 0) {
        // The tutorial's last step collects the treasure for the player.
        tutorialListener_ = engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kTutorialWitch, [this](engine::EventCustom*) {
                engine::RefPtr<MVTreasure> keep(this);
                onCollect();
            });
    }
}

void MVTreasure::onCollect() {
    if (collected_) return;
    // Set before paying, because the events sent by payOut run other code that could lead back
    // here.
    collected_ = true;
    listener_->setEnabled(false);
    if (tutorialListener_ != 0) {
        engine::EventDispatcher::getInstance().removeEventListener(tutorialListener_);
        tutorialListener_ = 0;
    }
    payOut();
    // May free the treasure, which is why both callers hold a reference during the call.
    removeFromParent();
}

void MVTreasure::payOut() const {
    // The sprite's position at this moment, so a treasure caught in its fall sends its gold from
    // where it was tapped.
    const engine::Vec2 from = treasureSprite->getPosition();
    switch (kind) {
        case kAcorns:
        case kSeeds: {
            ShowGold request;
            request.amount = amount;
            request.isGold = kind == kSeeds;
            request.splitTwenty = kind == kAcorns;
            request.position = from;
            // The request lives on the stack, so a listener that needs it later must copy it.
            engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowGold, &request);
            break;
        }
        case kFreeSkill:
            // The skill index travels as the amount; a damaged one starts nothing.
            if (amount >= 0.0 && amount < 64.0)
                MVGameManager::getInstance()->startSkill(static_cast<int>(amount), true);
            else
                engine::logWarn("MVTreasure: no skill %f to start", amount);
            break;
        case kVideoOffer: {
            MVPopupData popup;
            popup.type = MVPopupType::kWitchAd;
            engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowPopup, &popup);
            break;
        }
        // Only the payment is skipped: onCollect still removes the treasure.
        default:
            engine::logWarn("MVTreasure: a treasure of unknown kind %d pays nothing", kind);
            break;
    }
}
