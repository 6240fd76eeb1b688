#pragma once
// Runs the actions of every node, one step per frame (the scheduler calls `update` before the
// game's own updates). Actions are retained while they run; a node is not retained, and a node
// that goes away takes its actions with it. Stopping or starting actions from inside an action's
// callback is safe.
#include <cstddef>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target` at once; a paused target's actions wait until it resumes.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Forgets a node that is going away: its actions and its paused state.
    void forgetTarget(Node* target);

    void update(float dt);

  private:
    struct Element {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;
    };
    Element* find(const Node* target) const;
    void removeAt(Element* element, size_t index);
    void sweep();

    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    std::set<const Node*> paused_;
    std::vector<RefPtr<Action>> stepping_;  // the actions of the node being stepped
    int updating_ = 0;
};

}  // namespace engine
