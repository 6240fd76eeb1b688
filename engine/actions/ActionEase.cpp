/*
 * Bends the progress of a wrapped interval action. The ease counts the time itself: its inherited
 * step calls update, which passes the eased value to the inner action's update, so the inner
 * action's own step is not used. The macros stamp out create, clone, reverse and the curve for
 * each class, relying on wrap and reversedAs for construction. Starting and stopping are passed on
 * to the inner action, which needs the target as well.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Overshoot of the back curves: about 10 % past the end.
constexpr float kBackOvershoot = 1.70158f;

// Progress 0.5 falls in the second arc: shifted by 1.5 / 2.75 it becomes about -0.045, whose
// scaled square is 0.0156, giving 0.7656.
float bounceOut(float t) {
    // Four parabolic arcs of decreasing height that touch 1 at their ends.
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        // Moves the arc's lowest point, at t = 1.5 / 2.75, to zero, so the square vanishes there
        // and the curve dips to 0.75. The later arcs do the same with shallower dips.
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float elasticOut(float t, float period) {
    // The ends are returned outright because at 1 the decaying term is still 2^-10, about 0.001,
    // and the formula need not give exactly 1.
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    // A quarter period of shift makes the sine start at -1, so the curve leaves from 0. With
    // period 0.3 it first peaks near t = 0.15, at about 1.35. The period must not be 0; the
    // elastic create functions replace such values by 0.3.
    float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period) + 1.f;
}

}  // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // The duration is read once here; changing the inner action's duration later does not change
    // the ease.
    initWithDuration(action->getDuration());
    inner_ = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action has no target if it was never started or has already been stopped.
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

int ActionEase::prefetchTargets(const void** out, int capacity) const {
    return prefetchInner(inner_.get(), out, capacity);
}

void ActionEase::update(float t) {
    // The ends bypass the curve because some formulas miss them: EaseExponentialIn gives about
    // 0.001 at 0. In between, the result is passed on unclamped, so back and elastic curves can go
    // below 0 or above 1.
    inner_->update(t >= 1.f ? 1.f : (t <= 0.f ? 0.f : ease(t)));
}

template <typename E>
E* ActionEase::wrap(ActionInterval* action) {
    if (!action) return nullptr;
    auto* e = new E();
    // The result needs no check, as a null action was turned away above.
    e->initWithAction(action);
    return autoreleased(e);
}

// Reversing swaps both the motion and the curve, so the way back mirrors the way there: EaseIn
// with rate 2 is at 0.0625 after a quarter, and EaseOut is at 0.9375 after three quarters. An
// inner action without a reverse, such as MoveTo, makes this return nullptr.
template <typename E, typename... Params>
ActionEase* ActionEase::reversedAs(Params... params) const {
    ActionInterval* r = inner_->reverse();
    return r ? E::create(r, params...) : nullptr;
}

// Formula is the whole body of ease and must return on every path. A comma outside parentheses
// would split it into two macro arguments.
#define ENGINE_DEFINE_EASE_RATE(Name, Reverse, Formula)      \
    Name* Name::create(ActionInterval* action, float rate) { \
        Name* e = wrap<Name>(action);                        \
        if (e) e->rate_ = rate;                              \
        return e;                                            \
    }                                                        \
    Name* Name::clone() const {                              \
        return Name::create(inner_->clone(), rate_);         \
    }                                                        \
    ActionEase* Name::reverse() const {                      \
        return reversedAs<Reverse>(rate_);                   \
    }                                                        \
    float Name::ease(float t) const {                        \
        Formula                                              \
    }

// The reverse keeps the same rate. With rate 2, EaseInOut gives 0.125 at t = 0.25 and 0.875 at
// 0.75, its halves meeting at 0.5.
ENGINE_DEFINE_EASE_RATE(EaseIn, EaseOut, return std::pow(t, rate_);)
ENGINE_DEFINE_EASE_RATE(EaseOut, EaseIn, return 1.f - std::pow(1.f - t, rate_);)
ENGINE_DEFINE_EASE_RATE(EaseInOut, EaseInOut, {
    float u = t * 2.f;
    if (u < 1.f) return 0.5f * std::pow(u, rate_);
    return 1.f - 0.5f * std::pow(2.f - u, rate_);
})
#undef ENGINE_DEFINE_EASE_RATE

#define ENGINE_DEFINE_EASE(Name, Reverse, Formula) \
    Name* Name::create(ActionInterval* action) {   \
        return wrap<Name>(action);                 \
    }                                              \
    Name* Name::clone() const {                    \
        return Name::create(inner_->clone());      \
    }                                              \
    ActionEase* Name::reverse() const {            \
        return reversedAs<Reverse>();              \
    }                                              \
    float Name::ease(float t) const {              \
        Formula                                    \
    }

ENGINE_DEFINE_EASE(EaseSineIn, EaseSineOut, return 1.f - std::cos(t * kPi / 2.f);)
ENGINE_DEFINE_EASE(EaseSineOut, EaseSineIn, return std::sin(t * kPi / 2.f);)
ENGINE_DEFINE_EASE(EaseSineInOut, EaseSineInOut, return 0.5f * (1.f - std::cos(t * kPi));)
ENGINE_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, return std::pow(2.f, 10.f * (t - 1.f));)
ENGINE_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, return 1.f - std::pow(2.f, -10.f * t);)
ENGINE_DEFINE_EASE(EaseExponentialInOut, EaseExponentialInOut, {
    if (t < 0.5f) return 0.5f * std::pow(2.f, 10.f * (2.f * t - 1.f));
    return 1.f - 0.5f * std::pow(2.f, -10.f * (2.f * t - 1.f));
})
ENGINE_DEFINE_EASE(EaseBackIn, EaseBackOut, return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot);)
ENGINE_DEFINE_EASE(EaseBackOut, EaseBackIn, {
    float u = t - 1.f;
    return u * u * ((kBackOvershoot + 1.f) * u + kBackOvershoot) + 1.f;
})
ENGINE_DEFINE_EASE(EaseBackInOut, EaseBackInOut, {
    const float s = kBackOvershoot * 1.525f;
    float u = t * 2.f;
    if (u < 1.f) return 0.5f * (u * u * ((s + 1.f) * u - s));
    u -= 2.f;
    return 0.5f * (u * u * ((s + 1.f) * u + s)) + 1.f;
})
ENGINE_DEFINE_EASE(EaseBounceIn, EaseBounceOut, return 1.f - bounceOut(1.f - t);)
ENGINE_DEFINE_EASE(EaseBounceOut, EaseBounceIn, return bounceOut(t);)
ENGINE_DEFINE_EASE(EaseBounceInOut, EaseBounceInOut, {
    if (t < 0.5f) return 0.5f * (1.f - bounceOut(1.f - 2.f * t));
    return 0.5f * bounceOut(2.f * t - 1.f) + 0.5f;
})
#undef ENGINE_DEFINE_EASE

#define ENGINE_DEFINE_EASE_ELASTIC(Name, Reverse, Formula)     \
    Name* Name::create(ActionInterval* action, float period) { \
        Name* e = wrap<Name>(action);                          \
        if (e) e->period_ = period > 0.f ? period : 0.3f;      \
        return e;                                              \
    }                                                          \
    Name* Name::clone() const {                                \
        return Name::create(inner_->clone(), period_);         \
    }                                                          \
    ActionEase* Name::reverse() const {                        \
        return reversedAs<Reverse>(period_);                   \
    }                                                          \
    float Name::ease(float t) const {                          \
        Formula                                                \
    }

ENGINE_DEFINE_EASE_ELASTIC(EaseElasticIn, EaseElasticOut, return 1.f - elasticOut(1.f - t, period_);)
ENGINE_DEFINE_EASE_ELASTIC(EaseElasticOut, EaseElasticIn, return elasticOut(t, period_);)
ENGINE_DEFINE_EASE_ELASTIC(EaseElasticInOut, EaseElasticInOut, {
    if (t < 0.5f) return 0.5f * (1.f - elasticOut(1.f - 2.f * t, period_ * 1.5f));
    return 0.5f * elasticOut(2.f * t - 1.f, period_ * 1.5f) + 0.5f;
})
#undef ENGINE_DEFINE_EASE_ELASTIC

}  // namespace engine
