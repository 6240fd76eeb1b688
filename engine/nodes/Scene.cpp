/*
 * Builds a scene and, once Node::init has succeeded, makes it cover the design area.
 */
#include "engine/nodes/Scene.h"

namespace engine {

Scene* Scene::create() {
    auto* s = new Scene();
    return autoreleasedIf(s, s->init());
}

bool Scene::init() {
    if (!Node::init()) return false;
    coverDesignArea();
    return true;
}

}  // namespace engine
