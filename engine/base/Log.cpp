/*
 * Filters log lines by level and sends each to the installed sink or else to stderr. The
 * printf-style functions format in vlog and pass the text to logMessage, where the output takes
 * place under one mutex.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace engine {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogLevel g_level = LogLevel::Info;
LogSink g_sink;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void vlog(LogLevel level, const char* fmt, va_list args) {
    // Checked before formatting, so a filtered line costs no vsnprintf.
    if (level < g_level) return;
    char buffer[2048];
    // Text beyond 2047 characters is cut off; the buffer stays terminated.
    vsnprintf(buffer, sizeof buffer, fmt, args);
    logMessage(level, buffer);
}

}  // namespace

void setLogLevel(LogLevel level) {
    g_level = level;
}
LogLevel logLevel() {
    return g_level;
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    g_sink = std::move(sink);
}

void logMessage(LogLevel level, const std::string& message) {
    if (level < g_level) return;
    // Held while the sink runs, so a sink must neither log nor call setLogSink: the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(logMutex());
    if (g_sink) {
        g_sink(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", levelName(level), message.c_str());
}

#define ENGINE_DEFINE_LOG(fn, level) \
    void fn(const char* fmt, ...) {  \
        va_list args;                \
        va_start(args, fmt);         \
        vlog(level, fmt, args);      \
        va_end(args);                \
    }
ENGINE_DEFINE_LOG(logDebug, LogLevel::Debug)
ENGINE_DEFINE_LOG(logInfo, LogLevel::Info)
ENGINE_DEFINE_LOG(logWarn, LogLevel::Warn)
ENGINE_DEFINE_LOG(logError, LogLevel::Error)
#undef ENGINE_DEFINE_LOG

void logOnce(const std::string& key, const std::string& message) {
    static std::mutex onceMutex;
    static std::set<std::string> seen;
    {
        std::lock_guard<std::mutex> lock(onceMutex);
        // The key is used up even if the level then filters the warning out. The lock ends with
        // this block, so it is not held during output.
        if (!seen.insert(key).second) return;
    }
    logMessage(LogLevel::Warn, message);
}

}  // namespace engine
