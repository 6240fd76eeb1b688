#pragma once
// Delivers touches to one-by-one listeners. Order: fixed priorities below 0 (lowest first), then
// listeners attached to nodes (the node drawn in front first), then fixed priorities above 0.
// A node's listener hears nothing while the node is hidden (or has a hidden ancestor; unless the
// listener asks to), paused, or not part of the running scene. Listeners may be added or removed from inside
// a callback: a removed listener is never called again; one added during a dispatch hears the next touch.
// A swallowing listener that claims a touch and removes itself in the same onTouchBegan still
// swallows it.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/NodeContext.h"

namespace engine {

class Node;

class TouchDispatcher final : public NodeWatcher {
  public:
    static TouchDispatcher& getInstance();

    // The listener is retained until removed or until its node is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node);
    // `priority` must not be 0 (reserved for scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority);
    void removeEventListener(EventListenerTouchOneByOne* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    size_t listenerCount() const;

    // Input from the director (or tests): a touch with `id` at a design point. A cancel ignores its
    // point (backends send none) and leaves the touch where it was last seen.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    // Cancels every touch in progress (the app went to the background).
    void cancelAllTouches();

    // A destroyed node's listeners go with it.
    void nodeDestroyed(Node* node) override { removeEventListenersForTarget(node); }

  private:
    TouchDispatcher();
    using ListenerPtr = RefPtr<EventListenerTouchOneByOne>;
    // A pass's listeners in delivery order and the touch it delivers, kept between touches so that
    // a touch allocates nothing once warmed up; one per nesting level (a callback may feed a touch).
    struct Pass {
        std::vector<ListenerPtr> listeners;
        std::vector<Touch*> touches;
    };
    class PassScope {
      public:
        PassScope(const TouchDispatcher& d, Touch* touch);
        ~PassScope();
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;
        Pass& pass;

      private:
        const TouchDispatcher& d_;
    };
    void orderListeners(std::vector<ListenerPtr>& sorted) const;
    bool isEligible(const EventListenerTouchOneByOne* listener) const;
    void finishTouch(int id, const Vec2& location, bool cancelled);

    std::vector<ListenerPtr> listeners_;
    // Scratch of orderedListeners(): the listeners' nodes (sorted) and their places in the draw
    // order. Kept between touches so that ordering allocates nothing once warmed up.
    mutable std::vector<const Node*> orderNodes_;
    mutable std::vector<uint64_t> orderPlaces_;
    struct OrderKey {
        EventListenerTouchOneByOne* listener = nullptr;
        int band = 0, priority = 0;
        float z = 0.f;
        uint64_t place = 0, arrival = 0;
    };
    mutable std::vector<OrderKey> orderKeys_;
    mutable std::deque<Pass> passes_;  // a deque: an outer pass's lists stay put while nested ones grow
    mutable size_t passDepth_ = 0;
    std::map<int, RefPtr<Touch>> touches_;
    // Kept from finished touches for the next ones: the map's entries and the last touch object.
    static constexpr size_t kSpareTouchEntries = 10;
    std::vector<std::map<int, RefPtr<Touch>>::node_type> spareTouchEntries_;
    RefPtr<Touch> spareTouch_;
    uint64_t arrival_ = 0;
};

}  // namespace engine
