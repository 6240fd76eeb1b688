#include "engine/base/DataDir.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"

// The application the engine is built for names its data folder and the variable that moves it
// (the build gives it).
#ifndef ENGINE_APP_NAME
#define ENGINE_APP_NAME "app"
#endif

namespace engine {
namespace {
std::string g_override;

// "NAME_DATA_DIR" for the application "name".
std::string dataDirVariable() {
    std::string var;
    for (const char* c = ENGINE_APP_NAME; *c; ++c)
        var += std::isalnum(static_cast<unsigned char>(*c))
                   ? char(std::toupper(static_cast<unsigned char>(*c)))
                   : '_';
    return var + "_DATA_DIR";
}
}  // namespace

void setDataDirectory(const std::string& dir) {
    g_override = dir;
}

std::string dataDirectory() {
    std::string dir = g_override;
    if (dir.empty()) {
        static const std::string variable = dataDirVariable();
        if (const char* env = std::getenv(variable.c_str()); env && *env) {
            dir = env;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            dir = std::string(xdg) + "/" ENGINE_APP_NAME;
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            dir = std::string(home) + "/.local/share/" ENGINE_APP_NAME;
        } else {
            dir = "./" ENGINE_APP_NAME "-data";
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) logError("cannot create data directory %s: %s", dir.c_str(), ec.message().c_str());
    return dir;
}

}  // namespace engine
