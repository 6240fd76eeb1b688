#pragma once
#include <string>

namespace engine {

// For the application NAME the build names (ENGINE_APP_NAME): $NAME_DATA_DIR (upper case), else
// $XDG_DATA_HOME/NAME, else ~/.local/share/NAME. Created when missing. setDataDirectory overrides
// it for this process (the --data option).
std::string dataDirectory();
void setDataDirectory(const std::string& dir);

}  // namespace engine
