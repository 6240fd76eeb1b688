#pragma once
// Timed changes of a node. An action runs on one node at a time; `clone()` gives a fresh copy for
// another. Interval actions see their progress as t in [0, 1]; when their time is up they receive
// exactly t = 1, so fixed-step frames end on the exact end state.
#include <cstddef>

#include "engine/actions/ActionPool.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    // Every action's memory is recycled (see ActionPool.h).
    static void* operator new(std::size_t size) { return actionpool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { actionpool::deallocate(p, size); }

    virtual Action* clone() const = 0;
    // The opposite action, or nullptr (logged) when there is none.
    virtual Action* reverse() const;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped; the target is cleared.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies progress t (0 … 1, easing may overshoot).
    virtual void update(float t);
    // Objects a step of this action reads besides the action itself (inner actions, the block of a
    // sequence's steps), at most `capacity`; the action manager fetches them ahead of their turn.
    // They must stay where they are for the action's life.
    virtual int prefetchTargets(const void** out, int capacity) const;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// `inner` and what it reads, for actions that wrap one other action.
int prefetchInner(const Action* inner, const void** out, int capacity);

class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

  protected:
    float duration_ = 0.f;
};

class ActionInterval : public FiniteTimeAction {
  public:
    // Times closer than this count as equal, so float frame times land on their boundaries.
    static constexpr double kTimeEpsilon = 1e-5;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    double getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;

  protected:
    bool initWithDuration(float d);
    double elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
  public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;

  protected:
    bool done_ = false;
};

// Runs another action faster or slower.
class Speed : public Action {
  public:
    static Speed* create(ActionInterval* action, float speed);
    Speed* clone() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    int prefetchTargets(const void** out, int capacity) const override;
    float getSpeed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }

  protected:
    RefPtr<ActionInterval> inner_;
    float speed_ = 1.f;
};

}  // namespace engine
