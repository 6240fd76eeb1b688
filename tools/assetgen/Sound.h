#pragma once
// The pack's sounds: "se" entries (kind=pull, pop, whoosh, …) and "bgm" entries (tune=00…10, boss).
#include <string>

#include "tools/assetgen/AssetList.h"

namespace assetgen {

// Synthesises the entry's sound and writes it to `file` as MP3. False with `error` on failure.
bool writeSound(const AssetEntry& e, const std::string& file, std::string& error);

}  // namespace assetgen
