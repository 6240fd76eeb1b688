#pragma once
// A party entry as the game uses it: template numbers plus the saved level and derived values.
#include <string>

#include "engine/base/Geometry.h"

class MVPartyData {
  public:
    virtual ~MVPartyData() = default;

    int id = -1;    // 0 the pair, 1–30 friends; −1 for "no such entry"
    int level = 0;  // 0 = friend not hired
    int costBase = 0;
    double lvUpCost = 0.0;  // acorns for the next level (at level 0 the hiring price)
    float atkScale = 0.0f;
    int atkBase = 0;
    double atk = 0.0;
    int row = 0;
    engine::Vec2 position;
    bool isSquid = false;  // the giant squid has its own actor
    std::string name;
    bool inFrontOfRope = false;
    std::string description;
};
