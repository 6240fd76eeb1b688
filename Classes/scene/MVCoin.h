#pragma once
// One flying acorn or golden seed: it bounces out of the spawn point, waits up to ten seconds (or a
// tap on it), then flies to its counter at the top and pays its share on arrival.
//
// The coin moves its sprite itself every frame instead of through timed actions, and a paid coin
// stays on the layer hidden, ready for the next request: a screen full of coins then costs no
// allocation per frame.
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"

namespace engine {
class Sprite;
class EventListenerTouchOneByOne;
}  // namespace engine

class MVCoin : public engine::Node {
  public:
    enum State { kBouncing, kWaiting, kFlying, kPaid };

    static constexpr float kWaitSeconds = 10.0f;
    static constexpr float kFlightSeconds = 1.0f;
    // Paid coins kept per process for reuse; more than this are removed from their layer.
    static constexpr size_t kPoolLimit = 160;

    // A coin on no layer yet; a direct coin is already flying.
    static MVCoin* create(bool isGold, bool direct, const engine::Vec2& position);
    // A paid coin of `layer` showing the same picture, armed again; else a new coin added to the
    // layer at z 71.
    static MVCoin* spawn(engine::Node* layer, bool isGold, bool direct, const engine::Vec2& position);
    // Paid coins waiting for reuse (all layers).
    static size_t pooledCount();

    bool init(bool isGold, bool direct, const engine::Vec2& position);
    // The bounce out of p.
    void startAnimation(const engine::Vec2& position);
    // The flight to the counter; once per coin.
    void endCoinShow(float);
    void update(float dt) override;

    State getState() const { return state_; }
    bool isInFlight() const { return state_ != kPaid; }
    // Where the flight ends, in the layer's space.
    static engine::Vec2 counterPosition(bool isGold);

    double amount = 0.0;  // acorns: the coin's share before the pickup upgrade
    bool isGold = false;
    // Seeds this coin pays: one, unless a very large payout was folded into fewer coins.
    double seeds = 1.0;
    engine::Sprite* coinSprite = nullptr;

  protected:
    MVCoin() = default;
    using engine::Node::init;
    ~MVCoin() override;

  private:
    void arm(bool direct, const engine::Vec2& position);
    void pay();
    void finish();
    bool onTouchBegan(const engine::Vec2& location);

    State state_ = kPaid;
    float waitLeft_ = 0.f;
    // The bounce: two jumps, the second half as wide and half as high.
    int jump_ = 0;
    float phaseTime_ = 0.f;
    engine::Vec2 jumpStart_;
    engine::Vec2 jumpDelta_;
    // The flight: a cubic Bézier from start through the two control points.
    engine::Vec2 flightStart_, control1_, control2_, flightEnd_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};
