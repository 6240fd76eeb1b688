/*
 * Runs per-frame callbacks and interval timers, both tied to a target pointer. The scheduling
 * calls add or rewrite entries in two vectors; `update` copies each vector to a snapshot, calls
 * the frame callbacks in ascending priority, then advances the timers and fires the due ones.
 * Removal marks an entry dead, which hides it at once, and `sweep` erases it, but not before the
 * outermost `update` has finished. Pausing belongs to the target: `pausedTargets_` holds it and
 * each entry carries a copy. Nothing here locks, so all calls must come from one thread.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>
#include <type_traits>

#include "engine/base/Ref.h"

namespace engine {
namespace {
// Fixed-step frames of 1/60 s add up to 0.49999997 after 30 frames in float; a timer of 0.5 s must
// still fire on frame 30.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

// One per-frame callback. Entries are shared with the snapshot in `update`, so one that is removed
// during a frame stays allocated until that frame is done with it.
struct Scheduler::UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    uint64_t arrival = 0;
    std::function<void(float)> callback;
    bool dead = false;
    bool paused = false;  // mirrors the target's paused state, so a frame needs no lookup
    // While the callback runs it must stay where it is: a replacement waits in `pending`.
    bool inCall = false;
    // Kept apart from `pending` because an empty function is a valid replacement: scheduling by
    // selector stores nullptr.
    bool hasPending = false;
    std::function<void(float)> pending;
};

namespace {
// Assigning to a std::function while it executes would destroy the closure it is running from,
// captures included. So a callback that reschedules itself parks the new function here until
// `finishCall`.
template <typename Entry>
void replaceCallback(Entry& entry, std::function<void(float)> fn) {
    if (entry.inCall) {
        entry.pending = std::move(fn);
        entry.hasPending = true;
    } else {
        entry.callback = std::move(fn);
    }
}

// `wasInCall` is the flag from before this call. In a nested `update` it is true for an entry
// still running further out, so the swap waits until the outermost call returns.
template <typename Entry>
void finishCall(Entry& entry, bool wasInCall) {
    entry.inCall = wasInCall;
    if (!wasInCall && entry.hasPending) {
        entry.hasPending = false;
        entry.callback = std::move(entry.pending);
        entry.pending = nullptr;
    }
}
}  // namespace

// A timer identified by target plus either a selector or a key. `elapsed` counts towards `delay`
// while `useDelay` is set, and towards `interval` afterwards.
struct Scheduler::Timer {
    void* target = nullptr;
    std::string key;
    SEL_SCHEDULE selector = nullptr;
    std::function<void(float)> callback;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned int repeat = REPEAT_FOREVER;
    unsigned int timesExecuted = 0;
    bool useDelay = false;
    bool dead = false;
    bool paused = false;
    bool inCall = false;
    bool hasPending = false;
    std::function<void(float)> pending;

    // The `!selector` test matters because selector timers leave `key` empty and would otherwise
    // match a lookup for the key "".
    bool matches(const void* t, const std::string& k) const {
        return !dead && target == t && !selector && key == k;
    }
    bool matches(const void* t, SEL_SCHEDULE s) const {
        return !dead && target == t && selector && selector == s;
    }
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// A timer is known by its target and either a key or a selector.
template <typename Id>
std::shared_ptr<Scheduler::Timer> Scheduler::timerFor(void* target, const Id& id, bool paused) {
    std::shared_ptr<Timer> timer;
    for (auto& t : timers_) {
        if (t->matches(target, id)) timer = t;
    }
    // A dead timer never matches, so scheduling again from a timer's last call creates a new one
    // rather than reviving the old.
    if (!timer) {
        timer = std::make_shared<Timer>();
        timer->target = target;
        if constexpr (std::is_same_v<Id, SEL_SCHEDULE>) {
            timer->selector = id;
        } else {
            timer->key = id;
        }
        timers_.push_back(timer);
    }
    // Passing false does not resume a target: if it is already paused, the timer starts paused
    // too.
    if (paused) pausedTargets_.insert(target);
    timer->paused = isTargetPaused(target);
    return timer;
}

// Only marks, never erases, so it can be called while `update` is running callbacks.
template <typename Entries, typename Pred>
void Scheduler::markDead(Entries& entries, Pred pred) {
    for (auto& e : entries) {
        if (!e->dead && pred(*e)) {
            e->dead = true;
            needsSweep_ = true;
        }
    }
}

namespace {
// Restarts the count from zero, also for a timer that already exists. Negative values clamp to 0,
// and a delay of 0 or less means the first firing waits for `interval` instead.
template <typename Timer>
void restartTimer(Timer& timer, float interval, unsigned int repeat, float delay) {
    timer.interval = std::max(0.f, interval);
    timer.delay = std::max(0.f, delay);
    timer.useDelay = delay > 0.f;
    timer.repeat = repeat;
    timer.elapsed = 0;
    timer.timesExecuted = 0;
}
}  // namespace

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, std::function<void(float)> callback) {
    for (auto& e : updates_) {
        if (!e->dead && e->target == target) {
            if (e->priority == priority) {
                replaceCallback(*e, std::move(callback));
                return;
            }
            // A new priority needs another place in the sorted vector, so the old entry dies and a
            // new one is inserted.
            e->dead = true;
            needsSweep_ = true;
        }
    }
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->arrival = ++arrival_;
    entry->callback = std::move(callback);
    if (paused) pausedTargets_.insert(target);
    entry->paused = isTargetPaused(target);
    // upper_bound places the entry after those of equal priority, so ties run in the order they
    // were scheduled.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), entry,
                                [](const auto& a, const auto& b) { return a->priority < b->priority; });
    updates_.insert(pos, entry);
}

void Scheduler::unscheduleUpdate(void* target) {
    markDead(updates_, [&](const UpdateEntry& e) { return e.target == target; });
    if (!updating_) sweep();
}

bool Scheduler::isUpdateScheduled(void* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [&](const auto& e) { return !e->dead && e->target == target; });
}

void Scheduler::schedule(std::function<void(float)> callback, void* target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    // Held here: dropping the old callback may release things that unschedule this very timer.
    std::shared_ptr<Timer> timer = timerFor(target, key, paused);
    replaceCallback(*timer, std::move(callback));
    restartTimer(*timer, interval, repeat, delay);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    // The Ref* becomes a void* here, which is what makes the cast back to Ref* in `update` valid.
    std::shared_ptr<Timer> timer = timerFor(target, selector, paused);
    // Called straight through the selector: a std::function holding it would not fit in its
    // inline buffer, and copying it for every call would allocate.
    replaceCallback(*timer, nullptr);
    restartTimer(*timer, interval, repeat, delay);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    markDead(timers_, [&](const Timer& t) { return t.matches(target, key); });
    if (!updating_) sweep();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    markDead(timers_, [&](const Timer& t) { return t.matches(target, selector); });
    if (!updating_) sweep();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& t) { return t->matches(target, key); });
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& t) { return t->matches(target, selector); });
}

void Scheduler::unscheduleAllForTarget(void* target) {
    markDead(timers_, [&](const Timer& t) { return t.target == target; });
    markDead(updates_, [&](const UpdateEntry& e) { return e.target == target; });
    if (!updating_) sweep();
}

// Also forgets every paused target, so whatever is scheduled next starts running unless it asks to
// be paused.
void Scheduler::unscheduleAll() {
    for (auto& t : timers_)
        t->dead = true;
    for (auto& e : updates_)
        e->dead = true;
    needsSweep_ = true;
    for (const void* target : pausedTargets_)
        setPausedBits(target, false);
    pausedTargets_.clear();
    if (!updating_) sweep();
}

// Unlike `unscheduleAllForTarget`, this drops the paused state as well; otherwise a later object
// at the same address would start out paused.
void Scheduler::forgetTarget(const void* target) {
    unscheduleAllForTarget(const_cast<void*>(target));
    if (pausedTargets_.erase(target)) setPausedBits(target, false);
}

void Scheduler::setPausedBits(const void* target, bool paused) {
    for (auto& e : updates_) {
        if (e->target == target) e->paused = paused;
    }
    for (auto& t : timers_) {
        if (t->target == target) t->paused = paused;
    }
}

void Scheduler::pauseTarget(void* target) {
    // The entries are walked only when the set really changes, so repeated pauses cost one lookup.
    if (pausedTargets_.insert(target).second) setPausedBits(target, true);
}
void Scheduler::resumeTarget(void* target) {
    if (pausedTargets_.erase(target)) setPausedBits(target, false);
}
bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(target) != 0;
}

// Skips timers that are dead but not yet swept, so the count is right inside a callback too.
size_t Scheduler::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->dead; }));
}

void Scheduler::sweep() {
    if (!needsSweep_) return;
    needsSweep_ = false;
    std::erase_if(updates_, [](const auto& e) { return e->dead; });
    std::erase_if(timers_, [](const auto& t) { return t->dead; });
}

void Scheduler::update(float rawDt) {
    const float dt = rawDt * timeScale_;
    // A depth counter rather than a flag: an inner `update` returning must not trigger the sweep
    // while an outer one is still running.
    ++updating_;

    // Snapshots: entries added by callbacks start next frame; removed ones are skipped at once. The
    // buffers are reused from frame to frame (a nested update, which nothing should do, gets its own).
    std::vector<std::shared_ptr<UpdateEntry>> nestedUpdates;
    std::vector<std::shared_ptr<Timer>> nestedTimers;
    const bool nested = updating_ > 1;
    std::vector<std::shared_ptr<UpdateEntry>>& updates = nested ? nestedUpdates : updateSnapshot_;
    std::vector<std::shared_ptr<Timer>>& timers = nested ? nestedTimers : timerSnapshot_;
    updates.assign(updates_.begin(), updates_.end());
    for (auto& e : updates) {
        // Checked at each entry's turn, not when the snapshot is made, so a callback can stop or
        // pause a later entry within the same frame.
        if (e->dead || e->paused || !e->callback) continue;
        const bool wasInCall = e->inCall;
        e->inCall = true;
        e->callback(dt);
        finishCall(*e, wasInCall);
    }

    // Copied after the frame callbacks have run, so a timer that one of them schedules already
    // advances by this frame's `dt`.
    timers.assign(timers_.begin(), timers_.end());
    for (auto& t : timers) {
        if (t->dead || t->paused) continue;
        t->elapsed += dt;
        bool fire = false;
        // The callback receives the whole time waited, taken before the delay or interval is
        // subtracted.
        double firedAfter = t->elapsed;
        if (t->useDelay) {
            if (t->elapsed + kTimeEpsilon >= t->delay) {
                fire = true;
                // The excess counts towards the first interval. With delay 1, interval 0.5 and
                // steps of 0.6, it fires at 1.2, keeps 0.2, and fires again one step later at 0.8.
                t->elapsed -= t->delay;
                t->useDelay = false;
            }
        } else if (t->interval <= 0.0) {
            fire = true;
            t->elapsed = 0;
        } else if (t->elapsed + kTimeEpsilon >= t->interval) {
            fire = true;
            // Keeping the remainder stops drift: interval 0.1 with steps of 0.06 fires at 0.12,
            // keeps 0.02, then fires at 0.14. A single step of 0.35 leaves 0.25, still a full
            // interval, so it is dropped.
            t->elapsed -= t->interval;
            // A long frame (a stall, a return from the background) fires once, not once per interval.
            if (t->elapsed + kTimeEpsilon >= t->interval) t->elapsed = 0;
        }
        // The epsilon lets a timer fire slightly early, which leaves a tiny negative remainder.
        if (t->elapsed < 0) t->elapsed = 0;
        if (!fire) continue;
        ++t->timesExecuted;
        // `repeat` counts the calls after the first: 0 fires once, and 2 fires three times, since
        // the third call makes `timesExecuted` 3.
        const bool last = t->repeat != REPEAT_FOREVER && t->timesExecuted > t->repeat;
        // The timer is finished before its last call, so the callback may schedule it again.
        if (last) {
            t->dead = true;
            needsSweep_ = true;
        }
        const bool wasInCall = t->inCall;
        t->inCall = true;
        if (t->selector) {
            (static_cast<Ref*>(t->target)->*(t->selector))(static_cast<float>(firedAfter));
        } else if (t->callback) {
            t->callback(static_cast<float>(firedAfter));
        }
        finishCall(*t, wasInCall);
    }

    // clear() keeps the capacity for the next frame and releases the snapshot's references, so the
    // sweep below can free dead entries.
    updates.clear();
    timers.clear();
    --updating_;
    if (!updating_) sweep();
}

}  // namespace engine
