#pragma once
// Engine log with levels. Lines go to stderr (and to a sink that tests or the host may install).
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

void setLogLevel(LogLevel level);
LogLevel logLevel();

// The sink sees every line at or above the level; nullptr restores plain stderr output.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void setLogSink(LogSink sink);

void logMessage(LogLevel level, const std::string& message);
void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Logs `message` at warning level the first time `key` is seen in this process (missing files and
// the like, which would otherwise flood the log every frame).
void logOnce(const std::string& key, const std::string& message);

}  // namespace engine
