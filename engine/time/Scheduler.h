#pragma once
// Per-frame updates (ordered by priority, then by arrival) and timers (interval, repeat, delay) for
// targets; pausing a target stops both. Callbacks may schedule and unschedule anything, themselves
// included, while the scheduler runs: removals take effect at once, additions from the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Ref;
using SEL_SCHEDULE = void (Ref::*)(float);

class Scheduler {
  public:
    // Priority of internal updates that must run before the game's (the action manager).
    static constexpr int PRIORITY_SYSTEM = -2147483647 - 1;
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Advances every update and timer by dt (scaled by the time scale).
    void update(float dt);
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // One update per target; scheduling again changes its priority and callback.
    void scheduleUpdate(void* target, int priority, bool paused, std::function<void(float)> callback);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // Timers are identified by (target, key); scheduling an existing one changes its timing. A timer
    // fires after `delay` (or after `interval` when delay is 0), then every `interval`, `repeat`
    // more times (REPEAT_FOREVER never stops); interval 0 fires every frame.
    void schedule(std::function<void(float)> callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(std::function<void(float)> callback, void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.f, paused, key);
    }
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    // Every update and timer of the target.
    void unscheduleAllForTarget(void* target);
    // Everything, including the system updates.
    void unscheduleAll();
    // Drops everything known about a target that is going away (its schedules and paused state).
    void forgetTarget(const void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    size_t timerCount() const;

  private:
    struct UpdateEntry;
    struct Timer;
    void sweep();
    void setPausedBits(const void* target, bool paused);
    // The live timer with this id, made if there is none, with the target's paused state.
    template <typename Id>
    std::shared_ptr<Timer> timerFor(void* target, const Id& id, bool paused);
    template <typename Entries, typename Pred>
    void markDead(Entries& entries, Pred pred);

    std::vector<std::shared_ptr<UpdateEntry>> updates_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::set<const void*> pausedTargets_;
    std::vector<std::shared_ptr<UpdateEntry>> updateSnapshot_;
    std::vector<std::shared_ptr<Timer>> timerSnapshot_;
    uint64_t arrival_ = 0;
    float timeScale_ = 1.f;
    int updating_ = 0;
    bool needsSweep_ = false;
};

}  // namespace engine
