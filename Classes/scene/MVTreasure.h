#pragma once
// The magic cat's treasure: it falls from the cat and lies on the field until tapped; collected, it
// pays acorns or seeds through flying coins, starts a skill for free or offers the cat's video.
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"

namespace engine {
class Sprite;
class EventListenerTouchOneByOne;
}  // namespace engine

class MVTreasure : public engine::Node {
  public:
    enum Kind { kAcorns = 0, kSeeds = 1, kFreeSkill = 2, kVideoOffer = 3, kKindCount = 4 };

    static MVTreasure* create();
    bool init() override;

    // Falls from p to its resting line.
    void startAnimation(const engine::Vec2& position);
    // Does what its kind does, then removes itself; once.
    void onCollect();
    bool isCollected() const { return collected_; }

    double amount = 0.0;
    int kind = kAcorns;
    engine::Sprite* treasureSprite = nullptr;

  protected:
    MVTreasure() = default;
    ~MVTreasure() override;

  private:
    void payOut() const;

    bool collected_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    engine::ListenerId tutorialListener_ = 0;
};
