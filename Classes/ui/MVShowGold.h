#pragma once
// Payloads of "pz_event_show_gold" (coins or seeds to fly) and "pz_event_show_treasure".
#include "engine/base/Geometry.h"

class ShowGold {
  public:
    virtual ~ShowGold() = default;

    bool splitTen = false;
    double amount = 1.0;
    bool single = false;
    bool isGold = false;          // golden seeds instead of acorns
    bool direct = false;          // fly to the counter at once
    engine::Vec2 position{0, 0};  // (0, 0): the default spot
    bool splitTwenty = false;
};

class TreasureDrop {
  public:
    virtual ~TreasureDrop() = default;

    double amount = 0;
    int kind = 0;  // 0 acorns, 1 seeds, 2 free skill, 3 video offer
    engine::Vec2 position{0, 0};
};
