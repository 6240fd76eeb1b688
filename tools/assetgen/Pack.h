#pragma once
// Writing the whole pack from the expanded path list.
#include <cairo.h>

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
// Writes an image surface (ARGB32 or RGB24; others through cairo) as a PNG whose rows are stored
// unfiltered; false with the reason in `error`.
bool writePng(cairo_surface_t* surface, const std::string& file, std::string& error);

PackResult writePack(const std::vector<AssetEntry>& entries, const std::string& packDir, int jobs);

}  // namespace assetgen
