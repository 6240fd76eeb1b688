#pragma once
// The strip in the HUD that shows how far the pair has walked through the field.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

class MVUIMiniMap : public engine::Node {
  public:
    static MVUIMiniMap* create();
    bool init() override;

    void reload();
    float calcPlayerX() const;
    void startRun(float duration);
    void winBoss();
    void showTrainingLayer(bool on);

    // "ui/stage/%02d.png" of the picture that serves field `field` (fields past 20 cycle).
    static std::string fieldPicturePath(int field);

    engine::Sprite* nextFieldSprite = nullptr;
    engine::Sprite* fieldSprite = nullptr;
    engine::Sprite* prevFieldSprite = nullptr;
    engine::Sprite* playerIcon = nullptr;
    engine::LayerColor* trainingLayer = nullptr;
    std::vector<engine::RefPtr<engine::Sprite>> stageMarks;

  protected:
    MVUIMiniMap() = default;
};
