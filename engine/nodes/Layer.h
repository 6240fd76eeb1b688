#pragma once
// A full-screen node whose position is its bottom-left corner; the base of screens and popups.
#include "engine/nodes/Node.h"

namespace engine {

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;

  protected:
    Layer() = default;
};

}  // namespace engine
