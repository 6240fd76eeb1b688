#pragma once
// Runs the actions of every node, one step per frame (the scheduler calls `update` before the
// game's own updates). Actions are retained while they run; a node is not retained, and a node
// that goes away takes its actions with it. Stopping or starting actions from inside an action's
// callback is safe.
//
// The running actions live in one array, grouped by node (nodes in the order they got their first
// action, each node's actions in the order they were started), so a frame walks memory once instead
// of hopping from node to node. Removals made while the array is walked only mark their entry; the
// marked entries are dropped, and their actions released, once the walk is over.
#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/NodeContext.h"

namespace engine {

class Action;
class Node;

class ActionManager final : public NodeActions {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target` at once; a paused target's actions wait until it resumes.
    void addAction(Action* action, Node* target, bool paused) override;
    void removeAction(Action* action) override;
    void removeActionByTag(int tag, Node* target) override;
    void removeAllActionsByTag(int tag, Node* target) override;
    void removeAllActionsFromTarget(Node* target) override;
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const override;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    size_t getNumberOfRunningActions() const { return liveCount_; }

    void pauseTarget(Node* target) override;
    void resumeTarget(Node* target) override;
    bool isTargetPaused(const Node* target) const;
    // Forgets a node that is going away: its actions and its paused state.
    void forgetTarget(Node* target) override;

    void update(float dt);

  private:
    struct Entry {
        Action* action = nullptr;  // retained until the entry is dropped
        Node* target = nullptr;
        uint64_t group = 0;        // the node's place in the stepping order
        uint32_t waitStamp = 0;    // equal to the update's stamp: started too late to step in it
        bool paused = false;       // mirrors the node's paused state, so a frame needs no lookup
        bool dead = false;         // removed or finished; dropped after the current walk
        bool stopPending = false;  // dead, its action still to be stopped
        // What stepping the action reads besides the action and the node (see prefetchTargets).
        const void* prefetch[3] = {nullptr, nullptr, nullptr};
    };
    struct TargetInfo {
        uint64_t group = 0;
        size_t count = 0;  // live entries
    };

    // The entries of `target` (live and dead) as [first, last).
    std::pair<size_t, size_t> rangeOf(const Node* target) const;
    // Marks the live entry at `index` dead, to be dropped by `compact`.
    void markDead(size_t index);
    // Removes the live entry at `index` and stops its action.
    void removeAt(size_t index);
    // Removes the live entries of `target` that `pred` picks and stops their actions.
    template <typename Pred>
    void removeAllOfTarget(Node* target, Pred pred);
    // Stops the actions of entries marked stopPending from `from` up to the end of `lastGroup`.
    void stopPending(size_t from, uint64_t lastGroup);
    void setPausedBits(const Node* target, bool paused);
    void compact();

    std::vector<Entry> entries_;  // sorted by group
    std::unordered_map<const Node*, TargetInfo> targets_;
    // Entries of targets_ whose nodes have no action left, kept for the next node that gets one.
    static constexpr size_t kSpareTargets = 64;
    std::vector<std::unordered_map<const Node*, TargetInfo>::node_type> spareTargets_;
    std::set<const Node*> paused_;
    std::vector<Action*> released_;  // dead actions between compaction and release; reused
    uint64_t nextGroup_ = 0;
    size_t liveCount_ = 0;
    size_t firstDead_ = SIZE_MAX;
    bool needsCompact_ = false;
    int busy_ = 0;  // > 0 while entries may be walked: removals only mark

    // The walk of the current update.
    bool updating_ = false;
    uint32_t stamp_ = 0;
    size_t cursor_ = 0;
    uint64_t stepGroup_ = 0;
    uint64_t lastGroupAtStart_ = 0;
};

}  // namespace engine
