#include "Classes/shell/MVUtil.h"
#include "engine/time/Clock.h"

bool MVUtil::compareDayWithNow(long t) {
    const engine::LocalDate now = engine::Clock::localDate(engine::Clock::now());
    const engine::LocalDate then = engine::Clock::localDate(t);
    return now.day != then.day || now.month != then.month || now.year != then.year;
}
