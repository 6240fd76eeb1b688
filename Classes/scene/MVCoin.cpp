/*
 * Moves one coin through its states from update: waiting or bouncing, then flying, then paid.
 * spawn takes a matching idle coin from a list shared by the process or creates one, and arm sets
 * either back to the start. startAnimation adds the bounce, while a tap, the end of the wait or
 * the direct flag leads to endCoinShow, which starts the flight. On arrival pay credits the
 * manager, then finish hides the coin and lists it for reuse or removes it. Since arm resets
 * amount and seeds, a caller sets them after spawn.
 */
#include "Classes/scene/MVCoin.h"

#include <algorithm>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGoldShopData.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVSounds.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/Sprite.h"
#include "engine/time/Random.h"

namespace {

constexpr int kCoinZ = 71;
constexpr float kFirstJumpSeconds = 0.4f;
constexpr float kSecondJumpSeconds = 0.2f;
constexpr float kFirstJumpHeight = 100.f;
constexpr float kSecondJumpHeight = 50.f;
constexpr float kFlightScale = 0.8f;

const char* pictureFor(bool isGold) {
    return isGold ? "item/seed.png" : "item/een.png";
}

// Paid coins, newest last. Raw pointers: a coin leaves the list when it is reused or destroyed.
std::vector<MVCoin*>& idleCoins() {
    static std::vector<MVCoin*> coins;
    return coins;
}

int randomModulo(int n) {
    return engine::Random::rand() % n;
}

// The offset of a jump at progress t: up and down once over the straight line to `delta`.
engine::Vec2 jumpOffset(const engine::Vec2& delta, float height, float t) {
    // The arc term is zero at both ends and highest in the middle: with height 100 it adds 75 at t
    // = 0.25 and 100 at t = 0.5.
    const float frac = t >= 1.f ? 0.f : t;
    return engine::Vec2(delta.x * t, height * 4.f * frac * (1.f - frac) + delta.y * t);
}

engine::Vec2 cubicBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                         const engine::Vec2& p3, float t) {
    // The four weights add up to 1, so t = 0 gives p0 and t = 1 gives p3. At t = 0.5 they are
    // 0.125, 0.375, 0.375 and 0.125.
    const float u = 1.f - t;
    const float a = u * u * u, b = 3.f * t * u * u, c = 3.f * t * t * u, d = t * t * t;
    return engine::Vec2(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

}  // namespace

MVCoin* MVCoin::create(bool isGold, bool direct, const engine::Vec2& position) {
    auto* coin = new MVCoin();
    if (coin->init(isGold, direct, position)) {
        coin->autorelease();
        return coin;
    }
    delete coin;
    return nullptr;
}

MVCoin* MVCoin::spawn(engine::Node* layer, bool isGold, bool direct, const engine::Vec2& position) {
    auto& idle = idleCoins();
    // Searches from the newest coin back. The test runs before the decrement, so i is a valid
    // index in the body and an empty list skips the loop.
    for (size_t i = idle.size(); i-- > 0;) {
        MVCoin* coin = idle[i];
        // arm changes neither the parent nor the picture, so both must already match.
        if (coin->getParent() != layer || coin->isGold != isGold) continue;
        // The coin leaves the list before it is armed, otherwise a later spawn could hand out a
        // coin that is in use.
        idle.erase(idle.begin() + static_cast<std::ptrdiff_t>(i));
        coin->arm(direct, position);
        return coin;
    }
    MVCoin* coin = create(isGold, direct, position);
    if (coin != nullptr) layer->addChild(coin, kCoinZ);
    return coin;
}

size_t MVCoin::pooledCount() {
    return idleCoins().size();
}

MVCoin::~MVCoin() {
    // An idle coin can be destroyed together with its layer. Without this the list would keep a
    // dangling pointer; for a coin that is not listed nothing changes.
    auto& idle = idleCoins();
    idle.erase(std::remove(idle.begin(), idle.end(), this), idle.end());
}

bool MVCoin::init(bool gold, bool direct, const engine::Vec2& position) {
    if (!engine::Node::init()) return false;
    isGold = gold;
    coinSprite = engine::Sprite::create(pictureFor(gold));
    // Without its picture the coin still flies and pays (the missing file is logged once).
    if (coinSprite == nullptr) coinSprite = engine::Sprite::create();
    addChild(coinSprite, kCoinZ);

    listener_ = engine::EventListenerTouchOneByOne::create();
    // Does not take the touch: the same tap also pulls.
    listener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return onTouchBegan(touch->getLocation());
    };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                  coinSprite);
    scheduleUpdate();
    // Comes last because arm uses both the sprite and the listener.
    arm(direct, position);
    return true;
}

void MVCoin::arm(bool direct, const engine::Vec2& position) {
    if (!listener_->isRegistered())
        engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                      coinSprite);
    amount = 0.0;
    seeds = 1.0;
    jump_ = 0;
    phaseTime_ = 0.f;
    setVisible(true);
    coinSprite->setScale(1.f);
    coinSprite->setPosition(position);
    waitLeft_ = kWaitSeconds;
    // Must be set before the direct call below: a reused coin is still kPaid here, and endCoinShow
    // ignores a paid coin.
    state_ = kWaiting;
    listener_->setEnabled(!direct);
    if (direct) endCoinShow(0.f);
}

void MVCoin::startAnimation(const engine::Vec2& p) {
    // A flying or paid coin does not bounce, so the call has no effect on a direct coin.
    if (state_ != kWaiting && state_ != kBouncing) return;
    coinSprite->setPosition(p);
    // With remainders of 0 to 99 and 0 to 49, dx lies between -50 and 49 and dy between -120 and
    // -71.
    const float dx = static_cast<float>(randomModulo(100) - 50);
    float dy = static_cast<float>(randomModulo(50) - 20 - 100);
    // Coins land on the floor line, never below it.
    const float floor = Glimmora::ad_height + 350.f;
    // With the floor at 350, a coin at 400 and dy = -100 would land at 300, so dy becomes -50. A
    // start below the floor gets a positive dy and lands up on it.
    if (p.y + dy < floor) dy = floor - p.y;
    jump_ = 0;
    phaseTime_ = 0.f;
    jumpStart_ = p;
    jumpDelta_ = engine::Vec2(dx, dy);
    state_ = kBouncing;
}

void MVCoin::endCoinShow(float) {
    // A tap and the end of the wait can both ask; the coin flies (and pays) once.
    if (state_ == kFlying || state_ == kPaid) return;
    MVSounds::playSE(MVSound::kCoin);
    listener_->setEnabled(false);
    coinSprite->setScale(kFlightScale);
    const engine::Vec2 p = coinSprite->getPosition();
    flightStart_ = p;
    // The first control point equals the start, so the curve leaves slowly and heads for the
    // second one, whose height is halfway between the coin and the top of the game area.
    control1_ = p;
    control2_ =
        engine::Vec2(static_cast<float>(randomModulo(1280) - 320), p.y + (Glimmora::game_height - p.y) / 2.f);
    flightEnd_ = counterPosition(isGold);
    phaseTime_ = 0.f;
    state_ = kFlying;
}

engine::Vec2 MVCoin::counterPosition(bool gold) {
    return engine::Vec2(490.f, Glimmora::game_height - (gold ? 78.f : 34.f));
}

void MVCoin::update(float dt) {
    switch (state_) {
        case kPaid:
            return;
        case kBouncing: {
            phaseTime_ += dt;
            const float length = jump_ == 0 ? kFirstJumpSeconds : kSecondJumpSeconds;
            const float height = jump_ == 0 ? kFirstJumpHeight : kSecondJumpHeight;
            const float t = std::min(phaseTime_ / length, 1.f);
            coinSprite->setPosition(jumpStart_ + jumpOffset(jumpDelta_, height, t));
            if (t >= 1.f) {
                // Keeps the time left over for the second jump: 0.45 s into a 0.4 s jump leaves
                // 0.05 s.
                phaseTime_ -= length;
                jumpStart_ = jumpStart_ + jumpDelta_;
                // A first jump of 40 to the side is followed by one of 20, which lands at the same
                // height because its y is zero.
                jumpDelta_ = engine::Vec2(jumpDelta_.x / 2.f, 0.f);
                if (++jump_ == 2) state_ = kWaiting;
            }
            break;
        }
        case kWaiting:
            break;
        case kFlying: {
            phaseTime_ += dt;
            const float t = std::min(phaseTime_ / kFlightSeconds, 1.f);
            coinSprite->setPosition(cubicBezier(flightStart_, control1_, control2_, flightEnd_, t));
            if (t >= 1.f) {
                pay();
                finish();
            }
            return;
        }
    }
    // The wait runs from the coin's creation, bounce included.
    waitLeft_ -= dt;
    if (waitLeft_ <= 0.f) endCoinShow(0.f);
}

void MVCoin::pay() {
    auto* manager = MVGameManager::getInstance();
    if (isGold) {
        // A golden seed pays by seeds alone and ignores amount. For an acorn, amount 50 with a
        // multiplier of 1.5 adds 75.
        manager->addGold(seeds);
        return;
    }
    // The pickup multiplier is a single-precision number.
    const float multiplier = static_cast<float>(
        manager->getGoldShopValue(MVGoldShopData::kCoinGain, manager->getCoinScaleLevel()));
    manager->setNowCoin(manager->coin + static_cast<double>(multiplier) * amount);
}

void MVCoin::finish() {
    state_ = kPaid;
    setVisible(false);
    auto& idle = idleCoins();
    if (idle.size() < kPoolLimit) {
        idle.push_back(this);
        return;
    }
    // The pool is full: this coin goes for good. It may be running its own update: keep it alive
    // until the end of the frame.
    retain();
    autorelease();
    removeFromParent();
}

bool MVCoin::onTouchBegan(const engine::Vec2& location) {
    if (state_ != kBouncing && state_ != kWaiting) return false;
    // The sprite is a child of the coin, so its box is in the coin's space and the touch has to be
    // converted first.
    if (coinSprite->getBoundingBox().containsPoint(convertToNodeSpace(location))) endCoinShow(0.f);
    return false;
}
