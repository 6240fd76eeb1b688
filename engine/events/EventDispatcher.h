#pragma once
// Custom events: a name and a user-data pointer owned by the raiser, valid only during dispatch.
// Dispatch is synchronous, on the main thread, in the order listeners were added.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class EventCustom {
  public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : own_(std::move(name)), name_(&own_), userData_(userData) {}
    // Names a string that outlives the event (the dispatcher's own copy of a listened name).
    EventCustom(const std::string* name, void* userData) : name_(name), userData_(userData) {}
    EventCustom(const EventCustom&) = delete;
    EventCustom& operator=(const EventCustom&) = delete;
    const std::string& getEventName() const { return *name_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

  private:
    std::string own_;
    const std::string* name_;
    void* userData_;
};

using ListenerId = uint64_t;  // 0 is never a valid listener

class EventDispatcher {
  public:
    static EventDispatcher& getInstance();

    ListenerId addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> callback);
    void removeEventListener(ListenerId id);
    // Removes every listener of `name`, whoever added it.
    void removeCustomEventListeners(const std::string& name);
    void removeAllListeners();

    void dispatchEvent(EventCustom* event);
    // Takes the name as a view: raising an event with a long name builds no temporary string.
    void dispatchCustomEvent(std::string_view name, void* userData = nullptr);

    size_t listenerCount(std::string_view name) const;

  private:
    struct Impl;
    Impl* impl_;
    EventDispatcher();
};

}  // namespace engine
