#pragma once
// A one-touch-at-a-time listener: `onTouchBegan` claims a touch by returning true, and the
// listener then receives that touch's moves and its end (or cancel) whatever other listeners do.
// With swallowing on, a claimed touch reaches no listener behind this one.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"

namespace engine {

class Node;

class EventListenerTouchOneByOne : public Ref {
  public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    // A disabled listener receives nothing new (touches it holds still end).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Keeps hearing touches while its node (or an ancestor) is hidden: an invisible band that must
    // still block what lies beneath it. Paused or detached nodes still hear nothing.
    void setHearsWhileHidden(bool on) { hearsWhileHidden_ = on; }
    bool hearsWhileHidden() const { return hearsWhileHidden_; }

    // Registration, kept by the dispatcher.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }
    bool hasClaimed(int touchId) const {
        return std::find(claimed_.begin(), claimed_.end(), touchId) != claimed_.end();
    }

    EventListenerTouchOneByOne* clone() const;

  protected:
    EventListenerTouchOneByOne() = default;

  private:
    friend class TouchDispatcher;
    bool swallow_ = false;
    bool enabled_ = true;
    bool hearsWhileHidden_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t arrival_ = 0;
    std::vector<int> claimed_;  // the few fingers it holds; keeps its room between touches
};

}  // namespace engine
