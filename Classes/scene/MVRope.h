#pragma once
// The rope of one row of friends: a stake, a line of segments reaching the farthest hired friend of
// the row, and an end knot. Rows 0, 1, 3, 4 and 5 have one; the layer adds it at the row's rope z.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

class MVRope : public engine::Node {
  public:
    static constexpr int kSegmentCount = 4;

    static MVRope* create(int row);
    bool init(int row);

    void reload();                   // re-measures the row (a friend of it was hired or levelled)
    void update(float dt) override;  // driven by the harvest layer every frame
    void move(float duration);
    void changeState(int state);

    engine::Node* lineNode = nullptr;
    int row = 0;
    std::vector<engine::RefPtr<engine::Sprite>> segments;
    engine::Sprite* endKnot = nullptr;
    engine::Vec2 homePosition;
    engine::Sprite* stakeSprite = nullptr;
    bool isEmpty = true;
    int fadeState = -1;

  protected:
    MVRope() = default;
    using engine::Node::init;
};
