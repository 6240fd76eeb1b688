#include "Classes/ui/MVPopupBase.h"

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Glimmora.h"
#include "engine/actions/Actions.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"

namespace {
constexpr float kDesignWidth = 640.f;
constexpr uint8_t kDimmerOpacity = 150;
constexpr float kCloseFade = 0.1f;
}  // namespace

bool MVPopupBase::init() {
    if (!Node::init()) return false;

    // Only the play area is dimmed; the banner strip below keeps its look but is still blocked.
    const float h = Glimmora::game_height - Glimmora::ad_height;
    dimmer = engine::Sprite::create();
    if (dimmer == nullptr) return false;
    dimmer->setTextureRect(engine::Rect(0.f, 0.f, kDesignWidth, h));
    dimmer->setColor(engine::Color3B::BLACK);
    dimmer->setOpacity(kDimmerOpacity);
    dimmer->setPosition(kDesignWidth / 2.f, h * 0.5f + Glimmora::ad_height);
    addChild(dimmer);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

MVPopupBase::~MVPopupBase() {
    releaseGamePause();
}

void MVPopupBase::holdGamePause() {
    if (holdsGamePause_) return;
    holdsGamePause_ = true;
    MVGameManager* gm = MVGameManager::getInstance();
    pauseHeldOn_ = gm->serial();
    gm->holdPopupPause();
}

void MVPopupBase::releaseGamePause() {
    if (!holdsGamePause_) return;
    holdsGamePause_ = false;
    // A manager made after this popup's hold owes it nothing.
    MVGameManager* gm = MVGameManager::existingInstance();
    if (gm != nullptr && gm->serial() == pauseHeldOn_) gm->releasePopupPause();
}

bool MVPopupBase::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void MVPopupBase::closePopup() {
    if (closing_ || dimmer == nullptr) return;
    closing_ = true;
    dimmer->runAction(engine::Sequence::create(engine::FadeOut::create(kCloseFade),
                                               engine::CallFunc::create([this] { finishClosing(); })));
}

void MVPopupBase::finishClosing() {
    // The callback may open another popup or drop this one's parent; keep this popup alive until
    // the frame is over.
    retain();
    autorelease();
    if (closeCallback) {
        auto callback = closeCallback;
        callback(popupType);
    }
    removeAllChildren();
    dimmer = nullptr;
    removeFromParent();
}
