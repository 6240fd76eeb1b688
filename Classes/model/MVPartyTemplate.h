#pragma once
// One row of the party table: the pair (row 0) or a friend (rows 1–30).
#include "engine/base/Geometry.h"

struct MVPartyTemplate {
    int costBase = 0;  // a friend's hiring price and the base of its level-up cost
    int atkBase = 0;   // a friend's attack at level 1 and the base of its attack
    float atkScale = 1.0f;
    engine::Vec2 position;  // where the friend stands; (0, 0) for actors that place themselves
    int row = 0;            // row behind the rope, −1 for friends standing outside the rows
    bool inFrontOfRope = false;
};
