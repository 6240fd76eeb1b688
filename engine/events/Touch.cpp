/*
 * Makes autoreleased touches, which callers must retain to keep.
 */
#include "engine/events/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    auto* t = new Touch();
    t->id_ = id;
    // All three equal, so getDelta() starts at zero.
    t->location_ = t->previous_ = t->start_ = location;
    return autoreleased(t);
}

}  // namespace engine
