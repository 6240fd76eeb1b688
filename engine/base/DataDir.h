#pragma once
#include <string>

namespace engine {

// GLIMMORA_DATA_DIR, else $XDG_DATA_HOME/glimmora, else ~/.local/share/glimmora. Created when missing.
// setDataDirectory overrides it for this process (the --data option).
std::string dataDirectory();
void setDataDirectory(const std::string& dir);

}  // namespace engine
