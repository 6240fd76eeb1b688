#pragma once
// Actions that take time: moves, scales, rotations, fades, tints, jumps, Bézier paths, blinking,
// delays, and the containers that combine them (sequence, spawn, repeat, repeat forever).
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

// The moves, jumps and Bézier paths. Moves add up: two running on one node at once both apply (a
// bob and a sway together), since whatever else moved the node is carried into the start position.
class StackingMove : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    // Where the node stands at progress t, from startPosition_.
    virtual Vec2 positionAt(float t) const = 0;

    Vec2 startPosition_;
    Vec2 previousPosition_;
};

class MoveBy : public StackingMove {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

  protected:
    Vec2 positionAt(float t) const override;
    Vec2 delta_;
};

class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

  protected:
    Vec2 positionAt(float t) const override;
    Vec2 end_;
    Vec2 originalStart_;
};

class JumpBy : public StackingMove {
  public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

  protected:
    Vec2 positionAt(float t) const override;
    Vec2 delta_;
    float height_ = 0.f;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;

  protected:
    Vec2 end_;
};

struct BezierConfig {
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
    Vec2 endPosition;
};

// Cubic Bézier relative to the start position.
class BezierBy : public StackingMove {
  public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

  protected:
    Vec2 positionAt(float t) const override;
    BezierConfig config_;
};

// Cubic Bézier through absolute control points.
class BezierTo : public BezierBy {
  public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;

  protected:
    BezierConfig absolute_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float startX_ = 1.f, startY_ = 1.f, endX_ = 1.f, endY_ = 1.f;
};

class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

  protected:
    float byX_ = 1.f, byY_ = 1.f;
};

// Degrees clockwise, straight from the current angle to the given one.
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float start_ = 0.f, end_ = 0.f;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float by_ = 0.f, start_ = 0.f;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    uint8_t start_ = 255, end_ = 255;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color) {
        return create(duration, color.r, color.g, color.b);
    }
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Color3B start_, end_;
};

class TintBy : public ActionInterval {
  public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B start_;
};

// `times` blinks over the duration; the node's own visibility comes back when it ends or stops.
class Blink : public ActionInterval {
  public:
    static Blink* create(float duration, int times);
    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  protected:
    int times_ = 1;
    bool originalVisible_ = true;
};

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float) override {}
};

// Runs its actions one after the other; each starts when the one before has ended.
class Sequence : public ActionInterval {
  public:
    // Actions up to the first nullptr: `Sequence::create(a, b, nullptr)`.
    template <typename... Actions>
    static Sequence* create(Actions... actions) {
        static_assert((std::is_convertible_v<Actions, FiniteTimeAction*> && ...));
        FiniteTimeAction* const list[] = {static_cast<FiniteTimeAction*>(actions)...};
        return createWithArray(list, sizeof...(Actions));
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) {
        return createWithVector(actions);
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithArray(FiniteTimeAction* const* actions, size_t size);
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    int prefetchTargets(const void** out, int capacity) const override;

  protected:
    // Everything a frame reads about one step sits together, in one block for the whole sequence.
    struct Step {
        RefPtr<FiniteTimeAction> action;
        double start = 0;  // time into the sequence at which the step begins
        bool started = false, finished = false;
    };
    std::vector<Step, actionpool::Allocator<Step>> steps_;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    template <typename... Actions>
    static Spawn* create(Actions... actions) {
        static_assert((std::is_convertible_v<Actions, FiniteTimeAction*> && ...));
        return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) { return createWithVector(actions); }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    int prefetchTargets(const void** out, int capacity) const override;

  protected:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<uint8_t> finished_;
};

class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    int prefetchTargets(const void** out, int capacity) const override;

  protected:
    RefPtr<FiniteTimeAction> inner_;
    unsigned int times_ = 1;
    unsigned int done_ = 0;
    bool innerRunning_ = false;
};

// Never ends; time left over when the inner action ends carries into the next round.
class RepeatForever : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    int prefetchTargets(const void** out, int capacity) const override;

  protected:
    RefPtr<ActionInterval> inner_;
};

}  // namespace engine
