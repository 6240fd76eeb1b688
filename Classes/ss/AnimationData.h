#pragma once
// One animation file (".ssbp" in the pack, JSON inside; docs/animation-format.md) parsed into
// keyframed parts. Parsing never throws: a damaged file gives nullptr and a reason.
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ss {

enum class Ease { Linear, Step, EaseIn, EaseOut, EaseInOut };

// A keyframe: the value at `frame`; `ease` shapes the way to the next key.
struct Key {
    float frame = 0.f;
    float value = 0.f;
    Ease ease = Ease::Linear;
};
using Track = std::vector<Key>;  // frames never decrease

enum class Channel { X, Y, ScaleX, ScaleY, Rotation, Opacity, Image, Count };
constexpr size_t kChannelCount = static_cast<size_t>(Channel::Count);

// What a part shows at one moment (design points relative to the player, degrees clockwise,
// opacity 0–255, image index into the file's images or −1 for nothing).
struct PartState {
    float x = 0.f, y = 0.f;
    float scaleX = 1.f, scaleY = 1.f;
    float rotation = 0.f;
    float opacity = 255.f;
    int image = -1;
};

struct PartData {
    std::string name;
    int image = -1;  // shown when the image track is empty
    float anchorX = 0.5f, anchorY = 0.5f;
    std::array<Track, kChannelCount> tracks;

    const Track& track(Channel c) const { return tracks[static_cast<size_t>(c)]; }
};

struct AnimationData {
    std::string pack;  // "wait"
    std::string name;  // "anime_1"
    float fps = 30.f;
    int frames = 1;               // one play lasts frames / fps seconds
    std::vector<PartData> parts;  // drawn in this order, first at the back

    std::string fullName() const { return pack + "/" + name; }
    float seconds() const { return static_cast<float>(frames) / fps; }
    // The part at a (fractional) frame position.
    PartState evaluate(size_t part, float frame) const;
};

struct DataPack {
    std::string path;                 // the file it was read from
    std::vector<std::string> images;  // asset paths ("anim/tap/ring.png")
    std::vector<AnimationData> animations;

    // By "pack/name"; nullptr when the file has no such animation.
    const AnimationData* find(const std::string& fullName) const;
};

// The value of a track at `frame`; `fallback` when the track is empty.
float evaluateTrack(const Track& track, float frame, float fallback);
float applyEase(Ease ease, float t);

// nullptr for a damaged file, with the reason in `error`.
std::shared_ptr<const DataPack> parseDataPack(const std::string& text, const std::string& path,
                                              std::string* error);

}  // namespace ss
