#pragma once
// Builds animation files (docs/animation-format.md) from a few lines per part: keys by frame, the
// pictures by asset path. The text comes out byte-identical for the same input.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace assetgen::anim {

struct K {
    double frame;
    double value;
    const char* ease = nullptr;  // "step", "easeIn", "easeOut", "easeInOut"; linear when null
};

struct Part {
    std::string name;
    std::string image;  // asset path of the picture shown when no image keys are given
    double anchorX = 0.5, anchorY = 0.5;
    std::vector<std::pair<std::string, std::vector<K>>> tracks;
    std::vector<std::pair<double, std::string>> imageKeys;  // picture switches by frame

    Part& track(const std::string& channel, std::initializer_list<K> keys);
    Part& track(const std::string& channel, std::vector<K> keys);
    Part& images(std::vector<std::pair<double, std::string>> keys);
    Part& anchor(double x, double y) {
        anchorX = x, anchorY = y;
        return *this;
    }
    // Shorthands for still values over the whole animation.
    Part& at(double x, double y) { return track("x", {{0, x}}).track("y", {{0, y}}); }
};

struct Animation {
    std::string pack;
    std::string name = "anime_1";
    double fps = 30;
    int frames = 30;
    std::vector<Part> parts;

    Part& part(const std::string& partName, const std::string& image);
};

class File {
  public:
    Animation& animation(const std::string& pack, int frames, double fps = 30);
    const std::vector<Animation>& animations() const { return animations_; }
    // Every picture the file names, in first-use order.
    std::vector<std::string> images() const;
    std::string toJson() const;

  private:
    std::vector<Animation> animations_;
};

}  // namespace assetgen::anim
