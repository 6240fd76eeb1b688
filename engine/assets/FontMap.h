#pragma once
// Font file names a game asks for, mapped to fonts that exist here: a real file of that name in the
// search paths wins, else the first installed face among the stand-ins registered for the name,
// else the first installed fallback face (logged once per name). An empty name is the first
// installed fallback face, unlogged: text with no font of its own still shows.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct FontFace {
    std::string path;    // full path; empty when nothing could be found
    long faceIndex = 0;  // face inside a .ttc collection
    bool isValid() const { return !path.empty(); }
};

class FontMap {
  public:
    static FontMap& getInstance();

    FontFace resolve(const std::string& fontFile) const;
    // Stands in for `fontFile` (its base name) when no file of that name is found: the first of
    // `candidates` that is installed. A relative path is in the system font folder.
    void setSubstitutes(const std::string& fontFile, std::vector<FontFace> candidates);
    void setSubstitute(const std::string& fontFile, const std::string& systemPath, long faceIndex = 0) {
        setSubstitutes(fontFile, {FontFace{systemPath, faceIndex}});
    }
    // What any other missing font is drawn with, the first installed one winning. By default the
    // regular Noto CJK faces, which cover Latin and CJK text.
    void setFallback(std::vector<FontFace> candidates);
    // Folder of the installed fonts (tests may point it elsewhere).
    void setSystemFontFolder(const std::string& folder);

    FontMap(const FontMap&) = delete;
    FontMap& operator=(const FontMap&) = delete;

  private:
    FontMap();
    FontFace firstExisting(const std::vector<FontFace>& candidates) const;
    FontFace lookUp(const std::string& fontFile) const;
    void forgetResolved();

    std::unordered_map<std::string, std::vector<FontFace>> substitutes_;
    std::vector<FontFace> fallback_;
    std::string systemFolder_;
    // Every label asks on creation; a damage number per tap would otherwise probe the disk each
    // time. Answers hold until the mapping or the search paths change.
    mutable std::mutex resolvedMutex_;
    mutable std::unordered_map<std::string, FontFace> resolved_;
    mutable uint64_t resolvedGeneration_ = 0;
};

}  // namespace engine
