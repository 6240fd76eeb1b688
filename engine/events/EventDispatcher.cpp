#include "engine/events/EventDispatcher.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

struct Listener {
    ListenerId id = 0;
    std::function<void(EventCustom*)> callback;
    bool removed = false;
};
using ListenerPtr = std::shared_ptr<Listener>;

// Lookups by view, so that raising an event by a literal name builds no string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

}  // namespace

struct EventDispatcher::Impl {
    // A name, once listened to, keeps its entry (an empty list when nobody listens any more): a
    // dispatch names the event by the entry's key, which must outlive every callback.
    std::unordered_map<std::string, std::vector<ListenerPtr>, NameHash, std::equal_to<>> byName;
    std::unordered_map<ListenerId, std::string> nameOf;
    ListenerId nextId = 1;
    // Snapshots of the lists being dispatched, one per nesting level, reused between dispatches.
    std::deque<std::vector<ListenerPtr>> snapshots;
    size_t depth = 0;

    void run(const std::vector<ListenerPtr>& list, EventCustom* event) {
        if (list.empty()) return;
        if (depth == snapshots.size()) snapshots.emplace_back();
        std::vector<ListenerPtr>& snapshot = snapshots[depth];
        snapshot.assign(list.begin(), list.end());
        ++depth;
        struct Leave {
            Impl& impl;
            std::vector<ListenerPtr>& snapshot;
            ~Leave() {
                snapshot.clear();
                --impl.depth;
            }
        } leave{*this, snapshot};
        for (const auto& l : snapshot) {
            if (!l->removed) l->callback(event);
        }
    }

    void removeFromName(const std::string& name, ListenerId id) {
        auto it = byName.find(name);
        if (it == byName.end()) return;
        auto& list = it->second;
        for (auto l = list.begin(); l != list.end(); ++l) {
            if ((*l)->id == id) {
                (*l)->removed = true;
                list.erase(l);
                break;
            }
        }
    }
};

EventDispatcher::EventDispatcher() : impl_(new Impl) {}

EventDispatcher& EventDispatcher::getInstance() {
    // Never destroyed: nodes removing their listeners in static destructors must find it alive.
    static EventDispatcher* instance = new EventDispatcher();
    return *instance;
}

ListenerId EventDispatcher::addCustomEventListener(const std::string& name,
                                                   std::function<void(EventCustom*)> callback) {
    if (!callback) {
        logWarn("events: empty listener for \"%s\" ignored", name.c_str());
        return 0;
    }
    auto listener = std::make_shared<Listener>();
    listener->id = impl_->nextId++;
    listener->callback = std::move(callback);
    impl_->byName[name].push_back(listener);
    impl_->nameOf.emplace(listener->id, name);
    return listener->id;
}

void EventDispatcher::removeEventListener(ListenerId id) {
    auto it = impl_->nameOf.find(id);
    if (it == impl_->nameOf.end()) return;
    std::string name = std::move(it->second);
    impl_->nameOf.erase(it);
    impl_->removeFromName(name, id);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    auto it = impl_->byName.find(name);
    if (it == impl_->byName.end()) return;
    for (auto& l : it->second) {
        l->removed = true;
        impl_->nameOf.erase(l->id);
    }
    it->second.clear();
}

void EventDispatcher::removeAllListeners() {
    for (auto& [name, list] : impl_->byName) {
        for (auto& l : list)
            l->removed = true;
        list.clear();
    }
    impl_->nameOf.clear();
}

void EventDispatcher::dispatchEvent(EventCustom* event) {
    if (event == nullptr) return;
    auto it = impl_->byName.find(event->getEventName());
    if (it == impl_->byName.end()) return;
    // The snapshot keeps listeners added during this dispatch out of it, and keeps a listener's
    // callable alive while it runs even if it removes itself; `removed` skips the ones taken out.
    impl_->run(it->second, event);
}

void EventDispatcher::dispatchCustomEvent(std::string_view name, void* userData) {
    auto it = impl_->byName.find(name);
    if (it == impl_->byName.end() || it->second.empty()) return;
    EventCustom event(&it->first, userData);
    impl_->run(it->second, &event);
}

size_t EventDispatcher::listenerCount(std::string_view name) const {
    auto it = impl_->byName.find(name);
    return it == impl_->byName.end() ? 0 : it->second.size();
}

}  // namespace engine
