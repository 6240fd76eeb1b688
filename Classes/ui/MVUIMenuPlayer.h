#pragma once
// Tab 0's panel: the pair's card with its level-up button, and the style chooser.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"

class MVUIMenuPlayer : public engine::Node {
  public:
    static constexpr int kStyleCount = 5;

    static MVUIMenuPlayer* create();
    bool init() override;

    void reload();
    void onTouchLvUpButton(engine::Ref* sender);
    void changeStyle(int style);
    // The pair can be levelled now (or the tutorial shows the button as if it could).
    static bool isAffordable();

    engine::Sprite* playerCard = nullptr;
    engine::Sprite* styleCard = nullptr;
    std::vector<engine::RefPtr<engine::Button>> styleButtons;

  protected:
    MVUIMenuPlayer() = default;
    ~MVUIMenuPlayer() override;

  private:
    void initPlayer();
    void initMorph();

    engine::ListenerId reloadListener_ = 0;
    engine::ListenerId levelListener_ = 0;
};
