#pragma once
// The magic cat: it flies in from the top right, hovers for twenty seconds of unpaused time and
// leaves; tapped while it is in, it drops a treasure and leaves at once. It is made on its first
// appearance and stays on the layer, hidden, between visits.
#include "Classes/ui/MVShowGold.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"

namespace engine {
class Sprite;
class EventListenerTouchOneByOne;
}  // namespace engine

class MVBonusChara : public engine::Node {
  public:
    enum State { kHidden, kFlyingIn, kHovering, kLeaving };

    static constexpr float kStaySeconds = 20.0f;
    // Drops whose slot may offer the video instead of a treasure (slot = drops so far, below ten).
    static constexpr int kVideoSlots[10] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0};

    static MVBonusChara* create();
    bool init() override;

    void appear();
    void disAppear(float);
    // The stay clock, every frame; stands still while the game is paused.
    void updateCheck(float dt);
    // Draws a treasure and raises "pz_event_show_treasure" from where the cat is.
    void showTreasure();
    void drop() { showTreasure(); }
    // Hidden again, waiting for the next visit.
    void removeNode();

    // The drop table: the kind and amount of the next treasure, counting the drop in
    // "ud_mv_bonus_chara_count" (not while the cat's tutorial is shown).
    static TreasureDrop drawTreasure();

    State getState() const { return state_; }

    engine::Sprite* charaSprite = nullptr;
    float stayTimer = 0.f;

  protected:
    MVBonusChara() = default;

  private:
    void onArrive();
    bool onTouchBegan(const engine::Vec2& location);

    State state_ = kHidden;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};
