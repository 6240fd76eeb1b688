#include "engine/events/TouchDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace engine {
TouchDispatcher& TouchDispatcher::getInstance() {
    // Never destroyed: nodes released during process exit still unregister from it.
    static auto* instance = new TouchDispatcher();
    return *instance;
}

TouchDispatcher::TouchDispatcher() {
    NodeContext::current().addWatcher(this);
}

void TouchDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener,
                                                             Node* node) {
    if (!listener || !node) {
        logWarn("touch listener without a listener or node ignored");
        return;
    }
    if (listener->registered_) {
        logWarn("touch listener added twice; the second registration is ignored");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->arrival_ = ++arrival_;
    listener->claimed_.clear();
    listeners_.emplace_back(listener);
}

void TouchDispatcher::addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority) {
    if (!listener) return;
    if (priority == 0) {
        logWarn("fixed touch priority 0 is reserved for scene-graph listeners; using 1");
        priority = 1;
    }
    if (listener->registered_) {
        logWarn("touch listener added twice; the second registration is ignored");
        return;
    }
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->arrival_ = ++arrival_;
    listener->claimed_.clear();
    listeners_.emplace_back(listener);
}

void TouchDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    if (!listener || !listener->registered_) return;
    listener->registered_ = false;
    listener->claimed_.clear();
    listener->node_ = nullptr;
    // The erase may release the last reference: keep it until we are done with it.
    RefPtr<EventListenerTouchOneByOne> keep(listener);
    std::erase_if(listeners_, [listener](const ListenerPtr& l) { return l.get() == listener; });
}

void TouchDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    std::vector<ListenerPtr> doomed;
    for (auto& l : listeners_) {
        if (l->node_ == node) doomed.push_back(l);
    }
    for (auto& l : doomed)
        removeEventListener(l.get());
    if (recursive) {
        for (Node* child : node->getChildren())
            removeEventListenersForTarget(child, true);
    }
}

void TouchDispatcher::removeAllEventListeners() {
    std::vector<ListenerPtr> all;
    all.swap(listeners_);
    for (auto& l : all) {
        l->registered_ = false;
        l->claimed_.clear();
        l->node_ = nullptr;
    }
    touches_.clear();
}

size_t TouchDispatcher::listenerCount() const {
    return listeners_.size();
}

bool TouchDispatcher::isEligible(const EventListenerTouchOneByOne* listener) const {
    if (!listener->registered_ || !listener->enabled_) return false;
    Node* node = listener->node_;
    if (!node) return true;
    if (!node->isRunning() || node->isPaused()) return false;
    Scene* running = NodeContext::current().getRunningScene();
    if (!running) return false;
    const Node* n = node;
    for (; n; n = n->getParent()) {
        if (!n->isVisible() && !listener->hearsWhileHidden_) return false;
        if (n == running) return true;
    }
    return false;
}

TouchDispatcher::PassScope::PassScope(const TouchDispatcher& d, Touch* touch)
    : pass(d.passDepth_ < d.passes_.size() ? d.passes_[d.passDepth_] : d.passes_.emplace_back()), d_(d) {
    ++d_.passDepth_;
    pass.touches.assign(1, touch);
    d_.orderListeners(pass.listeners);
}

TouchDispatcher::PassScope::~PassScope() {
    pass.listeners.clear();
    pass.touches.clear();
    --d_.passDepth_;
}

void TouchDispatcher::orderListeners(std::vector<ListenerPtr>& sorted) const {
    // The running scene's nodes in the order visit draws them, computed now so that nodes added
    // since the last frame are ordered correctly too; hidden nodes get the place they would be
    // drawn in, for listeners that hear while hidden.
    // Only the nodes that carry a listener are remembered: a busy scene has a thousand nodes and a
    // few dozen listeners, and touches must not allocate per node.
    orderNodes_.clear();
    for (const ListenerPtr& l : listeners_)
        if (l->node_ != nullptr) orderNodes_.push_back(l->node_);
    std::sort(orderNodes_.begin(), orderNodes_.end());
    orderNodes_.erase(std::unique(orderNodes_.begin(), orderNodes_.end()), orderNodes_.end());
    orderPlaces_.assign(orderNodes_.size(), 0);
    auto placeOf = [this](const Node* n) -> uint64_t* {
        auto it = std::lower_bound(orderNodes_.begin(), orderNodes_.end(), n);
        return it != orderNodes_.end() && *it == n ? &orderPlaces_[size_t(it - orderNodes_.begin())]
                                                   : nullptr;
    };
    uint64_t next = 0;
    if (!orderNodes_.empty())
        if (Scene* running = NodeContext::current().getRunningScene())
            Node::forEachInDrawOrder(running, [&](Node* n) {
                ++next;
                if (uint64_t* place = placeOf(n)) *place = next;
            });

    // Each listener's sort key is read once; the comparisons then touch no node.
    orderKeys_.clear();
    for (const ListenerPtr& l : listeners_) {
        OrderKey k;
        k.listener = l.get();
        k.band = l->fixedPriority_ < 0 ? 0 : (l->node_ ? 1 : 2);
        k.priority = l->fixedPriority_;
        k.arrival = l->arrival_;
        if (k.band == 1) {
            k.z = l->node_->getGlobalZOrder();
            const uint64_t* place = placeOf(l->node_);
            k.place = place ? *place : 0;
        }
        orderKeys_.push_back(k);
    }
    // Arrival breaks every tie, so a plain sort gives the stable order without a buffer.
    std::sort(orderKeys_.begin(), orderKeys_.end(), [](const OrderKey& a, const OrderKey& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.band != 1) {
            if (a.priority != b.priority) return a.priority < b.priority;
            return a.arrival < b.arrival;
        }
        // Front-most first: higher global z, then drawn later.
        if (a.z != b.z) return a.z > b.z;
        if (a.place != b.place) return a.place > b.place;
        return a.arrival < b.arrival;
    });
    sorted.clear();
    for (const OrderKey& k : orderKeys_)
        sorted.emplace_back(k.listener);
}

void TouchDispatcher::touchBegan(int id, const Vec2& location) {
    if (touches_.count(id)) finishTouch(id, location, true);  // a lost end: close the old touch first
    RefPtr<Touch> touch;
    if (spareTouch_ && spareTouch_->getReferenceCount() == 1) {
        // The last finished touch, held by nobody else: a tap a frame makes no object.
        touch = std::move(spareTouch_);
        touch->restart(id, location);
    } else {
        touch = Touch::create(id, location);
    }
    if (!spareTouchEntries_.empty()) {
        auto entry = std::move(spareTouchEntries_.back());
        spareTouchEntries_.pop_back();
        entry.key() = id;
        entry.mapped() = touch;
        touches_.insert(std::move(entry));
    } else {
        touches_[id] = touch;
    }
    PassScope scope(*this, touch.get());
    for (auto& l : scope.pass.listeners) {
        if (!isEligible(l.get())) continue;
        if (!l->onTouchBegan) continue;
        EventTouch event(EventTouch::EventCode::BEGAN);
        event.shareTouches(&scope.pass.touches);
        auto callback = l->onTouchBegan;  // the listener may replace its own callback
        bool claimed = callback(touch.get(), &event);
        if (claimed) {
            if (l->registered_ && !l->hasClaimed(id)) l->claimed_.push_back(id);
            // A listener that went away while taking the touch (an overlay closing on its last
            // tap) still swallowed it: nothing behind it may act on that tap.
            if (l->swallow_) break;
        }
        if (event.isStopped()) break;
    }
}

void TouchDispatcher::touchMoved(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    RefPtr<Touch> touch = it->second;
    touch->setLocation(location);
    PassScope scope(*this, touch.get());
    for (auto& l : scope.pass.listeners) {
        if (!l->registered_ || !l->hasClaimed(id) || !l->onTouchMoved) continue;
        EventTouch event(EventTouch::EventCode::MOVED);
        event.shareTouches(&scope.pass.touches);
        auto callback = l->onTouchMoved;
        callback(touch.get(), &event);
        if (event.isStopped()) break;
    }
}

void TouchDispatcher::touchEnded(int id, const Vec2& location) {
    finishTouch(id, location, false);
}
void TouchDispatcher::touchCancelled(int id, const Vec2& location) {
    finishTouch(id, location, true);
}

void TouchDispatcher::finishTouch(int id, const Vec2& location, bool cancelled) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    RefPtr<Touch> touch = it->second;
    if (spareTouchEntries_.size() < kSpareTouchEntries) {
        auto entry = touches_.extract(it);
        entry.mapped() = nullptr;
        spareTouchEntries_.push_back(std::move(entry));
    } else {
        touches_.erase(it);
    }
    // A cancel (the app leaving, the window losing the mouse) carries no real position: the touch
    // stays where the finger was last seen.
    if (!cancelled && touch->getLocation() != location) touch->setLocation(location);
    PassScope scope(*this, touch.get());
    for (auto& l : scope.pass.listeners) {
        if (!l->registered_ || !l->hasClaimed(id)) continue;
        l->claimed_.erase(std::remove(l->claimed_.begin(), l->claimed_.end(), id), l->claimed_.end());
        auto callback = cancelled ? l->onTouchCancelled : l->onTouchEnded;
        if (!callback) continue;
        EventTouch event(cancelled ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED);
        event.shareTouches(&scope.pass.touches);
        // Every holder hears the end, so none is left thinking its finger is still down.
        callback(touch.get(), &event);
    }
    spareTouch_ = touch;
}

void TouchDispatcher::cancelAllTouches() {
    std::vector<std::pair<int, Vec2>> active;
    for (auto& [id, touch] : touches_)
        active.emplace_back(id, touch->getLocation());
    for (auto& [id, location] : active)
        finishTouch(id, location, true);
}

}  // namespace engine
