#include "engine/base/DataDir.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"

namespace engine {
namespace {
std::string g_override;
}

void setDataDirectory(const std::string& dir) {
    g_override = dir;
}

std::string dataDirectory() {
    std::string dir = g_override;
    if (dir.empty()) {
        if (const char* env = std::getenv("GLIMMORA_DATA_DIR"); env && *env) {
            dir = env;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            dir = std::string(xdg) + "/glimmora";
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            dir = std::string(home) + "/.local/share/glimmora";
        } else {
            dir = "./glimmora-data";
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) logError("cannot create data directory %s: %s", dir.c_str(), ec.message().c_str());
    return dir;
}

}  // namespace engine
