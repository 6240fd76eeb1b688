/*
 * Makes the fixtures the player tests load: a picture written to disk below the fixture folder,
 * and the JSON text of an animation file that refers to its picture by relative path.
 */
#include "tests/unit/Classes/ss/SsTestSupport.h"

#include "engine/assets/Image.h"

namespace sstest {

void writeWhitePng(const std::string& relPath) {
    std::filesystem::path p = std::filesystem::path(fixtureDir()) / relPath;
    std::filesystem::create_directories(p.parent_path());
    std::vector<uint8_t> rgba(4 * 4 * 4, 255);
    ASSERT_TRUE(engine::Image::saveRGBA(p.string(), rgba.data(), 4, 4));
}

std::string simpleFile() {
    return R"({
  "format": "glimmora-animation", "version": 1,
  "images": ["parts/dot.png"],
  "animations": [
    {"pack": "move", "name": "anime_1", "fps": 30, "frames": 10,
     "parts": [{"name": "dot", "image": 0, "tracks": {"x": [[0, 0], [9, 90]], "y": [[0, 5]]}}]},
    {"pack": "blink", "name": "anime_1", "fps": 30, "frames": 4,
     "parts": [{"name": "dot", "image": 0, "tracks": {"opacity": [[0, 255], [3, 0]]}},
               {"name": "halo", "image": 0, "anchor": [0, 0], "tracks": {"scale": [[0, 2]]}}]}
  ]
})";
}

}  // namespace sstest
