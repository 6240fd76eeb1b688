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
    RefPtr<ActionInterval> inner_;
};

// Curves with a rate: t^rate in, 1 − (1 − t)^rate out, both halves in-out.
class EaseRateAction : public ActionEase {
  public:
    float getRate() const { return rate_; }

  protected:
    float rate_ = 2.f;
};

#define ENGINE_DECLARE_EASE_RATE(Name)                           \
    class Name : public EaseRateAction {                         \
      public:                                                    \
        static Name* create(ActionInterval* action, float rate); \
        Name* clone() const override;                            \
        ActionEase* reverse() const override;                    \
        float ease(float t) const override;                      \
    };
ENGINE_DECLARE_EASE_RATE(EaseIn)
ENGINE_DECLARE_EASE_RATE(EaseOut)
ENGINE_DECLARE_EASE_RATE(EaseInOut)
#undef ENGINE_DECLARE_EASE_RATE

#define ENGINE_DECLARE_EASE(Name)                    \
    class Name : public ActionEase {                 \
      public:                                        \
        static Name* create(ActionInterval* action); \
        Name* clone() const override;                \
        ActionEase* reverse() const override;        \
        float ease(float t) const override;          \
    };
ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE(EaseExponentialIn)
ENGINE_DECLARE_EASE(EaseExponentialOut)
ENGINE_DECLARE_EASE(EaseExponentialInOut)
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)
ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBounceInOut)
#undef ENGINE_DECLARE_EASE

// Elastic curves overshoot and oscillate; `period` is the length of one oscillation (0.3 default).
class EaseElastic : public ActionEase {
  public:
    float getPeriod() const { return period_; }

  protected:
    float period_ = 0.3f;
};

#define ENGINE_DECLARE_EASE_ELASTIC(Name)                                 \
    class Name : public EaseElastic {                                     \
      public:                                                             \
        static Name* create(ActionInterval* action, float period = 0.3f); \
        Name* clone() const override;                                     \
        ActionEase* reverse() const override;                             \
        float ease(float t) const override;                               \
    };
ENGINE_DECLARE_EASE_ELASTIC(EaseElasticIn)
ENGINE_DECLARE_EASE_ELASTIC(EaseElasticOut)
ENGINE_DECLARE_EASE_ELASTIC(EaseElasticInOut)
#undef ENGINE_DECLARE_EASE_ELASTIC

}  // namespace engine
