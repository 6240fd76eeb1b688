#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {
namespace {
constexpr size_t kPrefetchDistance = 12;
}  // namespace

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
    removeAllActions();
}

std::pair<size_t, size_t> ActionManager::rangeOf(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return {0, 0};
    const uint64_t group = it->second.group;
    auto lo = std::lower_bound(entries_.begin(), entries_.end(), group,
                               [](const Entry& e, uint64_t g) { return e.group < g; });
    auto hi =
        std::upper_bound(lo, entries_.end(), group, [](uint64_t g, const Entry& e) { return g < e.group; });
    return {static_cast<size_t>(lo - entries_.begin()), static_cast<size_t>(hi - entries_.begin())};
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto it = targets_.find(target);
    bool added = false;
    if (it == targets_.end()) {
        added = true;
        if (!spareTargets_.empty()) {
            // The entry of a node whose actions all ended, taken again: no allocation per action.
            auto node = std::move(spareTargets_.back());
            spareTargets_.pop_back();
            node.key() = target;
            node.mapped() = TargetInfo{};
            it = targets_.insert(std::move(node)).position;
        } else {
            it = targets_.try_emplace(target).first;
        }
    }
    TargetInfo& info = it->second;
    if (added) info.group = ++nextGroup_;
    if (paused) paused_.insert(target);

    Entry entry;
    entry.action = action;
    entry.target = target;
    entry.group = info.group;
    entry.paused = !paused_.empty() && paused_.count(target) != 0;
    action->prefetchTargets(entry.prefetch, 3);
    // Started from a callback: it steps in this frame only when its node's turn is still to come
    // (a node that got its first action during the walk waits for the next frame).
    if (updating_ && !(info.group > stepGroup_ && info.group <= lastGroupAtStart_)) entry.waitStamp = stamp_;
    auto pos = std::upper_bound(entries_.begin(), entries_.end(), info.group,
                                [](uint64_t g, const Entry& e) { return g < e.group; });
    const size_t index = static_cast<size_t>(pos - entries_.begin());
    entries_.insert(pos, entry);
    if (updating_ && index <= cursor_) ++cursor_;
    ++info.count;
    ++liveCount_;
    action->retain();
    action->startWithTarget(target);
}

void ActionManager::markDead(size_t index) {
    Entry& e = entries_[index];
    e.dead = true;
    --liveCount_;
    auto it = targets_.find(e.target);
    if (it != targets_.end() && it->second.count > 0) --it->second.count;
    needsCompact_ = true;
    firstDead_ = std::min(firstDead_, index);
}

// Drops the action from its node (so a callback run by stop no longer sees it), then stops it
// unless it has already ended.
void ActionManager::removeAt(size_t index) {
    Action* action = entries_[index].action;  // the dead entry keeps it alive until compaction
    markDead(index);
    ++busy_;
    if (action->getTarget()) action->stop();
    --busy_;
    compact();
}

void ActionManager::stopPending(size_t from, uint64_t lastGroup) {
    // Callbacks run by stop may insert entries, which only ever pushes the pending ones further on.
    for (size_t i = from; i < entries_.size() && entries_[i].group <= lastGroup; ++i) {
        Entry& e = entries_[i];
        if (!e.stopPending) continue;
        e.stopPending = false;
        Action* action = e.action;
        if (action->getTarget()) action->stop();
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto [first, last] = rangeOf(action->getOriginalTarget());
    for (size_t i = first; i < last; ++i) {
        if (!entries_[i].dead && entries_[i].action == action) {
            removeAt(i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto [first, last] = rangeOf(target);
    for (size_t i = first; i < last; ++i) {
        if (!entries_[i].dead && entries_[i].action->getTag() == tag) {
            removeAt(i);
            return;
        }
    }
}

template <typename Pred>
void ActionManager::removeAllOfTarget(Node* target, Pred pred) {
    auto [first, last] = rangeOf(target);
    bool any = false;
    // All of them leave at once; stopping may run code that adds actions to the same node, and
    // those stay.
    for (size_t i = first; i < last; ++i) {
        Entry& e = entries_[i];
        if (e.dead || !pred(e)) continue;
        markDead(i);
        e.stopPending = true;
        any = true;
    }
    if (!any) return;
    ++busy_;
    stopPending(first, entries_[first].group);
    --busy_;
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    removeAllOfTarget(target, [tag](const Entry& e) { return e.action->getTag() == tag; });
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    removeAllOfTarget(target, [](const Entry&) { return true; });
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.dead) continue;
        markDead(i);
        e.stopPending = true;
    }
    ++busy_;
    stopPending(0, UINT64_MAX);
    --busy_;
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto [first, last] = rangeOf(target);
    for (size_t i = first; i < last; ++i) {
        if (!entries_[i].dead && entries_[i].action->getTag() == tag) return entries_[i].action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? 0 : it->second.count;
}

void ActionManager::setPausedBits(const Node* target, bool paused) {
    auto [first, last] = rangeOf(target);
    for (size_t i = first; i < last; ++i)
        entries_[i].paused = paused;
}

void ActionManager::pauseTarget(Node* target) {
    paused_.insert(target);
    setPausedBits(target, true);
}
void ActionManager::resumeTarget(Node* target) {
    paused_.erase(target);
    setPausedBits(target, false);
}
bool ActionManager::isTargetPaused(const Node* target) const {
    return paused_.count(target) != 0;
}

void ActionManager::forgetTarget(Node* target) {
    // The node is being destroyed: its entries die at once, so it is not stepped again even within
    // this update.
    removeAllActionsFromTarget(target);
    paused_.erase(target);
    setPausedBits(target, false);
    compact();
}

void ActionManager::compact() {
    // Releasing an action may destroy nodes (a callback holding the last reference), which removes
    // more actions: those are only marked while this runs, and the loop takes them next.
    while (needsCompact_ && busy_ == 0) {
        ++busy_;
        needsCompact_ = false;
        size_t w = std::min(firstDead_, entries_.size());
        firstDead_ = SIZE_MAX;
        for (size_t r = w; r < entries_.size(); ++r) {
            Entry& e = entries_[r];
            if (!e.dead) {
                entries_[w++] = e;
                continue;
            }
            released_.push_back(e.action);
            auto it = targets_.find(e.target);
            if (it != targets_.end() && it->second.count == 0) {
                if (spareTargets_.size() < kSpareTargets)
                    spareTargets_.push_back(targets_.extract(it));
                else
                    targets_.erase(it);
            }
        }
        entries_.resize(w);
        for (size_t i = 0; i < released_.size(); ++i)
            released_[i]->release();
        released_.clear();
        --busy_;
    }
}

void ActionManager::update(float dt) {
    if (updating_) {
        // Stepping from inside an action's own callback would step its node twice in one frame.
        logOnce("actions-nested-update", "action manager: update called while updating; ignored");
        return;
    }
    updating_ = true;
    ++busy_;
    if (++stamp_ == 0) ++stamp_;  // 0 marks entries that never wait
    lastGroupAtStart_ = nextGroup_;
    stepGroup_ = 0;
    // Keep the node alive while its actions step: a callback may remove it from its parent.
    Node* held = nullptr;
    for (cursor_ = 0; cursor_ < entries_.size(); ++cursor_) {
        // The action, inner actions and node of an entry a few places on are known already: ask for
        // them now, so their cache misses overlap with the work on this one (the scene's drawing
        // between two updates leaves little of them in the cache).
        if (cursor_ + kPrefetchDistance < entries_.size()) {
            const Entry& ahead = entries_[cursor_ + kPrefetchDistance];
            __builtin_prefetch(ahead.action);
            __builtin_prefetch(ahead.target);
            for (const void* p : ahead.prefetch) {
                if (p) __builtin_prefetch(p);
            }
        }
        const Entry& e = entries_[cursor_];
        if (e.group > lastGroupAtStart_) break;  // nodes whose first action came during this walk
        stepGroup_ = e.group;
        if (e.dead || e.paused || e.waitStamp == stamp_) continue;
        Node* target = e.target;
        Action* action = e.action;
        // An action stopped from outside the manager keeps its entry but no longer steps.
        if (action->getTarget() != target) continue;
        if (target != held) {
            target->retain();
            Node* previous = held;
            held = target;
            if (previous) {
                previous->release();  // may destroy it, and run code that changes the entries
                const Entry& again = entries_[cursor_];
                if (again.dead || again.paused) continue;
            }
        }
        action->step(dt);
        // Entries inserted before this one moved the cursor with them: it still points here.
        if (!entries_[cursor_].dead && action->getTarget() == target && action->isDone()) {
            markDead(cursor_);
            action->stop();
        }
    }
    if (held) held->release();
    updating_ = false;
    --busy_;
    compact();
}

}  // namespace engine
