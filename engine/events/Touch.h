#pragma once
// One finger on the screen, in design points (origin bottom-left).
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
  public:
    static Touch* create(int id, const Vec2& location);

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // Moves the touch: the current location becomes the previous one.
    void setLocation(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

  protected:
    Touch() = default;
    friend class TouchDispatcher;
    // A finished touch taken again for a new finger.
    void restart(int id, const Vec2& location) {
        id_ = id;
        location_ = previous_ = start_ = location;
    }

  private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

}  // namespace engine
