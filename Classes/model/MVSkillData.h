#pragma once
// A skill with its state: 0 ready, 1 active, 2 recovering; `time` counts down the current state.
#include <string>

// The six skills by index, in the order of the skill table.
namespace MVSkill {

enum : int { kAwakening = 0, kCheer = 1, kRain = 2, kBubble = 3, kAlterEgo = 4, kCritical = 5, kCount = 6 };

}  // namespace MVSkill

class MVSkillData {
  public:
    enum State { kReady = 0, kActive = 1, kRecovering = 2 };

    virtual ~MVSkillData() = default;

    // Starts (or restarts) the activation: a full duration, and "pz_event_skill_on" when the skill
    // was not already active.
    void startSkill();

    std::string name;
    std::string description;
    bool isFreeStart = false;  // started by a treasure or the tutorial: no recovery follows
    int cost = 0;
    int level = 0;  // 0 = not learned
    int index = -1;
    int state = kReady;
    double time = 0.0;
    double duration = 0.0;
    double recovery = 0.0;
};
