#pragma once
// Easing: wraps an interval action and reshapes its progress curve. The curve always maps 0 to 0
// and 1 to 1, so an eased action ends exactly where the plain one would.
#include "engine/actions/ActionInterval.h"

namespace engine {

class ActionEase : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    int prefetchTargets(const void** out, int capacity) const override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

    // The easing curve itself; public so tests and tools can sample it.
    virtual float ease(float t) const = 0;

  protected:
    bool initWithAction(ActionInterval* action);
    // A new E easing `action`, autoreleased; nullptr without an action.
    template <typename E>
    static E* wrap(ActionInterval* action);
    // The inner action's reverse eased by E with the same parameters, or nullptr without one.
    template <typename E, typename... Params>
    ActionEase* reversedAs(Params... params) const;

    RefPtr<ActionInterval> inner_;
};

// Curves with a rate: t^rate in, 1 − (1 − t)^rate out, both halves in-out.
class EaseRateAction : public ActionEase {
  public:
    float getRate() const { return rate_; }

  protected:
    float rate_ = 2.f;
};

// Elastic curves overshoot and oscillate; `period` is the length of one oscillation (0.3 default).
class EaseElastic : public ActionEase {
  public:
    float getPeriod() const { return period_; }

  protected:
    float period_ = 0.3f;
};

// One curve: `create` takes the inner action, then the curve's own parameter if it has one.
#define ENGINE_DECLARE_EASE(Name, Base, ...)                                    \
    class Name : public Base {                                                  \
      public:                                                                   \
        static Name* create(ActionInterval* action __VA_OPT__(, ) __VA_ARGS__); \
        Name* clone() const override;                                           \
        ActionEase* reverse() const override;                                   \
        float ease(float t) const override;                                     \
    };
ENGINE_DECLARE_EASE(EaseIn, EaseRateAction, float rate)
ENGINE_DECLARE_EASE(EaseOut, EaseRateAction, float rate)
ENGINE_DECLARE_EASE(EaseInOut, EaseRateAction, float rate)
ENGINE_DECLARE_EASE(EaseSineIn, ActionEase)
ENGINE_DECLARE_EASE(EaseSineOut, ActionEase)
ENGINE_DECLARE_EASE(EaseSineInOut, ActionEase)
ENGINE_DECLARE_EASE(EaseExponentialIn, ActionEase)
ENGINE_DECLARE_EASE(EaseExponentialOut, ActionEase)
ENGINE_DECLARE_EASE(EaseExponentialInOut, ActionEase)
ENGINE_DECLARE_EASE(EaseBackIn, ActionEase)
ENGINE_DECLARE_EASE(EaseBackOut, ActionEase)
ENGINE_DECLARE_EASE(EaseBackInOut, ActionEase)
ENGINE_DECLARE_EASE(EaseBounceIn, ActionEase)
ENGINE_DECLARE_EASE(EaseBounceOut, ActionEase)
ENGINE_DECLARE_EASE(EaseBounceInOut, ActionEase)
ENGINE_DECLARE_EASE(EaseElasticIn, EaseElastic, float period = 0.3f)
ENGINE_DECLARE_EASE(EaseElasticOut, EaseElastic, float period = 0.3f)
ENGINE_DECLARE_EASE(EaseElasticInOut, EaseElastic, float period = 0.3f)
#undef ENGINE_DECLARE_EASE

}  // namespace engine
