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

// Face order inside the Noto CJK collections: JP, KR, SC, TC, HK.
constexpr long kFaceJP = 0;
constexpr long kFaceTC = 3;

}  // namespace

FontMap::FontMap() : systemFolder_("/usr/share/fonts/opentype/noto/") {}

FontMap& FontMap::getInstance() {
    static FontMap instance;
    return instance;
}

void FontMap::setSubstitute(const std::string& fontFile, const std::string& systemPath, long faceIndex) {
    substitutes_[fontFile] = FontFace{systemPath, faceIndex};
}

FontFace FontMap::firstExisting(const FontFace* candidates, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
        std::string path =
            candidates[i].path[0] == '/' ? candidates[i].path : systemFolder_ + candidates[i].path;
        if (exists(path)) return FontFace{path, candidates[i].faceIndex};
    }
    return {};
}

FontFace FontMap::resolve(const std::string& fontFile) const {
    if (fontFile.empty()) return {};
    FileUtils& files = FileUtils::getInstance();
    // Real artwork fonts (in the search paths, or given by full path) always win.
    if (files.isFileExist(fontFile)) return FontFace{files.fullPathForFilename(fontFile), 0};
    std::string base = fontFile;
    if (size_t slash = base.rfind('/'); slash != std::string::npos) {
        base = base.substr(slash + 1);
        if (files.isFileExist(base)) return FontFace{files.fullPathForFilename(base), 0};
    }
    if (auto it = substitutes_.find(base); it != substitutes_.end() && exists(it->second.path))
        return it->second;

    // The title font is a bold Japanese headline face; LiHei Pro is a traditional Chinese sans.
    static const FontFace kTitle[] = {{"NotoSansCJK-Bold.ttc", kFaceJP},
                                      {"NotoSansCJK-Regular.ttc", kFaceJP},
                                      {"NotoSerifCJK-Bold.ttc", kFaceJP}};
    static const FontFace kChinese[] = {{"NotoSansCJK-Regular.ttc", kFaceTC},
                                        {"NotoSansCJK-Bold.ttc", kFaceTC},
                                        {"NotoSerifCJK-Regular.ttc", kFaceTC}};
    FontFace found;
    if (base == "LiHei Pro.ttf")
        found = firstExisting(kChinese, std::size(kChinese));
    else
        found = firstExisting(kTitle, std::size(kTitle));
    if (base != "MiuraLiner-Midashi.ttf" && base != "LiHei Pro.ttf" && found.isValid())
        logOnce("font-substitute:" + fontFile, "font " + fontFile + " not found; using " + found.path);
    if (!found.isValid()) logOnce("font-missing:" + fontFile, "no font available for " + fontFile);
    return found;
}

}  // namespace engine
