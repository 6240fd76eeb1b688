#pragma once
// The root of what the director shows: a node as large as the design area.
#include "engine/nodes/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;

  protected:
    Scene() = default;
};

}  // namespace engine
