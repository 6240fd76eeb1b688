/*
 * Turns frame time into progress for the base kinds of action. startWithTarget binds the node and
 * resets the run, step(dt) works out a progress value and hands it to the virtual update, and stop
 * clears the target. Intervals derive progress from elapsed time and instants send 1 at once,
 * while Speed only scales dt for the action it wraps.
 */
#include "engine/actions/Action.h"

#include <algorithm>
#include <typeinfo>

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

Action* Action::reverse() const {
    logWarn("action %s has no reverse", typeid(*this).name());
    return nullptr;
}

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() {
    // originalTarget_ is kept; a null target_ is how updates and wrappers notice a stop.
    target_ = nullptr;
}
void Action::step(float) {}
void Action::update(float) {}
int Action::prefetchTargets(const void**, int) const {
    return 0;
}

// With room for 3, a two-step Sequence as `inner` yields itself, its block of steps and its first
// step.
int prefetchInner(const Action* inner, const void** out, int capacity) {
    if (!inner || capacity <= 0) return 0;
    out[0] = inner;
    return 1 + inner->prefetchTargets(out + 1, capacity - 1);
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    Action::reverse();
    return nullptr;
}

bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(0.f, d);
    elapsed_ = 0;
    return true;
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = 1.f;
    // Uses the same tolerance as isDone, so the step that completes the action sends exactly 1. A
    // zero duration skips the division.
    if (duration_ > 0.f && elapsed_ + kTimeEpsilon < duration_) {
        t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    }
    update(t);
}

ActionInterval* ActionInterval::reverse() const {
    Action::reverse();
    return nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before update, since a callback run there may release this object.
    done_ = true;
    update(1.f);
}

ActionInstant* ActionInstant::reverse() const {
    Action::reverse();
    return nullptr;
}

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) return nullptr;
    auto* s = new Speed();
    s->inner_ = action;
    s->speed_ = speed;
    return autoreleased(s);
}

Speed* Speed::clone() const {
    return Speed::create(inner_->clone(), speed_);
}
bool Speed::isDone() const {
    return inner_->isDone();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    inner_->step(dt * speed_);
}
int Speed::prefetchTargets(const void** out, int capacity) const {
    return prefetchInner(inner_.get(), out, capacity);
}

}  // namespace engine
