/*
 * Implements the actions that change a node over time and the containers that combine them.
 * startWithTarget records the node's state, and update(t) computes the value for that progress
 * from the recorded start, so most effects do not pile up rounding from frame to frame. Sequence,
 * Spawn and Repeat turn their own t back into seconds and pass each child its share, while
 * RepeatForever passes dt straight to its inner action. A child's update may run a callback that
 * stops the container, so the loops check target_ again before going on.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {
namespace {

// Returns `b` itself from t = 1 on, because the formula could miss it by a rounding error. Below 0
// it extrapolates, which eased progress can ask for.
float lerp(float a, float b, float t) {
    return t >= 1.f ? b : a + (b - a) * t;
}

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    if (t >= 1.f) return b;
    // Halfway from 0 to 255 is 127.5, which rounds to 128. The clamp matters for eased progress
    // below 0, as converting a negative float to uint8_t is undefined.
    float v = std::round(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
    return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}

// Adds a signed change and saturates: 200 plus 100 at t = 1 is 300 and becomes 255.
uint8_t addByte(uint8_t a, int16_t by, float t) {
    float v = std::round(static_cast<float>(a) + static_cast<float>(by) * t);
    return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}

// One coordinate of a cubic Bézier curve from `a` to `d`, with `b` and `c` as control points. At t
// = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1.f - t;
    return u * u * u * a + 3.f * t * u * u * b + 3.f * t * t * u * c + t * t * t * d;
}

}  // namespace

// --- moves ---

void StackingMove::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

// Lets several moves run on one node together. Say a move of 100 from x = 0 last put the node at
// 40 and something else pushed it to 50: the start shifts by 10, and at t = 0.5 the node goes to
// 60 and not to 50.
void StackingMove::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since our last step is carried along.
    startPosition_ += target_->getPosition() - previousPosition_;
    Vec2 p = positionAt(t);
    target_->setPosition(p);
    // Must match what was just set, or the next update would take this action's own movement for
    // someone else's and add it again.
    previousPosition_ = p;
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}
MoveBy* MoveBy::clone() const {
    return MoveBy::create(duration_, delta_);
}
MoveBy* MoveBy::reverse() const {
    return MoveBy::create(duration_, -delta_);
}

Vec2 MoveBy::positionAt(float t) const {
    return startPosition_ + delta_ * t;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}
MoveTo* MoveTo::clone() const {
    return MoveTo::create(duration_, end_);
}
MoveTo* MoveTo::reverse() const {
    // The starting point is not known before the action runs, so there is nothing to return to;
    // the call only logs that.
    Action::reverse();
    return nullptr;
}

// The distance is worked out at start, so the same action or a clone can begin from any place and
// still head for end_.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Keeps the untouched start, since update shifts startPosition_ when other moves act on the
    // node. The difference between the two is the drift that positionAt adds at the end.
    originalStart_ = startPosition_;
    delta_ = end_ - startPosition_;
}

Vec2 MoveTo::positionAt(float t) const {
    // At the end, land exactly on the target point (plus whatever other moves added).
    return t >= 1.f ? end_ + (startPosition_ - originalStart_) : startPosition_ + delta_ * t;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    // At least one jump, as zero would flatten the arc to a straight line.
    a->jumps_ = std::max(1, jumps);
    return autoreleased(a);
}
JumpBy* JumpBy::clone() const {
    return JumpBy::create(duration_, delta_, height_, jumps_);
}
JumpBy* JumpBy::reverse() const {
    return JumpBy::create(duration_, -delta_, height_, jumps_);
}

// Each jump is a parabola, 4h·f·(1 − f), over its own fraction f, laid on top of the straight
// path. With two jumps of height 80, t = 0.25 gives f = 0.5 and the full 80, plus a quarter of the
// vertical distance.
Vec2 JumpBy::positionAt(float t) const {
    // From t = 1 on the node stays on the straight path, even when easing overshoots and would
    // begin another jump.
    float frac = t >= 1.f ? 0.f : std::fmod(t * static_cast<float>(jumps_), 1.f);
    float y = height_ * 4.f * frac * (1.f - frac) + delta_.y * t;
    return startPosition_ + Vec2(delta_.x * t, y);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(1, jumps);
    return autoreleased(a);
}
JumpTo* JumpTo::clone() const {
    return JumpTo::create(duration_, end_, height_, jumps_);
}
JumpTo* JumpTo::reverse() const {
    Action::reverse();
    return nullptr;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Turns the target point into an offset, after which JumpBy's path applies. The base call must
    // come first because it sets startPosition_.
    delta_ = end_ - startPosition_;
}

// --- Bézier ---

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* a = new BezierBy();
    a->initWithDuration(duration);
    a->config_ = config;
    return autoreleased(a);
}
BezierBy* BezierBy::clone() const {
    return BezierBy::create(duration_, config_);
}
// Walks the same curve backwards. The points are offsets from the start, and the new start is the
// old end, so the control points swap places and endPosition is subtracted from both. Control
// points (0, 100) and (100, 100) with end (100, 0) become (0, 100) and (-100, 100) with end (-100,
// 0).
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return BezierBy::create(duration_, r);
}

Vec2 BezierBy::positionAt(float t) const {
    // Offsets are relative to the start, hence the 0 as first point. From t = 1 on the end is used
    // as given, free of rounding.
    Vec2 offset = t >= 1.f ? config_.endPosition
                           : Vec2(bezierAt(0.f, config_.controlPoint_1.x, config_.controlPoint_2.x,
                                           config_.endPosition.x, t),
                                  bezierAt(0.f, config_.controlPoint_1.y, config_.controlPoint_2.y,
                                           config_.endPosition.y, t));
    return startPosition_ + offset;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->initWithDuration(duration);
    a->absolute_ = config;
    return autoreleased(a);
}
BezierTo* BezierTo::clone() const {
    return BezierTo::create(duration_, absolute_);
}
BezierTo* BezierTo::reverse() const {
    Action::reverse();
    return nullptr;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // config_ is derived afresh on each start, while absolute_ stays as given, so clones and later
    // runs work from the original points.
    config_.controlPoint_1 = absolute_.controlPoint_1 - startPosition_;
    config_.controlPoint_2 = absolute_.controlPoint_2 - startPosition_;
    config_.endPosition = absolute_.endPosition - startPosition_;
}

// --- scale ---

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}
ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->byX_ = sx;
    a->byY_ = sy;
    return autoreleased(a);
}
ScaleBy* ScaleBy::clone() const {
    return ScaleBy::create(duration_, byX_, byY_);
}
ScaleBy* ScaleBy::reverse() const {
    // A factor of 2 is reversed by 0.5. Zero has no inverse, so it stays 0 and the division is
    // avoided.
    return ScaleBy::create(duration_, byX_ != 0.f ? 1.f / byX_ : 0.f, byY_ != 0.f ? 1.f / byY_ : 0.f);
}

void ScaleBy::startWithTarget(Node* target) {
    // ScaleTo reads the current scale first; the end values depend on it. A node at 1.5 with
    // factor 2 ends at 3.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// --- rotation ---

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->end_ = degrees;
    return autoreleased(a);
}
RotateTo* RotateTo::clone() const {
    return RotateTo::create(duration_, end_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateTo::update(float t) {
    // The angles are treated as plain numbers: going from 350 to 10 passes through 180, not across
    // 360.
    if (target_) target_->setRotation(lerp(start_, end_, t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->by_ = degrees;
    return autoreleased(a);
}
RotateBy* RotateBy::clone() const {
    return RotateBy::create(duration_, by_);
}
RotateBy* RotateBy::reverse() const {
    return RotateBy::create(duration_, -by_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // Written from the start angle each time, so unlike the moves it overwrites rotation applied
    // by others in the meantime.
    if (target_) target_->setRotation(start_ + by_ * t);
}

// --- opacity ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->end_ = opacity;
    return autoreleased(a);
}
FadeTo* FadeTo::clone() const {
    return FadeTo::create(duration_, end_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(start_, end_, t));
}

// Starts from the node's current opacity, not from 0, so a node that is already opaque shows no
// change. Set the opacity to 0 first for a full fade.
FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->end_ = 255;
    return autoreleased(a);
}
FadeIn* FadeIn::clone() const {
    return FadeIn::create(duration_);
}
// The reverse fades to 0, not to the opacity the node had before.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->end_ = 0;
    return autoreleased(a);
}
FadeOut* FadeOut::clone() const {
    return FadeOut::create(duration_);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// --- colour ---

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(duration);
    a->end_ = Color3B(r, g, b);
    return autoreleased(a);
}
TintTo* TintTo::clone() const {
    return TintTo::create(duration_, end_);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(
        Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->initWithDuration(duration);
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return autoreleased(a);
}
TintBy* TintBy::clone() const {
    return TintBy::create(duration_, dr_, dg_, db_);
}
TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts. If the tint was cut off at 0 or 255, the
    // reverse does not lead back to the first colour: 200 plus 100 stops at 255, and minus 100
    // then gives 155.
    return TintBy::create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                          static_cast<int16_t>(-db_));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    target_->setColor(
        Color3B(addByte(start_.r, dr_, t), addByte(start_.g, dg_, t), addByte(start_.b, db_, t)));
}

// --- blink ---

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    a->initWithDuration(duration);
    // At least one, because update divides by it.
    a->times_ = std::max(1, times);
    return autoreleased(a);
}
Blink* Blink::clone() const {
    return Blink::create(duration_, times_);
}
Blink* Blink::reverse() const {
    return Blink::create(duration_, times_);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Stopping halfway through a blink could leave the node hidden, so its visibility is put back.
    // This has to come before the base stop, which clears target_.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        // Ends on the visibility found at the start, so a node that was hidden is hidden again.
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink: hidden for the first half of its slice, shown for the second.
    float slice = 1.f / static_cast<float>(times_);
    // With two blinks the slice is 0.5: at t = 0.6 the remainder is 0.1 and the node is hidden, at
    // 0.8 it is 0.3 and the node is shown.
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.f);
}

// --- delay ---

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const {
    return DelayTime::create(duration_);
}
// A wait is the same in both directions; returning one keeps a Sequence with delays reversible.
DelayTime* DelayTime::reverse() const {
    return DelayTime::create(duration_);
}

// --- sequence ---

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return createWithArray(actions.data(), actions.size());
}

Sequence* Sequence::createWithArray(FiniteTimeAction* const* actions, size_t size) {
    auto* s = new Sequence();
    size_t count = 0;
    while (count < size && actions[count])
        ++count;
    s->steps_.reserve(count);
    // Summed in double so that long lists lose little precision before the total becomes a float.
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        s->steps_.push_back(Step{actions[i], total});
        total += actions[i]->getDuration();
    }
    s->initWithDuration(static_cast<float>(total));
    return autoreleased(s);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& step : steps_)
        copies.push_back(step.action->clone());
    return createWithVector(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        FiniteTimeAction* r = it->action->reverse();
        // One step without a reverse makes the whole sequence irreversible.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return createWithVector(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Only the flags are cleared here. update starts a step when its turn comes, so a MoveTo reads
    // the position its predecessors left.
    for (auto& step : steps_)
        step.started = step.finished = false;
}

void Sequence::stop() {
    for (auto& step : steps_) {
        // Finished steps were stopped by update and waiting ones never began, which leaves the
        // step in progress.
        if (step.started && !step.finished && step.action->getTarget()) step.action->stop();
    }
    ActionInterval::stop();
}

// One call can cross several steps. With steps of 0.5 s and 1 s, a jump to 0.6 s completes the
// first with update(1), then starts the second and gives it 0.1. The loop ends at the first step
// that is still running or not yet due.
void Sequence::update(float t) {
    const double time = t >= 1.f ? duration_ : static_cast<double>(t) * duration_;
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (!target_) return;  // a callback stopped us
        Step& step = steps_[i];
        if (step.finished) continue;
        // At t = 1 this check is skipped, so every remaining step is started and completed however
        // late the frame or however the start times were rounded.
        if (t < 1.f && time + kTimeEpsilon < step.start) break;
        FiniteTimeAction* a = step.action.get();
        if (!step.started) {
            step.started = true;
            a->startWithTarget(target_);
        }
        const double end = step.start + a->getDuration();
        if (t >= 1.f || time + kTimeEpsilon >= end) {
            // Marked before the update, because a callback in it may call stop on this sequence,
            // which then leaves this step alone.
            step.finished = true;
            a->update(1.f);
            if (a->getTarget()) a->stop();
        } else {
            // A step of length 0 does not reach this division: having passed the start check, it
            // already counts as ended.
            a->update(static_cast<float>((time - step.start) / a->getDuration()));
            break;
        }
    }
}

int Sequence::prefetchTargets(const void** out, int capacity) const {
    int n = 0;
    // The block of steps comes first, as update reads it to find the actions. steps_ is filled
    // only at creation, so its address holds. With room for 3, a sequence of four steps gives the
    // block and two actions.
    if (n < capacity && !steps_.empty()) out[n++] = steps_.data();
    for (size_t i = 0; i < steps_.size() && n < capacity; ++i)
        out[n++] = steps_[i].action.get();
    return n;
}

// --- spawn ---

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) break;
        s->actions_.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : actions_)
        copies.push_back(a->clone());
    return createWithVector(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto& a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return createWithVector(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // One flag per action, reset for a new run. Before the first start the list is empty, which is
    // why stop checks its size too.
    finished_.assign(actions_.size(), 0);
    // Everything starts now, so all the actions see the node as it is at this moment, apart from
    // what an earlier one changes while starting.
    for (auto& a : actions_)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
        if (!finished_[i] && actions_[i]->getTarget()) actions_[i]->stop();
    }
    ActionInterval::stop();
}

// Each action gets progress by its own length. With lengths 1 s and 2 s, t = 0.25 is 0.5 s, so the
// first gets 0.5 and the second 0.25. Shorter actions finish early and are skipped from then on.
void Spawn::update(float t) {
    const double time = t >= 1.f ? duration_ : static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        const double d = a->getDuration();
        if (t >= 1.f || time + kTimeEpsilon >= d) {
            // Set before the update for the same reason as in Sequence: a callback may stop the
            // spawn while this action is completing.
            finished_[i] = 1;
            a->update(1.f);
            if (a->getTarget()) a->stop();
        } else {
            a->update(static_cast<float>(time / d));
        }
    }
}

int Spawn::prefetchTargets(const void** out, int capacity) const {
    int n = 0;
    if (n < capacity && !actions_.empty()) out[n++] = actions_.data();
    for (size_t i = 0; i < actions_.size() && n < capacity; ++i)
        out[n++] = actions_[i].get();
    return n;
}

// --- repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    // Multiplied in double and then stored as a float. With `times` 0 the duration is 0 and the
    // inner action is not started at all.
    r->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    return autoreleased(r);
}

Repeat* Repeat::clone() const {
    return Repeat::create(inner_->clone(), times_);
}
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerRunning_ = times_ > 0;
    if (innerRunning_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // innerRunning_ keeps this from stopping an inner action whose last round is over.
    if (innerRunning_ && inner_->getTarget()) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const double innerDuration = inner_->getDuration();
    const double time = t >= 1.f ? duration_ : static_cast<double>(t) * duration_;
    // Completes as many rounds as the time covers. With a 0.5 s action repeated four times, t =
    // 0.6 is 1.2 s: two rounds complete and the third gets 0.4.
    while (done_ < times_) {
        if (!target_) return;
        const double loopEnd = (done_ + 1) * innerDuration;
        if (t >= 1.f || time + kTimeEpsilon >= loopEnd) {
            inner_->update(1.f);
            // A real stop and start between rounds lets the inner action tidy up and read the
            // node's state again, so a repeated MoveBy continues from where the last round ended.
            if (inner_->getTarget()) inner_->stop();
            innerRunning_ = false;
            ++done_;
            // The inner action's last update may have stopped this one, and then no new round may
            // begin.
            if (done_ < times_ && target_) {
                inner_->startWithTarget(target_);
                innerRunning_ = true;
            }
        } else {
            inner_->update(static_cast<float>((time - done_ * innerDuration) / innerDuration));
            break;
        }
    }
}

int Repeat::prefetchTargets(const void** out, int capacity) const {
    return prefetchInner(inner_.get(), out, capacity);
}

// --- repeat forever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = action;
    return autoreleased(r);
}

RepeatForever* RepeatForever::clone() const {
    return RepeatForever::create(inner_->clone());
}
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// Steps the inner action with real time and carries what exceeds a round into the next, so the
// loop does not drift. A 0.5 s action given 0.6 s is restarted and stepped by 0.1 s.
void RepeatForever::step(float dt) {
    inner_->step(dt);
    // An inner action of no length would spin here; it simply restarts every frame.
    int rounds = 0;
    // At most 1000 restarts per frame; with a very short action and a long frame, the time beyond
    // that is dropped.
    while (target_ && inner_->isDone() && rounds++ < 1000) {
        // Read before the restart, which sets the elapsed time back to 0.
        double over = inner_->getElapsed() - inner_->getDuration();
        if (inner_->getTarget()) inner_->stop();
        if (!target_) return;
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0.f) break;
        if (over > ActionInterval::kTimeEpsilon) {
            inner_->step(static_cast<float>(over));
        } else {
            break;
        }
    }
}

int RepeatForever::prefetchTargets(const void** out, int capacity) const {
    return prefetchInner(inner_.get(), out, capacity);
}

}  // namespace engine
