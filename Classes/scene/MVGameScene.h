#pragma once
// The harvest scene: run at start-up and kept for the whole life of the app; the world map, the
// story and the side scenes are pushed above it. It holds one harvest layer.
#include <cstdint>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

class MVPopupData;

class MVGameSceneLayer : public engine::Node {
  public:
    static MVGameSceneLayer* create();
    bool init() override;

    // Set once the world-map sprite sheet has been loaded in the background.
    bool mapResourcesLoaded = false;

  protected:
    MVGameSceneLayer() = default;
    ~MVGameSceneLayer() override;

  private:
    void listen(const char* name, void (MVGameSceneLayer::*handler)(engine::EventCustom*));
    void onMapResourceLoaded(engine::EventCustom* event);
    void onOpenPopup(engine::EventCustom* event);

    std::vector<engine::ListenerId> listeners_;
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
