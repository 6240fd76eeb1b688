/*
 * Turns the JSON text of an animation pack into a DataPack and computes how a part looks at a
 * given frame. Parsing descends from the document through images and animations to parts, tracks
 * and keys, and the first fault ends it with a null pack and a message. Images are read before
 * animations because every image index is checked against their count. Playback relies on those
 * checks: evaluate reads each channel through evaluateTrack, which expects keys in frame order and
 * blends two neighbours with applyEase.
 */
#include "Classes/ss/AnimationData.h"

#include <string_view>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/json/Json.h"

namespace ss {

namespace {

// Bounds no real animation comes near; anything past them is a damaged or hostile file.
constexpr int kMaxFrames = 36000;
constexpr double kMaxFps = 240.0;
constexpr size_t kMaxImages = 4096;
constexpr size_t kMaxAnimations = 1024;
constexpr size_t kMaxParts = 256;
constexpr size_t kMaxKeys = 10000;
// This limit also keeps the cast to int in wholeNumber within range.
constexpr double kMaxMagnitude = 1e6;

constexpr const char* kFormatName = "glimmora-animation";
constexpr int kFormatVersion = 1;

// Ties a track's name in the file to its channel. parsePart walks this table, so a channel missing
// from it is never read. "scale" is absent because it fills two channels and is handled
// separately.
struct ChannelName {
    const char* name;
    Channel channel;
};
constexpr ChannelName kChannels[] = {
    {"x", Channel::X},
    {"y", Channel::Y},
    {"scaleX", Channel::ScaleX},
    {"scaleY", Channel::ScaleY},
    {"rotation", Channel::Rotation},
    {"opacity", Channel::Opacity},
    {"image", Channel::Image},
};

// Names must match exactly, including case. An unknown name leaves ease unchanged.
bool easeFromName(const std::string& name, Ease& ease) {
    static const std::pair<const char*, Ease> names[] = {
        {"linear", Ease::Linear},   {"step", Ease::Step},           {"easeIn", Ease::EaseIn},
        {"easeOut", Ease::EaseOut}, {"easeInOut", Ease::EaseInOut},
    };
    for (const auto& [n, e] : names) {
        if (name == n) {
            ease = e;
            return true;
        }
    }
    return false;
}

// out is already written when the range test fails, so callers may use it only after a true
// result.
bool finiteNumber(const engine::JsonNode& n, double& out) {
    if (!n.isNumber()) return false;
    out = n.asDouble();
    return std::isfinite(out) && std::fabs(out) <= kMaxMagnitude;
}

bool wholeNumber(const engine::JsonNode& n, int& out) {
    double d = 0;
    // 3.0 passes as 3, while 3.5 is refused and leaves out as it was.
    if (!finiteNumber(n, d) || d != std::floor(d)) return false;
    out = static_cast<int>(d);
    return true;
}

// Image paths are asset paths inside the pack: no way out of it, nothing absolute.
bool safeAssetPath(const std::string& p) {
    if (p.empty() || p.size() > 512 || p.front() == '/' || p.find('\\') != std::string::npos) return false;
    if (p.find('\0') != std::string::npos || p.find(':') != std::string::npos) return false;
    size_t start = 0;
    // The test is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the length, and finds an empty segment.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string seg = p.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

// Each method checks one level of the file and hands the level below to the next. where and at
// grow on the way down, so a message names the animation, part, track and key at fault.
class Parser {
  public:
    explicit Parser(std::string* error) : error_(error) {}

    // Returns false in every case so that a check can record its reason and leave in one
    // statement. The error pointer may be null, and a successful parse leaves the string
    // untouched.
    bool fail(const std::string& why) {
        if (error_) *error_ = why;
        return false;
    }

    bool parseTrack(const engine::JsonNode& keys, Channel channel, int frames, size_t imageCount, Track& out,
                    const std::string& where) {
        if (!keys.isArray()) return fail(where + ": keys are not a list");
        if (keys.size() == 0 || keys.size() > kMaxKeys) return fail(where + ": key count out of range");
        out.reserve(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            engine::JsonNode key = keys[k];
            std::string at = where + " key " + std::to_string(k);
            if (!key.isArray() || key.size() < 2 || key.size() > 3)
                return fail(at + ": not [frame, value, ease?]");
            // Fractional frames are allowed. In an animation of 30 frames 12.5 and 29 pass, but
            // 29.5 lies beyond the last frame.
            double frame = 0, value = 0;
            if (!finiteNumber(key[size_t(0)], frame) || frame < 0 || frame > frames - 1)
                return fail(at + ": frame outside the animation");
            if (!finiteNumber(key[size_t(1)], value)) return fail(at + ": value is not a number");
            Key parsed;
            parsed.frame = static_cast<float>(frame);
            parsed.value = static_cast<float>(value);
            if (key.size() == 3) {
                if (!key[size_t(2)].isString() || !easeFromName(key[size_t(2)].asString(), parsed.ease))
                    return fail(at + ": unknown interpolation");
            }
            // With 3 images the indices -1 to 2 pass. An interpolation given in the file is still
            // checked above, then overridden here: blending from image 0 to 4 would show 1, 2 and
            // 3 on the way.
            if (channel == Channel::Image) {
                int index = 0;
                if (!wholeNumber(key[size_t(1)], index) || index < -1 ||
                    index >= static_cast<int>(imageCount))
                    return fail(at + ": image index out of range");
                parsed.ease = Ease::Step;  // pictures switch, they do not blend
            }
            // Equal frames are allowed and make the value jump. The order matters because
            // evaluateTrack finds its keys by binary search.
            if (!out.empty() && parsed.frame < out.back().frame) return fail(at + ": frames go backwards");
            out.push_back(parsed);
        }
        return true;
    }

    // Needs anim.frames to be set already, as the keys are checked against it. Fields absent from
    // the node keep the defaults of PartData.
    bool parsePart(const engine::JsonNode& node, const AnimationData& anim, size_t imageCount, PartData& part,
                   const std::string& where) {
        if (!node.isObject()) return fail(where + ": not an object");
        part.name = node.getString("name");
        if (node.has("image")) {
            if (!wholeNumber(node["image"], part.image) || part.image < -1 ||
                part.image >= static_cast<int>(imageCount))
                return fail(where + ": image index out of range");
        }
        if (node.has("anchor")) {
            engine::JsonNode a = node["anchor"];
            double ax = 0, ay = 0;
            if (!a.isArray() || a.size() != 2 || !finiteNumber(a[size_t(0)], ax) ||
                !finiteNumber(a[size_t(1)], ay))
                return fail(where + ": anchor is not [x, y]");
            part.anchorX = static_cast<float>(ax);
            part.anchorY = static_cast<float>(ay);
        }
        engine::JsonNode tracks = node["tracks"];
        if (!tracks.isNull() && !tracks.isObject()) return fail(where + ": tracks is not an object");
        // A channel without a track stays empty, and evaluate then uses its neutral value.
        for (const auto& c : kChannels) {
            if (!tracks.has(c.name)) continue;
            if (!parseTrack(tracks[c.name], c.channel, anim.frames, imageCount,
                            part.tracks[static_cast<size_t>(c.channel)], where + " track " + c.name))
                return false;
        }
        // "scale" is shorthand for both axes.
        if (tracks.has("scale")) {
            Track both;
            if (!parseTrack(tracks["scale"], Channel::ScaleX, anim.frames, imageCount, both,
                            where + " track scale"))
                return false;
            // This has to follow the loop above, because an axis with its own track keeps it:
            // given "scale" and "scaleX", only the Y axis takes the shared keys.
            if (part.track(Channel::ScaleX).empty()) part.tracks[size_t(Channel::ScaleX)] = both;
            if (part.track(Channel::ScaleY).empty()) part.tracks[size_t(Channel::ScaleY)] = both;
        }
        return true;
    }

    bool parseAnimation(const engine::JsonNode& node, size_t imageCount, AnimationData& anim,
                        const std::string& where) {
        if (!node.isObject()) return fail(where + ": not an object");
        if (!node["pack"].isString() || !node["name"].isString())
            return fail(where + ": pack or name missing");
        anim.pack = node.getString("pack");
        anim.name = node.getString("name");
        // A slash separates pack from name in a full name. Were it allowed inside them, "a/b" with
        // "c" and "a" with "b/c" would both read "a/b/c".
        if (anim.pack.empty() || anim.name.empty() || anim.pack.find('/') != std::string::npos ||
            anim.name.find('/') != std::string::npos)
            return fail(where + ": bad pack or name");
        std::string at = where + " (" + anim.fullName() + ")";
        double fps = 0;
        if (!finiteNumber(node["fps"], fps) || fps <= 0 || fps > kMaxFps)
            return fail(at + ": fps out of range");
        anim.fps = static_cast<float>(fps);
        // The frame count must be read before the parts, whose keys depend on it.
        if (!wholeNumber(node["frames"], anim.frames) || anim.frames < 1 || anim.frames > kMaxFrames)
            return fail(at + ": frame count out of range");
        engine::JsonNode parts = node["parts"];
        if (!parts.isArray() || parts.size() > kMaxParts) return fail(at + ": parts missing or too many");
        anim.parts.resize(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!parsePart(parts[i], anim, imageCount, anim.parts[i], at + " part " + std::to_string(i)))
                return false;
        }
        return true;
    }

    // Builds the pack step by step and returns it only when all of it has passed; a fault anywhere
    // discards the whole pack, including animations already read.
    std::shared_ptr<DataPack> parse(const std::string& text, const std::string& path) {
        engine::JsonDocument doc = engine::JsonDocument::parse(text);
        if (!doc.isValid()) {
            fail("not a readable document: " + doc.getError());
            return nullptr;
        }
        engine::JsonNode root = doc.root();
        if (!root.isObject() || root.getString("format") != kFormatName) {
            fail("not an animation file");
            return nullptr;
        }
        int version = 0;
        if (!wholeNumber(root["version"], version) || version != kFormatVersion) {
            fail("unsupported format version");
            return nullptr;
        }
        auto pack = std::make_shared<DataPack>();
        pack->path = path;
        engine::JsonNode images = root["images"];
        if (!images.isArray() || images.size() > kMaxImages) {
            fail("images missing or too many");
            return nullptr;
        }
        for (size_t i = 0; i < images.size(); ++i) {
            // An entry that is not a string becomes an empty path, which the check below refuses.
            std::string p = images[i].isString() ? images[i].asString() : std::string();
            if (!safeAssetPath(p)) {
                fail("image " + std::to_string(i) + " is not a path inside the pack");
                return nullptr;
            }
            pack->images.push_back(p);
        }
        engine::JsonNode anims = root["animations"];
        // At least one animation is required, whereas an empty image list is accepted.
        if (!anims.isArray() || anims.size() == 0 || anims.size() > kMaxAnimations) {
            fail("animations missing or too many");
            return nullptr;
        }
        std::set<std::string> seen;
        // Sized once before the loop, so each animation is filled in place and the reference a
        // stays valid.
        pack->animations.resize(anims.size());
        for (size_t i = 0; i < anims.size(); ++i) {
            AnimationData& a = pack->animations[i];
            if (!parseAnimation(anims[i], pack->images.size(), a, "animation " + std::to_string(i)))
                return nullptr;
            // find returns the first match, so a second animation of the same name could never be
            // reached.
            if (!seen.insert(a.fullName()).second) {
                fail("animation " + a.fullName() + " appears twice");
                return nullptr;
            }
        }
        return pack;
    }

  private:
    std::string* error_;
};

}  // namespace

// Maps the progress t between two keys to the share of the way the value has gone. Halfway, at
// 0.5, EaseIn gives 0.25, EaseOut 0.75, and Linear and EaseInOut 0.5.
float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::Step:
            // The value holds for the whole span; the change comes when the next key takes over in
            // evaluateTrack.
            return 0.f;
        case Ease::EaseIn:
            return t * t;
        case Ease::EaseOut:
            return 1.f - (1.f - t) * (1.f - t);
        case Ease::EaseInOut:
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    }
    return t;
}

float evaluateTrack(const Track& track, float frame, float fallback) {
    if (track.empty()) return fallback;
    // Written so that a NaN frame stops at the first key: the search below would find no key after it.
    if (!(frame > track.front().frame)) return track.front().value;
    // With both ends handled, the frame lies strictly between the first and last key, so the
    // search finds neither begin nor end and both next - 1 and next can be read.
    if (frame >= track.back().frame) return track.back().value;
    // The last key at or before the frame; tracks are short, a binary search keeps long ones cheap too.
    auto next = std::upper_bound(track.begin(), track.end(), frame,
                                 [](float f, const Key& k) { return f < k.frame; });
    const Key& a = *(next - 1);
    const Key& b = *next;
    float span = b.frame - a.frame;
    // Ordered keys give a positive span here, as a is at or before the frame and b after it; the
    // test guards the division below.
    if (span <= 0.f) return b.value;
    float t = applyEase(a.ease, (frame - a.frame) / span);
    // From value 10 at frame 0 to 30 at frame 10, frame 5 gives 20 when linear and 15 with EaseIn.
    // The ease is that of the key being left.
    return a.value + (b.value - a.value) * t;
}

// An index past the last part gives a default PartState instead of failing.
PartState AnimationData::evaluate(size_t index, float frame) const {
    PartState s;
    if (index >= parts.size()) return s;
    const PartData& p = parts[index];
    s.x = evaluateTrack(p.track(Channel::X), frame, 0.f);
    s.y = evaluateTrack(p.track(Channel::Y), frame, 0.f);
    s.scaleX = evaluateTrack(p.track(Channel::ScaleX), frame, 1.f);
    s.scaleY = evaluateTrack(p.track(Channel::ScaleY), frame, 1.f);
    s.rotation = evaluateTrack(p.track(Channel::Rotation), frame, 0.f);
    // Keys may hold values far outside 0 to 255, so the result is clamped here, not during
    // parsing.
    s.opacity = std::clamp(evaluateTrack(p.track(Channel::Opacity), frame, 255.f), 0.f, 255.f);
    // The cast loses nothing: image tracks only step, so the result is one of the stored whole
    // numbers, or the part's own image when there is no track.
    s.image = static_cast<int>(evaluateTrack(p.track(Channel::Image), frame, static_cast<float>(p.image)));
    return s;
}

// The pointer leads into this pack's own list, so it is valid only while the pack lives.
const AnimationData* DataPack::find(const std::string& fullName) const {
    // Compared piece by piece: a play looks its animation up, and must not build its name.
    const std::string_view wanted(fullName);
    for (const auto& a : animations) {
        // Comparing lengths first also ensures that the index of the slash lies inside wanted:
        // "npc/walk" needs 3 + 1 + 4 characters.
        if (wanted.size() != a.pack.size() + 1 + a.name.size()) continue;
        if (wanted.substr(0, a.pack.size()) == a.pack && wanted[a.pack.size()] == '/' &&
            wanted.substr(a.pack.size() + 1) == a.name)
            return &a;
    }
    return nullptr;
}

std::shared_ptr<const DataPack> parseDataPack(const std::string& text, const std::string& path,
                                              std::string* error) {
    return Parser(error).parse(text, path);
}

}  // namespace ss
