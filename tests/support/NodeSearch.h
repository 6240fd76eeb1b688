#pragma once
// The first node named `name` in the tree under `root` (root included, depth first in child order);
// nullptr when there is none or no root. Tests reach a screen's parts by the names the game gives
// them.
#include <string>

#include "engine/nodes/Node.h"

namespace testsupport {

inline engine::Node* findNamed(engine::Node* root, const std::string& name) {
    if (root == nullptr) return nullptr;
    if (root->getName() == name) return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace testsupport
