#pragma once
// Font file names the game asks for ("MiuraLiner-Midashi.ttf", "LiHei Pro.ttf") mapped to fonts
// that exist here: a real file of that name in the search paths wins, else the installed Noto CJK
// face that stands in for it.
#include <string>
#include <unordered_map>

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
    // Maps `fontFile` to a system font (overrides the built-in stand-ins).
    void setSubstitute(const std::string& fontFile, const std::string& systemPath, long faceIndex = 0);
    // Folder of the installed fonts (tests may point it elsewhere).
    void setSystemFontFolder(const std::string& folder) { systemFolder_ = folder; }

    FontMap(const FontMap&) = delete;
    FontMap& operator=(const FontMap&) = delete;

  private:
    FontMap();
    FontFace firstExisting(const FontFace* candidates, size_t count) const;

    std::unordered_map<std::string, FontFace> substitutes_;
    std::string systemFolder_;
};

}  // namespace engine
