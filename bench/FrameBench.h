#pragma once
// What the two frame benchmarks (engine_bench, scene_bench) share: they time our frame against the
// same quads drawn directly with SDL, and check that both drew the same picture.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/render/Renderer.h"

namespace framebench {

inline double ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The middle sample; reorders them. There must be one at least.
inline double median(std::vector<double>& samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// The share of pixels where our renderer's last frame (RGBA bytes) and the direct one (ARGB8888
// words from direct.pixel(x, y)) differ by more than blending rounds away; nullopt when our frame
// cannot be read at width × height.
template <class Direct>
std::optional<double> differingPixelShare(engine::Renderer& ours, const Direct& direct, int width,
                                          int height) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ours.readPixels(rgba, w, h) || w != width || h != height) return std::nullopt;
    size_t differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t d = direct.pixel(x, y);
            const uint8_t* o = &rgba[(size_t(y) * width + x) * 4];
            const int dr = int((d >> 16) & 0xFF) - o[0], dg = int((d >> 8) & 0xFF) - o[1],
                      db = int(d & 0xFF) - o[2];
            if (std::abs(dr) + std::abs(dg) + std::abs(db) > 24) ++differing;
        }
    return double(differing) / double(width * height);
}

}  // namespace framebench
