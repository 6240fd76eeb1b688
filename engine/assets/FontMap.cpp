/*
 * Turns a requested font name into a face that exists on disk. resolve answers from a cache and
 * calls lookUp on a miss, which tries the name as given, its base name, the registered substitutes
 * and then the fallbacks. The setters empty the cache, and so does a new search generation from
 * FileUtils.
 */
#include "engine/assets/FontMap.h"

#include <filesystem>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

FontMap::FontMap()
    : fallback_{{"NotoSansCJK-Regular.ttc", 0}, {"NotoSansCJK-Bold.ttc", 0}, {"NotoSerifCJK-Regular.ttc", 0}},
      systemFolder_("/usr/share/fonts/opentype/noto/") {}

FontMap& FontMap::getInstance() {
    static FontMap instance;
    return instance;
}

// Replaces any earlier list for this name. The key must have no folder part, since lookUp searches
// by base name.
void FontMap::setSubstitutes(const std::string& fontFile, std::vector<FontFace> candidates) {
    substitutes_[fontFile] = std::move(candidates);
    forgetResolved();
}

void FontMap::setFallback(std::vector<FontFace> candidates) {
    fallback_ = std::move(candidates);
    forgetResolved();
}

void FontMap::setSystemFontFolder(const std::string& folder) {
    systemFolder_ = folder;
    forgetResolved();
}

void FontMap::forgetResolved() {
    std::lock_guard<std::mutex> lock(resolvedMutex_);
    resolved_.clear();
}

FontFace FontMap::firstExisting(const std::vector<FontFace>& candidates) const {
    for (const FontFace& c : candidates) {
        if (c.path.empty()) continue;
        // Joined as it stands, so the system folder must end with a slash.
        std::string path = c.path[0] == '/' ? c.path : systemFolder_ + c.path;
        if (exists(path)) return FontFace{path, c.faceIndex};
    }
    return {};
}

FontFace FontMap::resolve(const std::string& fontFile) const {
    const uint64_t generation = FileUtils::getInstance().getSearchGeneration();
    std::lock_guard<std::mutex> lock(resolvedMutex_);
    if (generation != resolvedGeneration_) {
        resolved_.clear();
        resolvedGeneration_ = generation;
    }
    if (auto it = resolved_.find(fontFile); it != resolved_.end()) return it->second;
    // Runs with resolvedMutex_ held, so lookUp must not call resolve or forgetResolved, which lock
    // it again.
    FontFace face = lookUp(fontFile);
    // Failures are kept too: a font installed later goes unnoticed until the mapping or the search
    // paths change.
    resolved_.emplace(fontFile, face);
    return face;
}

FontFace FontMap::lookUp(const std::string& fontFile) const {
    // No name asks for the default face: the first installed fallback.
    if (fontFile.empty()) return firstExisting(fallback_);
    FileUtils& files = FileUtils::getInstance();
    // Real artwork fonts (in the search paths, or given by full path) always win.
    if (files.isFileExist(fontFile)) return FontFace{files.fullPathForFilename(fontFile), 0};
    std::string base = fontFile;
    // "fonts/Title.ttf" is tried again as "Title.ttf", which is also the name used for the
    // substitutes below.
    if (size_t slash = base.rfind('/'); slash != std::string::npos) {
        base = base.substr(slash + 1);
        if (files.isFileExist(base)) return FontFace{files.fullPathForFilename(base), 0};
    }
    // A registered stand-in is what the game asked for: only the general fallback is worth a line.
    FontFace found;
    if (auto it = substitutes_.find(base); it != substitutes_.end()) found = firstExisting(it->second);
    // True both when no substitute is registered and when none of those registered is installed.
    if (!found.isValid()) {
        found = firstExisting(fallback_);
        if (found.isValid())
            logOnce("font-substitute:" + fontFile, "font " + fontFile + " not found; using " + found.path);
    }
    if (!found.isValid()) logOnce("font-missing:" + fontFile, "no font available for " + fontFile);
    return found;
}

}  // namespace engine
