#pragma once
// The harvest scene: run at start-up and kept for the whole life of the app; the world map, the
// story and the side scenes are pushed above it. It holds one harvest layer, which owns every actor
// of the harvest screen, hears the other subsystems' events and runs the game's three clocks.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/model/MVPartyData.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

class MVBonusChara;
class MVEnemy;
class MVParty;
class MVPartySquid;
class MVPlayer;
class MVRope;
class MVUIGame;
class MVUIMenu;

namespace engine {
class Event;
class Touch;
}  // namespace engine

namespace ss {
class Player;
}

class MVGameSceneLayer : public engine::Node {
  public:
    static MVGameSceneLayer* create();
    bool init() override;

    void update(float dt) override;
    void updatePerHalfSecond(float dt);
    void updatePerSecond(float dt);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void attack();
    void addParty(const MVPartyData& data, bool hiredNow);

    void startRun(float duration);
    void endRun(float dt);
    void next();
    void showReviewPopup();
    void checkTutorial();

    void reloadBGImages(int stage);
    // Decodes the current field's backgrounds on the worker ahead of reloadBGImages (a field boss
    // is beaten: its win effect plays before the field changes).
    void preloadBGImages();
    void initBackground();
    void showStageName();
    void startWhiteChange();
    void startStory();
    void endStory(ss::Player* player);

    MVUIGame* ui = nullptr;
    MVUIMenu* menu = nullptr;
    MVPlayer* player = nullptr;
    MVEnemy* enemy = nullptr;
    MVBonusChara* bonusChara = nullptr;
    std::vector<MVParty*> partyList;  // children of the layer
    std::vector<MVRope*> ropeList;    // children of the layer
    MVPartySquid* squid = nullptr;
    std::vector<engine::RefPtr<engine::Sprite>> backgroundSprites;
    std::vector<engine::RefPtr<engine::Texture2D>> nextBackgrounds;  // held until the field changes
    std::vector<engine::Sprite*> nextBossSigns;
    engine::Sprite* fogSprite = nullptr;
    std::vector<engine::RefPtr<ss::Player>> tapEffects;
    engine::Sprite* darkOverlay = nullptr;
    ss::Player* winEffect = nullptr;
    ss::Player* bossEffect = nullptr;
    engine::Sprite* shoutSprite = nullptr;
    bool mapResourcesLoaded = false;
    float partyAttackTimer = 1.0f;
    // The pair is walking to the next vegetable. (Not Node::isRunning(), which tells whether the
    // layer is in the running scene.)
    bool isRunning = false;

    // What the layer does that scripts and tests look at (popups taken and shown, walks, pulls,
    // golden seeds shown) it tells through the MVEvent::kHarvest… events.

  protected:
    MVGameSceneLayer() = default;
    ~MVGameSceneLayer() override;

  private:
    void listen(const char* name, void (MVGameSceneLayer::*handler)(engine::EventCustom*));
    void initUI();
    void initCharacter();
    void initParticle();
    void initTapEffects();
    void initFunc();
    void updatePartyAttack(float dt);
    void showTapEffect(const engine::Vec2& location, bool magical);
    void startWalk();

    void onShowGold(engine::EventCustom* event);
    void onOpenMap(engine::EventCustom* event);
    void onOpenSetting(engine::EventCustom* event);
    void onShowTreasure(engine::EventCustom* event);
    void onAddParty(engine::EventCustom* event);
    void onShowTabMenu(engine::EventCustom* event);
    void onAddSkill(engine::EventCustom* event);
    void onWinBossBattle(engine::EventCustom* event);
    void onFailBossBattle(engine::EventCustom* event);
    void onEnemyChange(engine::EventCustom* event);
    void onSkillStart(engine::EventCustom* event);
    void onSkillEnd(engine::EventCustom* event);
    void onOpenPopup(engine::EventCustom* event);
    void onTutorialNext(engine::EventCustom* event);
    void onVisualLvChanged(engine::EventCustom* event);
    void onStartBossBattle(engine::EventCustom* event);
    void onSetCoin(engine::EventCustom* event);
    void onMapResourceLoaded(engine::EventCustom* event);

    void endBossIntro();
    void endWinEffect();
    void moveNextBossSigns(float duration);
    void placeNextBossSigns();

    std::vector<engine::ListenerId> listeners_;
    engine::ListenerId reviewCloseListener_ = 0;
    bool bossBannerAdded_ = false;
};

class MVGameScene : public engine::Scene {
  public:
    static MVGameScene* create();
    bool init() override;

    MVGameSceneLayer* layer = nullptr;

  protected:
    MVGameScene() = default;
    ~MVGameScene() override;

  private:
    engine::ListenerId shakeListener_ = 0;
};
