#pragma once
// The asset pack's path list (content/assets/paths.txt): patterns with ranges, expanded into one
// entry per file. Both the generator and the asset tests read the list through this code, so the
// list stays the single place where the pack's paths are named.
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct AssetEntry {
    std::string path;  // "ui/btn/red.png", or "map/bg/bg.plist:00.png" for a sprite-sheet frame
    std::string kind;  // how the generator makes it ("button", "veg", "se", "external", ...)
    int width = 0;
    int height = 0;
    std::map<std::string, std::string> params;  // key=value options, variables already substituted
    int line = 0;                               // line in the list, for messages

    std::string param(const std::string& key, const std::string& fallback = "") const;
    int intParam(const std::string& key, int fallback = 0) const;
    // The sheet part of a frame entry ("map/bg/bg.plist") and the frame name ("00.png"); empty
    // when the entry is a plain file.
    std::string sheet() const;
    std::string frameName() const;
};

// Expands one line of the list; comments and blank lines give nothing. False with `error` set when
// the line is malformed.
bool expandAssetLine(const std::string& line, int lineNo, std::vector<AssetEntry>& out, std::string& error);

// Reads and expands the whole list. False with `error` on the first bad line or a missing file.
bool loadAssetList(const std::string& file, std::vector<AssetEntry>& out, std::string& error);

// The language suffixes of pictures with words, in the order Japanese, English, Chinese.
const std::vector<std::string>& languageSuffixes();

}  // namespace assetgen
