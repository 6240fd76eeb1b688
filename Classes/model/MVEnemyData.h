#pragma once
// A vegetable as the screens show it.
#include <string>

class MVEnemyData {
  public:
    virtual ~MVEnemyData() = default;

    int id = -1;  // 0–54; −1 for "no such vegetable"
    std::string name;
    std::string description;
};
