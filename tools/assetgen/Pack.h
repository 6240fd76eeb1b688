#pragma once
// Writing the whole pack from the expanded path list.
#include <string>
#include <vector>

#include "tools/assetgen/AssetList.h"

namespace assetgen {

struct PackResult {
    int pictures = 0;
    int sounds = 0;
    int sheets = 0;
    std::vector<std::string> errors;
};

// Paints every picture, sheet and sound of `entries` under `packDir` using `jobs` threads.
// "external" entries are only checked afterwards by the caller.
PackResult writePack(const std::vector<AssetEntry>& entries, const std::string& packDir, int jobs);

}  // namespace assetgen
