#include "engine/render/AtlasPacker.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Shelves are made in steps of 8 rows, so texts of a few sizes share them.
int shelfHeightFor(int h) {
    return (h + 7) / 8 * 8;
}

}  // namespace

AtlasPacker::Place AtlasPacker::allocate(int w, int h) {
    if (w <= 0 || h <= 0 || w > width_ || h > height_) return {};
    const int tight = shelfHeightFor(h) + shelfHeightFor(h) / 4;
    // The lowest shelf that is tall enough and wastes little rows; failing that and room for a new
    // shelf, any shelf tall enough.
    auto findIn = [&](bool loose) -> Place {
        int best = -1;
        size_t bestSpan = 0;
        for (size_t i = 0; i < shelves_.size(); ++i) {
            const Shelf& s = shelves_[i];
            if (s.h < h || (!loose && s.h > tight)) continue;
            if (best >= 0 && s.h >= shelves_[size_t(best)].h) continue;
            for (size_t k = 0; k < s.free.size(); ++k)
                if (s.free[k].w >= w) {
                    best = int(i), bestSpan = k;
                    break;
                }
        }
        if (best < 0) return {};
        Shelf& s = shelves_[size_t(best)];
        Span& span = s.free[bestSpan];
        Place p{span.x, s.y, w, h, best};
        span.x += w, span.w -= w;
        if (span.w == 0) s.free.erase(s.free.begin() + std::ptrdiff_t(bestSpan));
        ++s.places;
        ++places_;
        return p;
    };
    if (Place p = findIn(false); p.isValid()) return p;
    const int sh = std::min(shelfHeightFor(h), height_);
    if (nextY_ + sh <= height_) {
        Shelf s;
        s.y = nextY_;
        s.h = sh;
        s.free.push_back(Span{0, width_});
        shelves_.push_back(std::move(s));
        nextY_ += sh;
        return findIn(false);
    }
    return findIn(true);
}

void AtlasPacker::free(const Place& place) {
    if (!place.isValid() || size_t(place.shelf) >= shelves_.size()) return;
    Shelf& s = shelves_[size_t(place.shelf)];
    if (s.places == 0) return;
    // Back into the gaps, joined with the ones it touches.
    auto it =
        std::lower_bound(s.free.begin(), s.free.end(), place.x, [](const Span& a, int x) { return a.x < x; });
    it = s.free.insert(it, Span{place.x, place.w});
    if (auto next = it + 1; next != s.free.end() && it->x + it->w == next->x) {
        it->w += next->w;
        s.free.erase(next);
    }
    if (it != s.free.begin()) {
        auto prev = it - 1;
        if (prev->x + prev->w == it->x) {
            prev->w += it->w;
            s.free.erase(it);
        }
    }
    --s.places;
    --places_;
    // Empty shelves at the bottom give their rows back, so a taller shelf can be made there.
    while (!shelves_.empty() && shelves_.back().places == 0) {
        nextY_ = shelves_.back().y;
        shelves_.pop_back();
    }
}

float AtlasPacker::pageCoord(float u, int size, int offset, int pageSize) {
    const float p = std::clamp(u * float(size), 0.f, float(size));
    const float pixel = float(offset) + std::floor(p);
    const float page = float(pageSize);
    float c = (float(offset) + p) / page;
    for (int k = 0; k < 4 && std::floor(c * page) > pixel; ++k)
        c = std::nextafter(c, 0.f);
    for (int k = 0; k < 4 && std::floor(c * page) < pixel; ++k)
        c = std::nextafter(c, 2.f);
    return c;
}

void AtlasPacker::grow(int width, int height) {
    if (width > width_) {
        for (Shelf& s : shelves_) {
            if (!s.free.empty() && s.free.back().x + s.free.back().w == width_)
                s.free.back().w += width - width_;
            else
                s.free.push_back(Span{width_, width - width_});
        }
        width_ = width;
    }
    height_ = std::max(height_, height);
}

}  // namespace engine
