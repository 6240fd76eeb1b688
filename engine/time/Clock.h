#pragma once
// Wall-clock time for the game: every read of "now" and of the local calendar goes through here, so
// tests and scripts can set the date and the time zone.
#include <cstdint>
#include <string>

namespace engine {

struct LocalDate {
    int year = 1970, month = 1, day = 1;  // month 1–12
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;  // 0 = Sunday
};

class Clock {
  public:
    // Seconds since 1970-01-01 00:00:00 UTC.
    static int64_t now();
    static double nowPrecise();

    // Fixes the clock at `t` (it no longer follows the system) / moves a fixed clock / back to system.
    static void setNow(int64_t t);
    static void advance(int64_t seconds);
    static void useSystemTime();
    static bool isFixed();

    // Local calendar of a time stamp, in the process time zone or the one set here (an IANA name
    // like "Asia/Tokyo"; empty restores the system's).
    static LocalDate localDate(int64_t t);
    static void setTimeZone(const std::string& tz);
    // strftime in local time, for the day strings the game stores ("%Y-%m-%d").
    static std::string formatLocal(int64_t t, const char* pattern);
};

}  // namespace engine
