/*
 * Builds a node that covers the design area once the base init succeeds.
 */
#include "engine/nodes/Layer.h"

namespace engine {

Layer* Layer::create() {
    auto* l = new Layer();
    return autoreleasedIf(l, l->init());
}

bool Layer::init() {
    if (!Node::init()) return false;
    coverDesignArea();
    return true;
}

}  // namespace engine
