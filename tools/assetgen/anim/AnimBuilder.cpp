/*
 * Collects animations, their parts and keyframes in memory and turns them into JSON text.
 * animation() and part() append an item and return the stored one, and the Part setters return the
 * part itself, so a whole part can be built in one chain. toJson() first gathers the distinct
 * picture paths through images(); parts then refer to pictures by their position in that list.
 */
#include "tools/assetgen/anim/AnimBuilder.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

namespace assetgen::anim {

namespace {

// Three decimals are plenty for points, degrees and opacity, and keep the text short and stable.
double tidy(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    // A small negative such as -0.0004 rounds to -0.0, which compares equal to zero and is
    // replaced here.
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

nlohmann::ordered_json number(double v) {
    double r = tidy(v);
    // Whole values are written as integers, so 24.0 becomes 24. The limit keeps the cast within
    // range.
    if (r == std::floor(r) && std::fabs(r) < 1e9) return static_cast<long long>(r);
    return r;
}

}  // namespace

Part& Part::track(const std::string& channel, std::initializer_list<K> keys) {
    // The explicit vector selects the other overload; passing `keys` on would call this one again.
    return track(channel, std::vector<K>(keys));
}

// Setting a channel again replaces its keys but keeps its place in the order.
Part& Part::track(const std::string& channel, std::vector<K> keys) {
    for (auto& t : tracks) {
        if (t.first == channel) {
            t.second = std::move(keys);
            return *this;
        }
    }
    tracks.emplace_back(channel, std::move(keys));
    return *this;
}

Part& Part::images(std::vector<std::pair<double, std::string>> keys) {
    imageKeys = std::move(keys);
    return *this;
}

Part& Animation::part(const std::string& partName, const std::string& image) {
    parts.push_back(Part{partName, image});
    return parts.back();
}

Animation& File::animation(const std::string& pack, int frames, double fps) {
    animations_.push_back(Animation{pack, "anime_1", fps, frames, {}});
    return animations_.back();
}

// Lists each non-empty path once in order of first use, which makes the indices repeatable.
std::vector<std::string> File::images() const {
    std::vector<std::string> out;
    auto add = [&](const std::string& p) {
        if (p.empty()) return;
        for (const auto& q : out)
            if (q == p) return;
        out.push_back(p);
    };
    for (const auto& a : animations_)
        for (const auto& p : a.parts) {
            add(p.image);
            for (const auto& k : p.imageKeys)
                add(k.second);
        }
    return out;
}

std::string File::toJson() const {
    using Json = nlohmann::ordered_json;
    std::vector<std::string> imgs = images();
    std::map<std::string, int> index;
    for (size_t i = 0; i < imgs.size(); ++i)
        index[imgs[i]] = static_cast<int>(i);

    Json doc;
    doc["format"] = "glimmora-animation";
    doc["version"] = 1;
    doc["images"] = imgs;
    Json anims = Json::array();
    for (const auto& a : animations_) {
        Json ja;
        ja["pack"] = a.pack;
        ja["name"] = a.name;
        ja["fps"] = number(a.fps);
        ja["frames"] = a.frames;
        Json parts = Json::array();
        for (const auto& p : a.parts) {
            Json jp;
            jp["name"] = p.name;
            // -1 stands for no picture. Other lookups find their entry, because images() visited
            // the same paths.
            jp["image"] = p.image.empty() ? -1 : index[p.image];
            if (p.anchorX != 0.5 || p.anchorY != 0.5)
                jp["anchor"] = Json::array({number(p.anchorX), number(p.anchorY)});
            Json tracks = Json::object();
            for (const auto& [channel, keys] : p.tracks) {
                Json jk = Json::array();
                for (const auto& k : keys) {
                    Json key = Json::array({number(k.frame), number(k.value)});
                    // The ease is a third element, left out when zero.
                    if (k.ease) key.push_back(k.ease);
                    jk.push_back(key);
                }
                tracks[channel] = jk;
            }
            if (!p.imageKeys.empty()) {
                Json jk = Json::array();
                for (const auto& [frame, path] : p.imageKeys)
                    jk.push_back(Json::array({number(frame), path.empty() ? -1 : index[path]}));
                // Written last, so it replaces a channel that was itself named "image".
                tracks["image"] = jk;
            }
            jp["tracks"] = tracks;
            parts.push_back(jp);
        }
        ja["parts"] = parts;
        anims.push_back(ja);
    }
    doc["animations"] = anims;
    return doc.dump(1) + "\n";
}

}  // namespace assetgen::anim
