// Filled in by the animation work; the generator already calls it.
#include "tools/assetgen/anim/Animations.h"

namespace assetgen {

bool writeAnimationFiles(const std::string&) { return true; }

}  // namespace assetgen
