#pragma once
// The event handed to touch listeners along with the touch.
#include <vector>

namespace engine {

class Touch;

class Event {
  public:
    enum class Type { Touch, Custom };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // No further listener sees this event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

  private:
    Type type_;
    bool stopped_ = false;
};

class EventTouch : public Event {
  public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(EventCode code) : Event(Type::Touch), code_(code) {}
    EventCode getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return shared_ ? *shared_ : touches_; }
    void setTouches(std::vector<Touch*> t) {
        touches_ = std::move(t);
        shared_ = nullptr;
    }
    // The dispatcher's own list, alive for the whole dispatch: spares a copy per listener.
    void shareTouches(const std::vector<Touch*>* touches) { shared_ = touches; }

  private:
    EventCode code_;
    std::vector<Touch*> touches_;
    const std::vector<Touch*>* shared_ = nullptr;
};

}  // namespace engine
