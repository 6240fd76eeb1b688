#pragma once
// Custom events: a name and a user-data pointer owned by the raiser, valid only during dispatch.
// Dispatch is synchronous, on the main thread, in the order listeners were added.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class EventCustom {
  public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : name_(std::move(name)), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

  private:
    std::string name_;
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
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    size_t listenerCount(const std::string& name) const;

  private:
    struct Impl;
    Impl* impl_;
    EventDispatcher();
};

}  // namespace engine
