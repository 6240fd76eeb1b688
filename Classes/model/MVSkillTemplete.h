#pragma once
// One row of the skill table.
#include <string>

struct MVSkillTemplete {
    std::string key;   // fixed identifier of the skill
    int cost = 0;      // acorns to learn it, and the base of its level-up cost
    int duration = 0;  // seconds active
    int recovery = 0;  // seconds of recovery after use, before the seed-shop cut
};
