#pragma once
// The animation files of the asset pack (every .ssbp the game plays), written by the generator.
#include <string>

namespace assetgen {

// Writes every animation file, and the part pictures they use, under packDir ("…/assets/morvel").
// False with a log line on the first file that cannot be written.
bool writeAnimationFiles(const std::string& packDir);

}  // namespace assetgen
