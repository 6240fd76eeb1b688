#include "Classes/shell/MVUtil.h"
#include "engine/time/Clock.h"

namespace {

// About ±100,000 years: well inside the calendar's int year, well outside any real time stamp.
constexpr int64_t kCalendarLimit = 3155760000000;

}  // namespace

bool MVUtil::compareDayWithNow(int64_t t) {
    // A damaged time stamp beyond the calendar is never today; converting it would overflow the year.
    if (t > kCalendarLimit || t < -kCalendarLimit) return true;
    const engine::LocalDate now = engine::Clock::localDate(engine::Clock::now());
    const engine::LocalDate then = engine::Clock::localDate(t);
    return now.day != then.day || now.month != then.month || now.year != then.year;
}
