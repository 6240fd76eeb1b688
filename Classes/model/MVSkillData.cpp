#include "Classes/model/MVSkillData.h"

#include "Classes/model/MVGameEvents.h"
#include "Classes/shell/MVEventNames.h"

void MVSkillData::startSkill() {
    time = duration;
    if (state == kActive) return;  // a restart only renews the time
    state = kActive;
    MVGameEvents::dispatchInt(MVEvent::kSkillOn, index);
}
