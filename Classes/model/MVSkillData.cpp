#include "Classes/model/MVSkillData.h"

#include "Classes/model/MVGameEvents.h"

void MVSkillData::startSkill() {
    time = duration;
    if (state == kActive) return;  // a restart only renews the time
    state = kActive;
    MVGameEvents::dispatchInt("pz_event_skill_on", index);
}
