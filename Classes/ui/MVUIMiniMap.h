#pragma once
// The strip in the HUD that shows how far the pair has walked through the field.
#include "engine/nodes/Node.h"

class MVUIMiniMap : public engine::Node {
  public:
    static MVUIMiniMap* create();
    bool init() override;

    void reload();
    void startRun(float duration);
    void winBoss();
    void showTrainingLayer(bool on);

  protected:
    MVUIMiniMap() = default;
};
