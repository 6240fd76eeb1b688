#pragma once
// What a node needs from the loop that runs it: the scheduler of its callbacks, the keeper of its
// actions, the scene on screen and the size of the design area. Nodes know these only as services
// kept here; the director (which sits above nodes) fills them in when it starts. A node is given
// the process's context when it is made and reaches all of them through it, so nodes depend on no
// director, action or touch code.
#include <cstddef>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/time/Scheduler.h"

namespace engine {

class Action;
class Node;
class Scene;

// The actions of nodes as a node asks for them; the action manager (actions/) provides them.
class NodeActions {
  public:
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeActionByTag(int tag, Node* target) = 0;
    virtual void removeAllActionsByTag(int tag, Node* target) = 0;
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    virtual void pauseTarget(Node* target) = 0;
    virtual void resumeTarget(Node* target) = 0;
    // The node is being destroyed: its actions go with it.
    virtual void forgetTarget(Node* target) = 0;

  protected:
    ~NodeActions() = default;
};

// Told when any node is destroyed (the touch dispatcher drops the listeners bound to it).
class NodeWatcher {
  public:
    virtual void nodeDestroyed(Node* node) = 0;

  protected:
    ~NodeWatcher() = default;
};

class NodeContext {
  public:
    // The context of this process: every node is given it. Never destroyed, so nodes released
    // while the process exits still reach their scheduler.
    static NodeContext& current();

    Scheduler& getScheduler() { return scheduler_; }
    // nullptr until an action manager is installed (the director does so when it is made).
    NodeActions* getActions() const { return actions_; }
    void setActions(NodeActions* actions) { actions_ = actions; }
    // The scene on screen, or nullptr.
    Scene* getRunningScene() const { return runningScene_; }
    void setRunningScene(Scene* scene) { runningScene_ = scene; }
    // The design area scenes and full-screen layers take as their size.
    Size getWinSize() const { return winSize_; }
    void setWinSize(const Size& size) { winSize_ = size; }

    void addWatcher(NodeWatcher* watcher);
    void removeWatcher(NodeWatcher* watcher);
    void nodeDestroyed(Node* node);

    NodeContext(const NodeContext&) = delete;
    NodeContext& operator=(const NodeContext&) = delete;

  private:
    NodeContext() = default;

    Scheduler scheduler_;
    NodeActions* actions_ = nullptr;
    Scene* runningScene_ = nullptr;
    Size winSize_;
    std::vector<NodeWatcher*> watchers_;
};

}  // namespace engine
