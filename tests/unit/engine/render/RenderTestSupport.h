#pragma once
// Helpers for tests that draw offscreen and look at pixels: pictures generated into the test's
// data directory, and reading one pixel of a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/base/Color.h"
#include "engine/base/DataDir.h"
#include "engine/render/Renderer.h"

namespace rendertest {

// Writes a PNG of w × h whose pixel (x, y) (y from the top) is `color(x, y)`; returns its full path.
inline std::string writePng(const std::string& name, int w, int h,
                            const std::function<engine::Color4B(int, int)>& color) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            engine::Color4B c = color(x, y);
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::string path = engine::dataDirectory() + "/" + name;
    EXPECT_TRUE(engine::Image::saveRGBA(path, rgba.data(), w, h));
    return path;
}

// A picture in four quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
inline engine::Color4B quadrant(int x, int y, int w, int h) {
    bool right = x >= w / 2, bottom = y >= h / 2;
    if (!right && !bottom) return {255, 0, 0, 255};
    if (right && !bottom) return {0, 255, 0, 255};
    if (!right && bottom) return {0, 0, 255, 255};
    return {255, 255, 0, 255};
}

struct Frame {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    bool read(engine::Renderer& r) { return r.readPixels(rgba, w, h); }
    engine::Color4B at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 0};
        const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel under design point (x, y) of renderer `r`.
    engine::Color4B atDesign(const engine::Renderer& r, float x, float y) const {
        engine::Vec2 p = r.designToPixel({x, y});
        return at(int(p.x), int(p.y));
    }
};

inline bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 6) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance &&
           d(a.a, b.a) <= tolerance;
}

}  // namespace rendertest

namespace engine {
// Found by argument lookup, so gtest can print colours.
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine

#define EXPECT_COLOR_NEAR(actual, expected) \
    EXPECT_TRUE(rendertest::near((actual), (expected))) << "got " << (actual) << " want " << (expected)
