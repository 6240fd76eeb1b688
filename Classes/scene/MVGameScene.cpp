#include "Classes/scene/MVGameScene.h"

#include "Classes/shell/MVNativeManager.h"
#include "Classes/ui/MVPopupData.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr int kSideBarZ = 204;
constexpr int kPopupZ = 201;
constexpr float kSideBarWidth = 30.f;

}  // namespace

// ---- MVGameSceneLayer ----

MVGameSceneLayer* MVGameSceneLayer::create() {
    auto* layer = new MVGameSceneLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool MVGameSceneLayer::init() {
    if (!Node::init()) return false;
    setName("MVGameSceneLayer");
    setContentSize(engine::Director::getInstance()->getWinSize());
    listen("pz_event_map_resource_loaded", &MVGameSceneLayer::onMapResourceLoaded);
    listen("pz_event_show_popup", &MVGameSceneLayer::onOpenPopup);
    return true;
}

MVGameSceneLayer::~MVGameSceneLayer() {
    for (engine::ListenerId id : listeners_)
        engine::EventDispatcher::getInstance().removeEventListener(id);
}

void MVGameSceneLayer::listen(const char* name, void (MVGameSceneLayer::*handler)(engine::EventCustom*)) {
    listeners_.push_back(engine::EventDispatcher::getInstance().addCustomEventListener(
        name, [this, handler](engine::EventCustom* event) { (this->*handler)(event); }));
}

void MVGameSceneLayer::onMapResourceLoaded(engine::EventCustom*) {
    mapResourcesLoaded = true;
}

// The popup framework builds the real popups by type; until it exists a request is shown as a plain
// panel with its text, so that what the game asked for is visible. A tap on it closes it.
void MVGameSceneLayer::onOpenPopup(engine::EventCustom* event) {
    auto* request = static_cast<MVPopupData*>(event->getUserData());
    if (request == nullptr) {
        engine::logWarn("pz_event_show_popup without a popup request");
        return;
    }
    engine::logInfo("popup %d requested: %s", request->type, request->text.c_str());

    const engine::Size size = getContentSize();
    auto* panel = engine::LayerColor::create(engine::Color4B(40, 24, 16, 200), 560.f, 240.f);
    panel->setName("popup");
    panel->setTag(request->type);
    panel->setPosition((size.width - 560.f) / 2.f, (size.height - 240.f) / 2.f);
    auto* text = engine::Label::createWithTTF(request->text, "MiuraLiner-Midashi.ttf", 32.f,
                                              engine::Size(520.f, 0.f), engine::TextHAlignment::CENTER);
    if (text != nullptr) {
        text->setPosition(280.f, 110.f);
        text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->addChild(text);
    }
    if (auto* kind = engine::Label::createWithTTF("popup " + std::to_string(request->type),
                                                  "MiuraLiner-Midashi.ttf", 24.f)) {
        kind->setTextColor(engine::Color4B(255, 214, 120, 255));
        kind->setPosition(280.f, 205.f);
        kind->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->addChild(kind);
    }
    addChild(panel, kPopupZ);

    const int type = request->type;
    auto closeCallback = request->closeCallback;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [panel, type, closeCallback](engine::Touch*, engine::Event*) {
        panel->retain();
        panel->removeFromParent();
        if (closeCallback) closeCallback(type);
        panel->autorelease();
    };
    engine::TouchDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, panel);
}

// ---- MVGameScene ----

MVGameScene* MVGameScene::create() {
    auto* scene = new MVGameScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool MVGameScene::init() {
    if (!Scene::init()) return false;
    setName("MVGameScene");
    MVNativeManager::sendScreenTracking("game");

    layer = MVGameSceneLayer::create();
    if (layer == nullptr) return false;
    addChild(layer);

    shakeListener_ = engine::EventDispatcher::getInstance().addCustomEventListener(
        "mv_event_shake", [this](engine::EventCustom*) {
            layer->stopAllActions();
            layer->setPosition(0.f, 0.f);
            layer->runAction(
                engine::Sequence::create(engine::MoveBy::create(0.f, engine::Vec2(10.f, 10.f)),
                                         engine::MoveBy::create(0.1f, engine::Vec2(-20.f, -10.f)),
                                         engine::MoveTo::create(0.1f, engine::Vec2(0.f, 0.f))));
        });

    // Black bars just outside the design width hide whatever slides past its edges on wide screens.
    const float height = getContentSize().height;
    for (float x : {640.f, -kSideBarWidth}) {
        auto* bar = engine::Sprite::create();
        bar->setTextureRect(engine::Rect(0.f, 0.f, kSideBarWidth, height));
        bar->setColor(engine::Color3B::BLACK);
        bar->setAnchorPoint(engine::Vec2(0.f, 0.f));
        bar->setPosition(x, 0.f);
        bar->setName("sideBar");
        layer->addChild(bar, kSideBarZ);
    }
    return true;
}

MVGameScene::~MVGameScene() {
    if (shakeListener_ != 0) engine::EventDispatcher::getInstance().removeEventListener(shakeListener_);
}
