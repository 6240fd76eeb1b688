/*
 * Builds one-touch-at-a-time listeners and copies them: clone() carries over the four callbacks
 * and three settings, while node, priority, registration and claimed touches start at their
 * defaults.
 */
#include "engine/events/TouchListener.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    return autoreleased(l);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    l->swallow_ = swallow_;
    l->enabled_ = enabled_;
    l->hearsWhileHidden_ = hearsWhileHidden_;
    return l;
}

}  // namespace engine
