#pragma once
// The HUD: gauges, balances, field name, skill buttons, the boss banner and the mini map. The
// harvest layer adds it at z 100, calls update() every frame and forwards a few scene events.
#include "engine/nodes/Node.h"

class MVUIMiniMap;

class MVUIGame : public engine::Node {
  public:
    static MVUIGame* create();
    bool init() override;

    // The per-frame update(dt) stays visible beside this one.
    using engine::Node::update;
    void update();
    void show(bool visible);  // the parts under an open tab-menu panel
    void appearBoss();
    void disapearBoss();
    void reloadStageUI();
    void setTrainingMode(bool on);  // the training-mode indicator

    MVUIMiniMap* miniMap = nullptr;

  protected:
    MVUIGame() = default;
};
