#include "engine/time/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Workers may read the clock (log stamps, HTTP caches) while the main thread fixes it in a test.
std::atomic<bool> g_fixed{false};
std::atomic<int64_t> g_fixedNow{0};

std::mutex& tzMutex() {
    static std::mutex m;
    return m;
}
// The TZ the process started with, restored by setTimeZone("").
bool g_savedTz = false;
std::optional<std::string> g_originalTz;

std::tm toLocal(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    std::lock_guard<std::mutex> lock(tzMutex());
    if (localtime_r(&tt, &tm) == nullptr) {
        logWarn("clock: time stamp %lld has no local date", static_cast<long long>(t));
        std::time_t zero = 0;
        localtime_r(&zero, &tm);
    }
    return tm;
}

}  // namespace

int64_t Clock::now() {
    if (g_fixed.load()) return g_fixedNow.load();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double Clock::nowPrecise() {
    if (g_fixed.load()) return static_cast<double>(g_fixedNow.load());
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Clock::setNow(int64_t t) {
    g_fixedNow.store(t);
    g_fixed.store(true);
}

void Clock::advance(int64_t seconds) {
    // Advancing the system clock makes no sense; fix it at now + seconds instead.
    if (!g_fixed.load()) {
        setNow(now() + seconds);
        return;
    }
    g_fixedNow.fetch_add(seconds);
}

void Clock::useSystemTime() {
    g_fixed.store(false);
}

bool Clock::isFixed() {
    return g_fixed.load();
}

LocalDate Clock::localDate(int64_t t) {
    std::tm tm = toLocal(t);
    LocalDate d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.weekday = tm.tm_wday;
    return d;
}

void Clock::setTimeZone(const std::string& tz) {
    std::lock_guard<std::mutex> lock(tzMutex());
    if (!g_savedTz) {
        if (const char* env = std::getenv("TZ")) g_originalTz = env;
        g_savedTz = true;
    }
    if (tz.empty()) {
        if (g_originalTz) {
            setenv("TZ", g_originalTz->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    } else {
        // glibc quietly falls back to UTC for an unknown zone name; say so, since dates will be off.
        bool posixRule = tz.find_first_of("0123456789") != std::string::npos;
        std::error_code ec;
        if (!posixRule && tz.front() != ':' &&
            !std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / tz, ec)) {
            logWarn("clock: unknown time zone \"%s\"; local dates will use UTC", tz.c_str());
        }
        setenv("TZ", tz.c_str(), 1);
    }
    tzset();
}

std::string Clock::formatLocal(int64_t t, const char* pattern) {
    if (pattern == nullptr || *pattern == '\0') return "";
    std::tm tm = toLocal(t);
    char buffer[256];
    size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
    if (n == 0) {
        logWarn("clock: pattern \"%s\" gives no text", pattern);
        return "";
    }
    return std::string(buffer, n);
}

}  // namespace engine
