// The harvest scene and its layer: creation, the event table and the three clocks. Taps and the
// friends' clock are in MVGameSceneTap.cpp, the stage cycle, scenery and bosses in
// MVGameSceneStage.cpp.
#include "Classes/scene/MVGameScene.h"

#include <map>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVBonusChara.h"
#include "Classes/scene/MVEnemy.h"
#include "Classes/scene/MVHarvestDrops.h"
#include "Classes/scene/MVMapScene.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVParty.h"
#include "Classes/scene/MVPlayer.h"
#include "Classes/scene/MVPopupDispatch.h"
#include "Classes/scene/MVRope.h"
#include "Classes/scene/MVSkillEffects.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "Classes/store/MVOtherScene.h"
#include "Classes/ui/MVShowGold.h"
#include "Classes/ui/MVUIGame.h"
#include "Classes/ui/MVUIMenu.h"
#include "Classes/ui/MVUIMiniMap.h"
#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/time/MainThreadQueue.h"

namespace {

// A map asked for and not yet opened; a new harvest layer (a restart) starts without one.
bool& mapOpening() {
    // Kept outside the layer because the callback that clears it holds the map and not the layer.
    static bool opening = false;
    return opening;
}

constexpr int kSideBarZ = 204;
constexpr float kSideBarWidth = 30.f;
constexpr int kHudZ = 100;
constexpr int kMenuZ = 200;
constexpr int kTutorialZ = 201;
constexpr int kVegetableZ = 45;
constexpr int kEffectZ = 70;  // particles, tap effects and the shout
constexpr int kSquidBodyZ = -26;
constexpr int kTapEffectCount = 3;
constexpr int kRopeRows[] = {0, 1, 3, 4, 5};  // row 2 stands on the pair's own rope

// The integer of an "integer value" payload, or `fallback` without one.
int intPayload(engine::EventCustom* event, int fallback) {
    // The cast is unchecked, so a sender must pass an engine::Value. A missing event and a missing
    // payload both give the fallback.
    auto* value = event != nullptr ? static_cast<engine::Value*>(event->getUserData()) : nullptr;
    return value != nullptr ? value->asInt() : fallback;
}

}  // namespace

// ---- MVGameSceneLayer ----

MVGameSceneLayer* MVGameSceneLayer::create() {
    auto* layer = new MVGameSceneLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // The layer has not been autoreleased at this point, so a failed init is cleaned up by
    // deleting it directly.
    delete layer;
    return nullptr;
}

bool MVGameSceneLayer::init() {
    if (!Node::init()) return false;
    setName("MVGameSceneLayer");
    setContentSize(engine::Director::getInstance().getWinSize());

    auto* touch = engine::EventListenerTouchOneByOne::create();
    // A touch this layer claims goes no further. Coins answer false to their touches, so a tap on
    // a coin can still reach this listener and pull.
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(touch, this);

    // The handlers are connected before the parts below are built, so an event raised by a
    // tutorial step opened in initUI or initFunc already finds its listener.
    listen(MVEvent::kShowGold, &MVGameSceneLayer::onShowGold);
    listen(MVEvent::kOpenMap, &MVGameSceneLayer::onOpenMap);
    listen(MVEvent::kOpenSetting, &MVGameSceneLayer::onOpenSetting);
    listen(MVEvent::kShowTreasure, &MVGameSceneLayer::onShowTreasure);
    listen(MVEvent::kAddParty, &MVGameSceneLayer::onAddParty);
    listen(MVEvent::kTabSelect, &MVGameSceneLayer::onShowTabMenu);
    listen(MVEvent::kAddSkill, &MVGameSceneLayer::onAddSkill);
    listen(MVEvent::kWinBossBattle, &MVGameSceneLayer::onWinBossBattle);
    listen(MVEvent::kLoseBossBattle, &MVGameSceneLayer::onFailBossBattle);
    listen(MVEvent::kMonsterNext, &MVGameSceneLayer::onEnemyChange);
    listen(MVEvent::kSkillOn, &MVGameSceneLayer::onSkillStart);
    listen(MVEvent::kSkillEnd, &MVGameSceneLayer::onSkillEnd);
    listen(MVEvent::kShowPopup, &MVGameSceneLayer::onOpenPopup);
    listen(MVEvent::kTutorialNext, &MVGameSceneLayer::onTutorialNext);
    listen(MVEvent::kVisualLvChanged, &MVGameSceneLayer::onVisualLvChanged);
    listen(MVEvent::kStartBoss, &MVGameSceneLayer::onStartBossBattle);
    listen(MVEvent::kReloadMenuUi, &MVGameSceneLayer::onSetCoin);
    listen(MVEvent::kMapResourceLoaded, &MVGameSceneLayer::onMapResourceLoaded);
    mapOpening() = false;

    schedule(&MVGameSceneLayer::updatePerHalfSecond, 0.5f);
    schedule(&MVGameSceneLayer::updatePerSecond, 1.0f);
    scheduleUpdate();

    initBackground();
    initUI();
    initCharacter();
    initParticle();
    // Needs the vegetable from initCharacter, because it calls the vegetable's pop().
    reloadBGImages(static_cast<int>(MVGameManager::getInstance()->stageNum()));
    initTapEffects();
    initFunc();
    MVGameManager::getInstance()->loadStageData(false);
    return true;
}

MVGameSceneLayer::~MVGameSceneLayer() {
    auto& events = engine::EventDispatcher::getInstance();
    // The registered callbacks hold a plain pointer to this layer. An event raised after its
    // destruction would call into freed memory if they stayed registered.
    for (engine::ListenerId id : listeners_)
        events.removeEventListener(id);
    // An id of 0 means that no such listener is registered.
    if (reviewCloseListener_ != 0) events.removeEventListener(reviewCloseListener_);
    unscheduleAllCallbacks();
    unscheduleUpdate();
    for (auto& effect : tapEffects)
        effect->removeFromParent();
    tapEffects.clear();
    for (auto& sprite : backgroundSprites)
        sprite->removeFromParent();
    backgroundSprites.clear();
    // The tutorial's layer and the particle manager outlive the layer; ~Node lets go of them.
}

void MVGameSceneLayer::listen(const char* name, void (MVGameSceneLayer::*handler)(engine::EventCustom*)) {
    // Wraps the member function in a callback bound to this layer and keeps the id, which the
    // destructor needs to remove it.
    listeners_.push_back(engine::EventDispatcher::getInstance().addCustomEventListener(
        name, [this, handler](engine::EventCustom* event) { (this->*handler)(event); }));
}

void MVGameSceneLayer::initUI() {
    ui = MVUIGame::create();
    // Both ui and menu may stay null when their creation fails, which is why the handlers and
    // clocks test them before use.
    if (ui != nullptr) addChild(ui, kHudZ);
    menu = MVUIMenu::create();
    if (menu != nullptr) addChild(menu, kMenuZ);
    auto* tutorial = MVTutorialManager::getInstance();
    if (tutorial->layerNode) {
        // The tutorial's layer may still hang on an earlier harvest layer. A node has one parent
        // at a time, so it is detached before it is added here.
        tutorial->layerNode->removeFromParent();
        addChild(tutorial->layerNode.get(), kTutorialZ);
    }
    if (!tutorial->isRead(MVTutorialStep::kFirstTaps)) tutorial->open(MVTutorialStep::kFirstTaps, nullptr);
}

void MVGameSceneLayer::initCharacter() {
    MVGameManager* manager = MVGameManager::getInstance();
    player = MVPlayer::create();
    addChild(player, manager->getPartyZPos(0, false));
    // Builds the friends already in the manager's list; those hired later arrive through
    // onAddParty and use the same addParty.
    for (const MVPartyData& data : manager->getPartyList(false))
        addParty(data, false);
    for (int row : kRopeRows) {
        MVRope* rope = MVRope::create(row);
        // A row without a rope is left out of ropeList, so the loops over that list need no null
        // test.
        if (rope == nullptr) continue;
        addChild(rope, manager->getPartyZPos(row, true));
        ropeList.push_back(rope);
    }
    enemy = MVEnemy::create();
    addChild(enemy, kVegetableZ);
    shoutSprite = engine::Sprite::create("effect/shout/00.png");
    if (shoutSprite == nullptr) shoutSprite = engine::Sprite::create();
    shoutSprite->setName("shout");
    shoutSprite->setVisible(false);
    addChild(shoutSprite, kEffectZ);
    // Only the vegetable's pop() (from reloadBGImages) brings up a vegetable; the layer's own loads
    // just set the stage up.
    manager->loadStageData(false);
}

void MVGameSceneLayer::initParticle() {
    MVParticleManager* particles = MVParticleManager::getInstance();
    if (particles == nullptr) return;
    // The particle manager is shared and can still be the child of an earlier layer, so it is
    // detached first, like the tutorial's layer.
    particles->removeFromParent();
    addChild(particles, kEffectZ);
}

void MVGameSceneLayer::initTapEffects() {
    auto& registry = ss::DataRegistry::getInstance();
    registry.addData("effect/tap/tap.ssbp");
    registry.addData("effect/tap/tap_magical.ssbp");
    // Creates a fixed set of three effect players in advance, so showing a tap does not need a new
    // node. Each is both a child of the layer and an entry in tapEffects.
    for (int i = 0; i < kTapEffectCount; ++i) {
        ss::Player* effect = ss::Player::create();
        effect->setName("tapEffect");
        effect->setLoop(1);
        addChild(effect, kEffectZ);
        tapEffects.emplace_back(effect);
    }
}

void MVGameSceneLayer::initFunc() {
    auto* tutorial = MVTutorialManager::getInstance();
    // Killed between learning the skill and using it: the using part is shown again first.
    if (tutorial->isRead(MVTutorialStep::kLearnSkill) && !tutorial->isRead(MVTutorialStep::kAwakening))
        tutorial->open(MVTutorialStep::kAwakening, nullptr);
    // When kLearnSkill is read and neither later step is, both open calls are made, kAwakening
    // first. Once kAwakening is read, only this one remains.
    if (tutorial->isRead(MVTutorialStep::kLearnSkill) && !tutorial->isRead(MVTutorialStep::kSkillWait))
        tutorial->open(MVTutorialStep::kSkillWait, nullptr);
}

void MVGameSceneLayer::addParty(const MVPartyData& data, bool /*hiredNow*/) {
    // Id 0 is the pair itself, drawn by player, so it gets no actor of its own.
    if (data.id == 0) return;
    MVGameManager* manager = MVGameManager::getInstance();
    // Valid friends run from 1 to partyCount - 1: with a count of 5, ids 1 to 4 pass and 5 is
    // logged and dropped.
    if (data.id < 0 || data.id >= manager->partyCount) {
        engine::logWarn("MVGameSceneLayer: no friend %d to add", data.id);
        return;
    }
    if (data.id == MVParty::kSquidId) {
        MVPartySquid* actor = MVPartySquid::create();
        if (actor == nullptr || !actor->initWithType(data.id)) return;
        // The squid is drawn in two parts: its body goes far back at z -26, while the actor takes
        // the usual z of its row. The body is therefore a child of the layer and not of the actor.
        addChild(actor->bodySprite.get(), kSquidBodyZ);
        addChild(actor, manager->getPartyZPos(data.id, false));
        squid = actor;
        // Also listed with the other friends, so onAddParty finds it by id when it gains a level.
        partyList.push_back(actor);
        return;
    }
    MVParty* actor = MVParty::create();
    if (actor == nullptr || !actor->initWithType(data.id)) return;
    addChild(actor, manager->getPartyZPos(data.id, false));
    partyList.push_back(actor);
}

// ---- clocks ----

void MVGameSceneLayer::update(float dt) {
    MVGameManager* manager = MVGameManager::getInstance();
    // The manager's clock runs first, so the harvest check and the friends' attack below work with
    // this frame's state.
    manager->update(dt);
    if (!manager->isNowPause()) {
        enemy->update();
        // enemy->update() may just have set isSettled. Testing it afterwards stops the friends in
        // the very frame of the harvest.
        if (!manager->isSettled && manager->partyAtkTotal > 0.0) {
            updatePartyAttack(dt);
        } else {
            // With the stage settled or no friend attacking, the shout is hidden. During a pause
            // this branch is not reached and the shout keeps its state.
            shoutSprite->setVisible(false);
        }
    }
    // From here on the updates also run while the game is paused.
    player->update();
    if (ui != nullptr) ui->update();
    if (bonusChara != nullptr) MVHarvestDrops::updateBonusChara(bonusChara, dt);
    if (ui != nullptr) {
        ui->setTrainingMode(manager->isTrainingMode);
        if (ui->miniMap != nullptr) ui->miniMap->showTrainingLayer(manager->isTrainingMode);
    }
    for (MVRope* rope : ropeList)
        rope->update(dt);
}

void MVGameSceneLayer::updatePerHalfSecond(float) {}

void MVGameSceneLayer::updatePerSecond(float) {
    MVGameManager* manager = MVGameManager::getInstance();
    // The bonus character is checked for once a second and not during a pause; its movement is
    // updated every frame in update.
    if (!manager->isNowPause()) MVHarvestDrops::checkBonusChara(this, bonusChara);
    // In debug mode the layer attacks by itself once a second.
    if (manager->isDebugMode) attack();
    if (menu != nullptr) menu->update();
}

// ---- events ----

void MVGameSceneLayer::onShowGold(engine::EventCustom* event) {
    auto* request = event != nullptr ? static_cast<ShowGold*>(event->getUserData()) : nullptr;
    if (request == nullptr) {
        engine::logWarn("pz_event_show_gold without a payload");
        return;
    }
    // The second event carries the same object and is sent before showGold reads it, so a change
    // made by a listener would carry over into the coins.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kHarvestGoldShown, request);
    MVHarvestDrops::showGold(this, *request);
}

void MVGameSceneLayer::onShowTreasure(engine::EventCustom* event) {
    auto* drop = event != nullptr ? static_cast<TreasureDrop*>(event->getUserData()) : nullptr;
    if (drop == nullptr) {
        engine::logWarn("pz_event_show_treasure without a payload");
        return;
    }
    MVHarvestDrops::showTreasure(this, *drop);
}

void MVGameSceneLayer::onOpenMap(engine::EventCustom*) {
    // Requests are dropped, not queued, until onMapResourceLoaded has set the flag.
    if (!mapResourcesLoaded) return;
    // A second request (the host can raise it too) while the map is up or on its way opens no
    // second map.
    bool& opening = mapOpening();
    const auto& stack = engine::Director::getInstance().getSceneStack();
    if (opening || (!stack.empty() && dynamic_cast<MVMapScene*>(stack.back().get()) != nullptr)) return;
    // The map is built now and shown once the pictures of the fields in its view are decoded off
    // this thread and uploaded, so no frame both builds it and decodes or uploads them.
    opening = true;
    // Nothing else here holds the new map while its pictures load. The copies of this reference in
    // the two callbacks keep it alive until pushScene receives it.
    engine::RefPtr<MVMapScene> map(MVMapScene::create());
    if (map == nullptr) {
        // Without this reset, one failed creation would block the map until a new harvest layer is
        // built.
        opening = false;
        return;
    }
    map->whenVisiblePicturesReady([map] {
        // The push is posted to the main thread's queue instead of being made inside the readiness
        // callback. The flag is cleared right before it, and from then on the scene stack test
        // above stops a second map.
        engine::MainThreadQueue::getInstance().post([map] {
            mapOpening() = false;
            engine::Director::getInstance().pushScene(map.get());
        });
    });
}

void MVGameSceneLayer::onOpenSetting(engine::EventCustom*) {
    // A second request while the "Other" screen is up opens no second one.
    const auto& stack = engine::Director::getInstance().getSceneStack();
    // Looks at the top scene only, and an empty stack must be ruled out before back() is called.
    if (!stack.empty() && dynamic_cast<MVOtherScene*>(stack.back().get()) != nullptr) return;
    MVOtherScene* other = MVOtherScene::create();
    if (other != nullptr) engine::Director::getInstance().pushScene(other);
}

void MVGameSceneLayer::onAddParty(engine::EventCustom* event) {
    // A missing payload becomes -1, which the range check below rejects and logs.
    const int id = intPayload(event, -1);
    MVGameManager* manager = MVGameManager::getInstance();
    if (id < 0 || id >= manager->partyCount) {
        engine::logWarn("pz_event_add_party names no friend (%d)", id);
        return;
    }
    const MVPartyData data = manager->getPartyData(id);
    // After the range check only id 0 is left here, the pair, which levels up through player.
    if (id < 1) {
        player->lvup();
        return;
    }
    // Level 1 means the friend has just been hired and has no actor yet. From level 2 on the
    // existing actor is told to level up.
    if (data.level == 1) {
        addParty(data, true);
    } else {
        for (MVParty* actor : partyList)
            if (actor->partyData.id == id) actor->lvUp();
    }
    // The rope of the friend's row is reloaded after a hire and after a level-up alike. A friend
    // in row 2 matches none, since kRopeRows leaves that row out.
    for (MVRope* rope : ropeList)
        if (rope->row == data.row) rope->reload();
}

void MVGameSceneLayer::onShowTabMenu(engine::EventCustom* event) {
    // An open tab hides the HUD. Without a payload the value is 0, which counts as no tab and
    // shows it.
    const bool selected = intPayload(event, 0) != 0;
    if (ui != nullptr) ui->show(!selected);
}

void MVGameSceneLayer::onAddSkill(engine::EventCustom*) {}

void MVGameSceneLayer::onSkillStart(engine::EventCustom* event) {
    // The skill id is passed on unchecked, as -1 when the event has no payload.
    MVSkillEffects::start(this, intPayload(event, -1));
}

void MVGameSceneLayer::onSkillEnd(engine::EventCustom* event) {
    MVSkillEffects::end(this, intPayload(event, -1));
}

void MVGameSceneLayer::onOpenPopup(engine::EventCustom* event) {
    auto* request = event != nullptr ? static_cast<MVPopupData*>(event->getUserData()) : nullptr;
    if (request == nullptr) {
        engine::logWarn("pz_event_show_popup without a popup request");
        return;
    }
    auto& events = engine::EventDispatcher::getInstance();
    // Sent before the popup is built, so listeners receive the request even when nothing can be
    // shown for it.
    events.dispatchCustomEvent(MVEvent::kHarvestPopupTaken, request);

    engine::Node* node = MVPopupDispatch::build(*request, this);
    if (node == nullptr) {
        // Nothing to show: whoever waits for the popup to close (the walk after a new vegetable,
        // the review prompt) must not wait for ever.
        if (request->closeCallback) request->closeCallback(request->type);
        return;
    }
    auto* tutorial = MVTutorialManager::getInstance();
    if (tutorial->isReading(MVTutorialStep::kLearnSkill) || tutorial->isReading(MVTutorialStep::kAwakening))
        return;
    events.dispatchCustomEvent(MVEvent::kHarvestPopupShown, request);
    // The popup for a new vegetable has its own z; other types share the default one.
    addChild(node,
             request->type == MVPopupType::kNewEnemy ? MVPopupType::kZNewEnemy : MVPopupType::kZDefault);
    // Written into the sender's own request, so whoever raised the event can find the popup's node
    // there.
    request->shown = node;
}

void MVGameSceneLayer::onTutorialNext(engine::EventCustom* event) {
    // The steps draw themselves; the parts of a step that are this screen's own happen here.
    auto* step = event != nullptr ? static_cast<std::map<std::string, int>*>(event->getUserData()) : nullptr;
    // Both keys are checked first because at() throws for a key that is missing.
    if (step == nullptr || step->count("type") == 0 || step->count("page") == 0) {
        engine::logWarn("pz_event_tutorial_next without type and page");
        return;
    }
    const int type = step->at("type");
    const int page = step->at("page");
    auto showTab = [this](int tab) {
        if (menu != nullptr) menu->showTabButton(tab);
    };
    auto openTab = [this](int tab) {
        // openMenu closes a tab that is already open.
        if (menu != nullptr && menu->currentTab != tab) menu->openMenu(tab);
    };
    auto closeTabs = [this] {
        if (menu != nullptr) menu->closeMenu();
    };
    // Each branch handles one page of a step; pairs that are not listed change nothing on this
    // screen. For the pair's level-up, page 1 brings up the button of tab 0 and page 3 opens that
    // tab.
    if (type == MVTutorialStep::kPairLevelUp && page == 1) {
        showTab(0);
    } else if (type == MVTutorialStep::kPairLevelUp && page == 3) {
        openTab(0);
    } else if ((type == MVTutorialStep::kStyles || type == MVTutorialStep::kFriendLevelUp ||
                type == MVTutorialStep::kLearnSkill || type == MVTutorialStep::kAwakening) &&
               page == 1) {
        closeTabs();
    } else if (type == MVTutorialStep::kHireFriend && page == 0) {
        closeTabs();
        // Tabs are closed before the button of tab 1 appears; the tab itself opens two pages
        // later, on page 2.
        showTab(1);
    } else if (type == MVTutorialStep::kHireFriend && page == 2) {
        openTab(1);
    } else if ((type == MVTutorialStep::kFriendHelps && page == 2) ||
               (type == MVTutorialStep::kBossSign && page == 0)) {
        closeTabs();
    } else if (type == MVTutorialStep::kBossSign && page == 6) {
        openTab(1);
    } else if (type == MVTutorialStep::kSkillWait && page == 1) {
        // Adds the buttons of the last three tabs; those of tabs 0 and 1 are shown by the pair's
        // level-up and hiring steps.
        for (int tab : {2, 3, 4})
            showTab(tab);
    } else if (type == MVTutorialStep::kMagicCat && page == 2) {
        // The bonus character may be absent, in which case this page does nothing. Otherwise it
        // drops its treasure before it is sent away.
        if (bonusChara != nullptr) {
            bonusChara->showTreasure();
            bonusChara->disAppear(0.f);
        }
    } else if (type == MVTutorialStep::kMagicCat && page == 6) {
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kTutorialWitch);
    }
}

void MVGameSceneLayer::onVisualLvChanged(engine::EventCustom*) {
    player->updateVisualLv();
}

void MVGameSceneLayer::onSetCoin(engine::EventCustom*) {
    if (menu != nullptr) menu->update();
}

void MVGameSceneLayer::onMapResourceLoaded(engine::EventCustom*) {
    // Opens the gate in onOpenMap. Nothing in this file sets it back.
    mapResourcesLoaded = true;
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
    // A failed layer fails the whole scene, which create() then deletes. The destructor therefore
    // has to cope with a shake listener that was never registered.
    if (layer == nullptr) return false;
    addChild(layer);

    shakeListener_ = engine::EventDispatcher::getInstance().addCustomEventListener(
        MVEvent::kShake, [this](engine::EventCustom*) {
            // A shake can begin while another is running. Its moves are relative, so without
            // stopping the old one and returning to the origin the offsets would add up. This
            // stops any other action on the layer too.
            layer->stopAllActions();
            layer->setPosition(0.f, 0.f);
            // The layer jumps to (10, 10) at once, slides to (-10, 0) in 0.1 s and returns in
            // another 0.1 s. The last move is absolute, so it ends at the origin exactly.
            layer->runAction(
                engine::Sequence::create(engine::MoveBy::create(0.f, engine::Vec2(10.f, 10.f)),
                                         engine::MoveBy::create(0.1f, engine::Vec2(-20.f, -10.f)),
                                         engine::MoveTo::create(0.1f, engine::Vec2(0.f, 0.f))));
        });

    // Black bars just outside the design width hide whatever slides past its edges on wide screens.
    const float height = getContentSize().height;
    // With the anchor at the lower left corner, x is a bar's left edge: one covers 640 to 670, the
    // other -30 to 0. They are children of the layer, so they move with it in a shake.
    for (float x : {640.f, -kSideBarWidth}) {
        auto* bar = engine::Sprite::create();
        // No picture is loaded: the rectangle gives the sprite its size and the colour below makes
        // it black.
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
    // The shake callback uses this scene and its layer, so it must not outlive them. An id of 0
    // means that init stopped before registering it.
    if (shakeListener_ != 0) engine::EventDispatcher::getInstance().removeEventListener(shakeListener_);
}
