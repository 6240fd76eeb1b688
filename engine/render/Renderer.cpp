#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
// A plain pointer without ownership; the destructor clears it if it still names the renderer being
// destroyed.
Renderer* g_current = nullptr;
}

Renderer::Renderer() {
    // Enough for a busy scene without growing in the first frames.
    commands_.reserve(1024);
    vertices_.reserve(6 * 4096);
    sortScratch_.reserve(1024);
    // flushFrom gathers at most 17 distinct z values before it gives up, so this list does not
    // have to grow.
    zScratch_.reserve(17);
    targetStack_.reserve(4);
    clipStack_.reserve(8);
}

Renderer::~Renderer() {
    if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::getCurrent() {
    return g_current;
}
void Renderer::setCurrent(Renderer* renderer) {
    g_current = renderer;
}

void Renderer::beginFrame(const Color4B& clear) {
    // Targets left open are popped before the arrays are cleared, because their marks point into
    // those arrays and the stack still holds a reference to each texture.
    if (!targetStack_.empty()) {
        logWarn("renderer: %zu render target(s) left open at the start of a frame", targetStack_.size());
        while (!targetStack_.empty())
            popRenderTarget();
    }
    commands_.clear();
    vertices_.clear();
    globalZ_ = 0.f;
    inheritedZ_ = 0.f;
    clipStack_.clear();
    clearFrame(clear);
}

void Renderer::endFrame() {
    // Open targets must be closed first: popping sends their draws to their own textures and binds
    // the outer output again before the frame's own commands are flushed.
    while (!targetStack_.empty()) {
        logOnce("renderer-open-target", "renderer: a render target was begun and never ended");
        popRenderTarget();
    }
    if (!clipStack_.empty()) {
        logOnce("renderer-open-clip", "renderer: a clip rectangle was pushed and never popped");
        clipStack_.clear();
    }
    // Flushing comes before present, which can only show what has been submitted.
    flushFrom(0, 0);
    present();
    ++frameCount_;
}

void Renderer::setDesignResolution(Size design, ResolutionPolicy policy) {
    if (design.width <= 0.f || design.height <= 0.f) {
        logError("renderer: design size %gx%g refused", double(design.width), double(design.height));
        return;
    }
    designSize_ = design;
    // From here on a new pixel size changes only the scale and viewport, no longer the design
    // size.
    designGiven_ = true;
    policy_ = policy;
    updateViewport();
}

void Renderer::setPixelSize(Size pixels) {
    if (pixels.width <= 0.f || pixels.height <= 0.f) return;
    pixelSize_ = pixels;
    // Until a design resolution is given, one design unit is one output pixel.
    if (!designGiven_) designSize_ = pixels;
    updateViewport();
}

// Derives the scale and a centred viewport from the policy. A 960x640 design on 1920x1080 pixels
// has scales 2 and 1.6875. ShowAll takes 1.6875, a viewport of 1620x1080 starting at x 150;
// NoBorder takes 2, giving 1920x1280 starting at y -100, with the top and bottom cut off. ExactFit
// keeps both scales and fills the output.
void Renderer::updateViewport() {
    float pw = pixelSize_.width, ph = pixelSize_.height;
    float sx = pw / designSize_.width, sy = ph / designSize_.height;
    switch (policy_) {
        case ResolutionPolicy::ExactFit:
            break;
        case ResolutionPolicy::NoBorder:
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::FixedWidth:
            sy = sx;
            break;
        case ResolutionPolicy::FixedHeight:
            sx = sy;
            break;
        case ResolutionPolicy::ShowAll:
            sx = sy = std::min(sx, sy);
            break;
    }
    scaleX_ = sx;
    scaleY_ = sy;
    float vw = designSize_.width * sx, vh = designSize_.height * sy;
    viewport_ = Rect((pw - vw) * 0.5f, (ph - vh) * 0.5f, vw, vh);
}

// Design y grows upward and pixel y downward, hence the subtraction: with ShowAll in the example
// at updateViewport, design point (0, 640) lands on pixel (150, 0).
Vec2 Renderer::designToPixel(const Vec2& p) const {
    return {viewport_.origin.x + p.x * scaleX_, viewport_.origin.y + (designSize_.height - p.y) * scaleY_};
}

// The inverse of designToPixel. Nothing is clamped, so a pixel beside the viewport gives a point
// outside the design area: in the same example, pixel x 0 becomes about -89.
Vec2 Renderer::pixelToDesign(const Vec2& p) const {
    return {(p.x - viewport_.origin.x) / scaleX_, designSize_.height - (p.y - viewport_.origin.y) / scaleY_};
}

// Inside a render target one world unit is one texture pixel, so only y is turned over and the
// window's viewport plays no part.
Vec2 Renderer::toOutput(const Vec2& world) const {
    if (!targetStack_.empty()) {
        const Texture2D* t = targetStack_.back().texture;
        return {world.x, float(t->getPixelsHigh()) - world.y};
    }
    return designToPixel(world);
}

// --- clipping ---

namespace {

// Templates on the vertex type, which is the renderer's own (protected) struct.
template <typename V>
V lerpVertex(const V& a, const V& b, float t) {
    // Blends a channel in floating point and rounds to the nearest value: halfway from 10 to 13 is
    // 11.5, stored as 12. With t between 0 and 1 the result stays within a byte.
    auto mix = [t](uint8_t p, uint8_t q) {
        return static_cast<uint8_t>(std::lround(float(p) + (float(q) - float(p)) * t));
    };
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
            Color4B(mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                    mix(a.color.a, b.color.a))};
}

// Keeps the part of polygon `in` (n corners) on the inner side of one clip edge; returns the count.
template <typename V, typename Inside, typename Cross>
int clipPolygon(const V* in, int n, V* out, Inside inside, Cross cross) {
    // Walks the closed outline, keeping inner corners and adding a point wherever an edge changes
    // side. A triangle with one corner outside comes back with four: the two inner ones and two
    // crossings. cross runs only when the ends lie on different sides, so its divisor is not zero.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const V& p = in[i];
        const V& q = in[(i + 1) % n];
        bool pin = inside(p), qin = inside(q);
        if (pin) out[m++] = p;
        if (pin != qin) out[m++] = lerpVertex(p, q, cross(p, q));
    }
    return m;
}

// The normalised coordinate of `texel` in a texture `size` texels across; of a whole texel, one
// that the backends turn back into that texel (SDL truncates u times the size): exactly where a
// float does, else the nearest above.
float texCoord(float texel, int size) {
    const float n = float(size);
    float u = texel / n;
    if (texel != std::floor(texel)) return u;
    for (float c : {u, std::nextafter(u, 2.f), std::nextafter(u, -1.f)})
        if (c * n == texel) return c;
    for (int k = 0; k < 4 && u * n < texel; ++k)
        u = std::nextafter(u, 2.f);
    return u;
}

}  // namespace

void Renderer::pushClipRect(const Rect& localRect, const AffineTransform& world) {
    float x0 = localRect.getMinX(), x1 = localRect.getMaxX();
    float y0 = localRect.getMinY(), y1 = localRect.getMaxY();
    Vec2 corners[4] = {toOutput(world.apply({x0, y0})), toOutput(world.apply({x1, y0})),
                       toOutput(world.apply({x0, y1})), toOutput(world.apply({x1, y1}))};
    // The clip is the upright box around the four mapped corners, so a rotated rectangle clips to
    // its bounds, not to its slanted shape. The target depth is stored with it because its
    // coordinates belong to that output.
    Clip clip{corners[0].x, corners[0].y, corners[0].x, corners[0].y, targetStack_.size()};
    for (const Vec2& c : corners) {
        clip.x0 = std::min(clip.x0, c.x), clip.x1 = std::max(clip.x1, c.x);
        clip.y0 = std::min(clip.y0, c.y), clip.y1 = std::max(clip.y1, c.y);
    }
    // A nested clip can only narrow the one around it. If the two do not meet, its start lies past
    // its end and no drawing gets through.
    if (const Clip* outer = activeClip()) {
        clip.x0 = std::max(clip.x0, outer->x0), clip.x1 = std::min(clip.x1, outer->x1);
        clip.y0 = std::max(clip.y0, outer->y0), clip.y1 = std::min(clip.y1, outer->y1);
    }
    clipStack_.push_back(clip);
}

void Renderer::popClipRect() {
    if (clipStack_.empty()) {
        logWarn("renderer: popClipRect without a push");
        return;
    }
    clipStack_.pop_back();
}

const Renderer::Clip* Renderer::activeClip() const {
    // A clip pushed outside a render target does not apply inside it, since their pixels are
    // unrelated; it takes effect again once the target is popped.
    if (clipStack_.empty() || clipStack_.back().targetDepth != targetStack_.size()) return nullptr;
    return &clipStack_.back();
}

void Renderer::pushTriangle(const Texture2D* tex, const Vertex& a, const Vertex& b, const Vertex& c) {
    const Clip* k = activeClip();
    if (!k) {
        appendTriangle(tex, a, b, c);
        return;
    }
    // The bounds settle the common cases, wholly outside or wholly inside, without cutting.
    float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    if (maxX <= k->x0 || minX >= k->x1 || maxY <= k->y0 || minY >= k->y1) return;  // all outside
    if (minX >= k->x0 && maxX <= k->x1 && minY >= k->y0 && maxY <= k->y1) {
        appendTriangle(tex, a, b, c);
        return;
    }
    // Cut against the four edges in turn (a triangle gains at most one corner per edge).
    Vertex p[8] = {a, b, c}, q[8];
    // p and q take turns as input and output, so after four passes the result is back in p. Three
    // corners plus one for each of the four edges make seven, which fits the eight places.
    int n = 3;
    const float x0 = k->x0, x1 = k->x1, y0 = k->y0, y1 = k->y1;
    n = clipPolygon(
        p, n, q, [x0](const Vertex& v) { return v.x >= x0; },
        [x0](const Vertex& s, const Vertex& e) { return (x0 - s.x) / (e.x - s.x); });
    n = clipPolygon(
        q, n, p, [x1](const Vertex& v) { return v.x <= x1; },
        [x1](const Vertex& s, const Vertex& e) { return (x1 - s.x) / (e.x - s.x); });
    n = clipPolygon(
        p, n, q, [y0](const Vertex& v) { return v.y >= y0; },
        [y0](const Vertex& s, const Vertex& e) { return (y0 - s.y) / (e.y - s.y); });
    n = clipPolygon(
        q, n, p, [y1](const Vertex& v) { return v.y <= y1; },
        [y1](const Vertex& s, const Vertex& e) { return (y1 - s.y) / (e.y - s.y); });
    // The cut shape is convex, so a fan from its first corner covers it: five corners give three
    // triangles, and fewer than three give none.
    for (int i = 1; i + 1 < n; ++i)
        appendTriangle(tex, p[0], p[i], p[i + 1]);
}

void Renderer::appendTriangle(const Texture2D* tex, const Vertex& a, const Vertex& b, const Vertex& c) {
    if (tex) tex->markDrawn(frameCount_ + 1);  // frames are counted as they end
    uint32_t first = static_cast<uint32_t>(vertices_.size());
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
    size_t floor = targetStack_.empty() ? 0 : targetStack_.back().firstCommand;
    const float z = getEffectiveGlobalZ();
    // Runs of draws with one texture at one z become one command (one backend call).
    if (commands_.size() > floor) {
        Command& last = commands_.back();
        if (last.texture == tex && last.globalZ == z && last.firstVertex + last.vertexCount == first) {
            last.vertexCount += 3;
            return;
        }
    }
    commands_.push_back(Command{z, tex, first, 3});
}

void Renderer::drawQuad(const Texture2D* tex, const Rect& texRect, const Rect& localRect,
                        const AffineTransform& world, const Color4B& color, bool flipX, bool flipY,
                        bool rotated) {
    if (!drawsVertices_ || color.a == 0) return;
    if (localRect.size.width == 0.f || localRect.size.height == 0.f) return;
    if (tex && tex->isRenderTarget() && isRenderingToTarget() && targetStack_.back().texture == tex) {
        logOnce("renderer-self-draw", "renderer: a render target cannot be drawn into itself");
        return;
    }
    // Corners in node space: bottom-left, bottom-right, top-left, top-right.
    float x0 = localRect.getMinX(), x1 = localRect.getMaxX();
    float y0 = localRect.getMinY(), y1 = localRect.getMaxY();
    Vec2 pos[4] = {toOutput(world.apply({x0, y0})), toOutput(world.apply({x1, y0})),
                   toOutput(world.apply({x0, y1})), toOutput(world.apply({x1, y1}))};
    // Wholly outside the output (a scrolled-away copy of a layer, a field far down the map): nothing
    // to queue, and no backend call for it.
    {
        const float outW =
            targetStack_.empty() ? pixelSize_.width : float(targetStack_.back().texture->getPixelsWide());
        const float outH =
            targetStack_.empty() ? pixelSize_.height : float(targetStack_.back().texture->getPixelsHigh());
        const float minX = std::min({pos[0].x, pos[1].x, pos[2].x, pos[3].x});
        const float maxX = std::max({pos[0].x, pos[1].x, pos[2].x, pos[3].x});
        const float minY = std::min({pos[0].y, pos[1].y, pos[2].y, pos[3].y});
        const float maxY = std::max({pos[0].y, pos[1].y, pos[2].y, pos[3].y});
        if (maxX <= 0.f || maxY <= 0.f || minX >= outW || minY >= outH) return;
    }
    // Texture corners of the picture (image coordinates, y down), before flipping.
    float iw = texRect.size.width, ih = texRect.size.height;
    Vec2 img[4] = {{0, ih}, {iw, ih}, {0, 0}, {iw, 0}};
    if (flipX) std::swap(img[0], img[1]), std::swap(img[2], img[3]);
    if (flipY) std::swap(img[0], img[2]), std::swap(img[1], img[3]);
    // SDL's software renderer copies an upright quad by its float size truncated: a size a hair
    // short of whole pixels (rounding in the transform) would squeeze the picture by a row.
    if (pos[0].x == pos[2].x && pos[1].x == pos[3].x && pos[0].y == pos[1].y && pos[2].y == pos[3].y) {
        auto whole = [](float& hi, float& hiToo, float lo) {
            const float n = std::round(hi - lo);
            if (n > 0.f && std::fabs((hi - lo) - n) < 1e-3f)
                for (int k = 0; k < 4 && hi - lo < n; ++k)
                    hiToo = hi = std::nextafter(hi, hi + 1.f);
        };
        if (pos[1].x > pos[0].x)
            whole(pos[1].x, pos[3].x, pos[0].x);
        else
            whole(pos[0].x, pos[2].x, pos[1].x);
        if (pos[0].y > pos[2].y)
            whole(pos[0].y, pos[1].y, pos[2].y);
        else
            whole(pos[2].y, pos[3].y, pos[0].y);
    }
    const int texW = tex ? std::max(1, tex->getPixelsWide()) : 1,
              texH = tex ? std::max(1, tex->getPixelsHigh()) : 1;
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // A rotated frame is stored turned clockwise: the picture's top runs down the region's right edge.
        float tx = rotated ? texRect.origin.x + ih - img[i].y : texRect.origin.x + img[i].x;
        float ty = rotated ? texRect.origin.y + img[i].x : texRect.origin.y + img[i].y;
        v[i] =
            Vertex{pos[i].x, pos[i].y, tex ? texCoord(tx, texW) : 0.f, tex ? texCoord(ty, texH) : 0.f, color};
    }
    const bool upright = v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x;
    if (upright) {
        if (const Clip* k = activeClip()) {
            // An upright quad is cut to a smaller upright quad, so backends keep drawing it as a copy.
            float lx = std::min(v[0].x, v[1].x), hx = std::max(v[0].x, v[1].x);
            float ly = std::min(v[0].y, v[2].y), hy = std::max(v[0].y, v[2].y);
            float cx0 = std::max(lx, k->x0), cx1 = std::min(hx, k->x1);
            float cy0 = std::max(ly, k->y0), cy1 = std::min(hy, k->y1);
            if (cx0 >= cx1 || cy0 >= cy1) return;
            if (cx0 > lx || cx1 < hx || cy0 > ly || cy1 < hy) {
                // Texture coordinates are affine over the quad: follow them from three original corners.
                const Vertex o = v[0], ox = v[1], oy = v[2];
                const float du = ox.x != o.x ? 1.f / (ox.x - o.x) : 0.f;
                const float dv = oy.y != o.y ? 1.f / (oy.y - o.y) : 0.f;
                for (Vertex& c : v) {
                    c.x = std::clamp(c.x, cx0, cx1);
                    c.y = std::clamp(c.y, cy0, cy1);
                    float fx = (c.x - o.x) * du, fy = (c.y - o.y) * dv;
                    c.u = o.u + (ox.u - o.u) * fx + (oy.u - o.u) * fy;
                    c.v = o.v + (ox.v - o.v) * fx + (oy.v - o.v) * fy;
                }
            }
        }
        if (tex && cutToInk_ && appendInked(tex, v, rotated)) return;
        if (rotated) {
            appendTriangle(tex, v[0], v[1], v[3]);
            appendTriangle(tex, v[0], v[3], v[2]);
        } else {
            appendTriangle(tex, v[0], v[1], v[2]);
            appendTriangle(tex, v[1], v[3], v[2]);
        }
        return;
    }
    if (rotated) {
        // Split along the other diagonal: SDL's software renderer turns a pair of triangles sharing
        // the bottom-right/top-left diagonal into a plain copy and would lose the turn.
        pushTriangle(tex, v[0], v[1], v[3]);
        pushTriangle(tex, v[0], v[3], v[2]);
    } else {
        pushTriangle(tex, v[0], v[1], v[2]);
        pushTriangle(tex, v[1], v[3], v[2]);
    }
}

bool Renderer::appendInked(const Texture2D* tex, const Vertex* v, bool rotated) {
    // A frame turned in its sheet is drawn as triangles, which SDL samples differently once cut.
    if (rotated || tex->isRenderTarget()) return false;
    const int texW = tex->getPixelsWide(), texH = tex->getPixelsHigh();
    // The corners' texels, as the backend reads them (u times the width, truncated): whole texels
    // only, or a hair above (texCoord).
    int tu[4], tv[4];
    for (int i = 0; i < 4; ++i) {
        const float u = v[i].u * float(texW), w = v[i].v * float(texH);
        if (u - std::floor(u) >= 1e-3f || w - std::floor(w) >= 1e-3f) return false;
        tu[i] = int(u), tv[i] = int(w);
    }
    // Corners 0 1 along the bottom, 2 3 along the top, left to right, texel x along the screen's x
    // and texel y down it: the picture neither mirrored, turned nor scaled. SDL copies such a quad
    // from its truncated origin and size, which must match the texels' count.
    const float X0 = v[0].x, X1 = v[1].x, Y0 = v[2].y, Y1 = v[0].y;
    if (!(X0 < X1 && Y0 < Y1)) return false;
    const int w = int(X1 - X0), h = int(Y1 - Y0);
    if (tu[1] - tu[0] != w || tv[1] != tv[0] || tv[0] - tv[2] != h || tu[2] != tu[0]) return false;
    if (v[0].color != v[1].color || v[0].color != v[2].color || v[0].color != v[3].color) return false;
    const int tx0 = tu[2], ty0 = tv[2], tx1 = tu[1], ty1 = tv[1];
    constexpr int kMaxBands = 8;
    Texture2D::InkBand bands[kMaxBands];
    const int n = tex->getInkBands(tx0, ty0, tx1, ty1, bands, kMaxBands);
    if (n < 0) return false;
    if (n == 1 && bands[0].x0 == tx0 && bands[0].y0 == ty0 && bands[0].x1 == tx1 && bands[0].y1 == ty1)
        return false;  // ink everywhere: the quad as it is
    // Each piece must land where SDL copies those texels in the whole quad: from its origin
    // truncated toward zero, so a quad that starts a fraction of a pixel outside the output's left
    // or top edge is copied from the pixel nearer zero, and its pieces are placed from there.
    auto origin = [](float edge) { return edge < 0.f && edge != std::floor(edge) ? std::trunc(edge) : edge; };
    const float baseX = origin(X0), baseY = origin(Y0);
    auto place = [](float base, int offset, int size, float& lo, float& hi) {
        lo = offset == 0 ? base : base + float(offset);
        hi = lo + float(size);
        for (int k = 0; k < 4 && hi - lo < float(size); ++k)
            hi = std::nextafter(hi, hi + 1.f);  // a size a hair short would lose a row
    };
    // A texel's coordinate that the backend turns back into that very texel (times the size).
    auto coord = [](int texel, int size, float& out) {
        out = texCoord(float(texel), size);
        const float back = out * float(size);
        return back >= float(texel) && back < float(texel) + 1e-3f;
    };
    Vertex q[4 * kMaxBands];
    const Color4B col = v[0].color;
    for (int k = 0; k < n; ++k) {
        const Texture2D::InkBand& b = bands[k];
        const int ox0 = b.x0 - tx0, ox1 = b.x1 - tx0, oy0 = b.y0 - ty0, oy1 = b.y1 - ty0;
        float x0, x1, y0, y1;
        place(baseX, ox0, ox1 - ox0, x0, x1);
        place(baseY, oy0, oy1 - oy0, y0, y1);
        if (int(x0) != int(X0) + ox0 || int(x1 - x0) != ox1 - ox0 || int(y0) != int(Y0) + oy0 ||
            int(y1 - y0) != oy1 - oy0)
            return false;
        float u0, u1, v0, v1;
        if (!coord(b.x0, texW, u0) || !coord(b.x1, texW, u1) || !coord(b.y0, texH, v0) ||
            !coord(b.y1, texH, v1))
            return false;
        Vertex* c = q + 4 * k;
        c[0] = Vertex{x0, y1, u0, v1, col}, c[1] = Vertex{x1, y1, u1, v1, col};
        c[2] = Vertex{x0, y0, u0, v0, col}, c[3] = Vertex{x1, y0, u1, v0, col};
    }
    tex->markDrawn(frameCount_ + 1);  // drawn, even where nothing of it is left to paint
    for (int k = 0; k < n; ++k) {
        const Vertex* c = q + 4 * k;
        appendTriangle(tex, c[0], c[1], c[2]);
        appendTriangle(tex, c[1], c[3], c[2]);
    }
    return true;
}

void Renderer::drawNineSlice(const Texture2D* tex, const Rect& texRect, const NineSliceInsets& in,
                             const Rect& localRect, const AffineTransform& world, const Color4B& color,
                             bool rotated) {
    if (!drawsVertices_ || color.a == 0) return;
    float sw = texRect.size.width, sh = texRect.size.height;
    // The second cap gets at most what the first one leaves: in a source 30 wide, left and right
    // insets of 20 become 20 and 10.
    float l = std::clamp(in.left, 0.f, sw), r = std::clamp(in.right, 0.f, sw - l);
    float t = std::clamp(in.top, 0.f, sh), b = std::clamp(in.bottom, 0.f, sh - t);
    float dw = localRect.size.width, dh = localRect.size.height;
    // Caps keep their size unless the target is smaller than both together; then they shrink.
    float kx = (l + r > dw && l + r > 0.f) ? dw / (l + r) : 1.f;
    // Two caps of 20 in a target of 30 are scaled by 30 / 40 to 15 each, and the middle cell
    // vanishes. Each direction has its own factor.
    float ky = (t + b > dh && t + b > 0.f) ? dh / (t + b) : 1.f;
    float srcX[4] = {0.f, l, sw - r, sw};
    float srcY[4] = {0.f, t, sh - b, sh};  // image rows, from the top
    float dstX[4] = {localRect.getMinX(), localRect.getMinX() + l * kx, localRect.getMaxX() - r * kx,
                     localRect.getMaxX()};
    float dstY[4] = {localRect.getMaxY(), localRect.getMaxY() - t * ky, localRect.getMinY() + b * ky,
                     localRect.getMinY()};  // node space, from the top down
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float sx0 = srcX[col], sx1 = srcX[col + 1], sy0 = srcY[row], sy1 = srcY[row + 1];
            // An inset of zero makes a row or column without any source, and there is nothing to
            // draw for it.
            if (sx1 <= sx0 || sy1 <= sy0) continue;
            Rect dst(dstX[col], dstY[row + 1], dstX[col + 1] - dstX[col], dstY[row] - dstY[row + 1]);
            // Drops cells that have no room in the target, such as the centre once the caps have
            // shrunk to meet.
            if (dst.size.width <= 0.f || dst.size.height <= 0.f) continue;
            // The cell's source in texture pixels, where the picture sits unrotated or turned.
            Rect src = rotated
                           ? Rect(texRect.origin.x + (sh - sy1), texRect.origin.y + sx0, sx1 - sx0, sy1 - sy0)
                           : Rect(texRect.origin.x + sx0, texRect.origin.y + sy0, sx1 - sx0, sy1 - sy0);
            // src keeps the cell's unturned size, because drawQuad does the turning. In a turned
            // picture 30 high, the top row of height 10 starts 30 - 10 = 20 to the right, where
            // the picture's top edge is stored.
            drawQuad(tex, src, dst, world, color, false, false, rotated);
        }
    }
}

void Renderer::drawTriangles(const Texture2D* tex, const TexturedVertex* vertices, size_t count,
                             const AffineTransform& world) {
    if (!drawsVertices_ || !vertices) return;
    float invW = 0.f, invH = 0.f;
    if (tex) {
        invW = 1.f / float(std::max(1, tex->getPixelsWide()));
        invH = 1.f / float(std::max(1, tex->getPixelsHigh()));
    }
    // Only complete triples are drawn; one or two vertices left at the end are ignored. Adding to
    // i instead of subtracting from count keeps a count below 2 from wrapping round.
    for (size_t i = 0; i + 2 < count; i += 3) {
        Vertex v[3];
        for (int k = 0; k < 3; ++k) {
            const TexturedVertex& tv = vertices[i + k];
            Vec2 p = toOutput(world.apply(tv.position));
            v[k] = Vertex{p.x, p.y, tv.texPixel.x * invW, tv.texPixel.y * invH, tv.color};
        }
        pushTriangle(tex, v[0], v[1], v[2]);
    }
}

void Renderer::pushRenderTarget(Texture2D* target, const Color4B* clear) {
    // A refused push leaves the stack as it was, so a pop made for it would close an outer target
    // instead.
    if (!target || !target->isRenderTarget()) {
        logError("renderer: pushRenderTarget needs a render-target texture");
        return;
    }
    // The reference is held until popRenderTarget, since queued draws are sent to this texture
    // only then.
    target->retain();
    targetStack_.push_back(Target{target, commands_.size(), vertices_.size()});
    bindTarget(target, clear);
}

void Renderer::popRenderTarget() {
    if (targetStack_.empty()) {
        logWarn("renderer: popRenderTarget without a push");
        return;
    }
    Target top = targetStack_.back();
    // Flushed while the target is still bound and on the stack, so the commands reach this
    // texture. The outer output is bound afterwards with no clear colour, which keeps what it
    // already holds, and the reference is dropped last.
    flushFrom(top.firstCommand, top.firstVertex);
    targetStack_.pop_back();
    bindTarget(targetStack_.empty() ? nullptr : targetStack_.back().texture, nullptr);
    top.texture->release();
}

void Renderer::flushFrom(size_t firstCommand, size_t firstVertex) {
    size_t count = commands_.size() - firstCommand;
    Command* cmds = commands_.data() + firstCommand;
    bool sorted = true;
    for (size_t i = 1; i < count && sorted; ++i)
        sorted = cmds[i - 1].globalZ <= cmds[i].globalZ;
    if (!sorted) {
        // Scenes use a handful of global z values (0, a popup's 201, ...): gather each value's
        // commands in order, which keeps the sort stable without the temporary buffer
        // std::stable_sort allocates on every call.
        zScratch_.clear();
        for (size_t i = 0; i < count; ++i)
            if (std::find(zScratch_.begin(), zScratch_.end(), cmds[i].globalZ) == zScratch_.end()) {
                zScratch_.push_back(cmds[i].globalZ);
                if (zScratch_.size() > 16) break;
            }
        sortScratch_.clear();
        if (zScratch_.size() <= 16) {
            std::sort(zScratch_.begin(), zScratch_.end());
            for (float z : zScratch_)
                for (size_t i = 0; i < count; ++i)
                    if (cmds[i].globalZ == z) sortScratch_.push_back(cmds[i]);
        } else {
            sortScratch_.assign(cmds, cmds + count);
            std::stable_sort(sortScratch_.begin(), sortScratch_.end(),
                             [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
        }
        cmds = sortScratch_.data();
    }
    if (targetStack_.empty()) hideCovered(cmds, count);
    size_t quads = 0;
    for (size_t i = 0; i < count; ++i)
        quads += cmds[i].vertexCount / 6;
    if (targetStack_.empty()) lastQuads_ = quads;
    lastDrawCalls_ = 0;
    lastOpaqueDrawCalls_ = 0;
    if (count > 0) submit(cmds, count, vertices_.data());
    commands_.resize(firstCommand);
    vertices_.resize(firstVertex);
}

void Renderer::hideCovered(Command* cmds, size_t count) {
    constexpr size_t kMaxCovers = 8;
    // Only large bands are worth the checks every quad below them pays.
    const float minArea = pixelSize_.width * pixelSize_.height / 16.f;
    const float outW = pixelSize_.width, outH = pixelSize_.height;
    coverScratch_.clear();
    for (size_t i = count; i-- > 0;) {
        Command& cmd = cmds[i];
        for (uint32_t k = 0; k + 5 < cmd.vertexCount; k += 6) {
            Vertex* q = vertices_.data() + cmd.firstVertex + k;
            // An upright quad as drawQuad queues it: (0 1 2) (1 3 2), corners 0 1 along the bottom.
            const Vertex &v0 = q[0], &v1 = q[1], &v2 = q[2], &v3 = q[4];
            if (q[3].x != v1.x || q[3].y != v1.y || q[5].x != v2.x || q[5].y != v2.y) continue;
            if (v0.y != v1.y || v2.y != v3.y || v0.x != v2.x || v1.x != v3.x) continue;
            // What of it lands on the output: the rest paints nothing to hide or to hide with.
            float x0 = std::max(std::min(v0.x, v1.x), 0.f), x1 = std::min(std::max(v0.x, v1.x), outW);
            float y0 = std::max(std::min(v0.y, v2.y), 0.f), y1 = std::min(std::max(v0.y, v2.y), outH);
            if (x0 >= x1 || y0 >= y1) continue;
            float cy0 = y0, cy1 = y1;
            for (const Clip& c : coverScratch_) {
                if (c.x0 > x0 || c.x1 < x1) continue;
                if (c.y0 <= cy0 && c.y1 >= cy1) {
                    cy1 = cy0;
                    break;
                }
                if (c.y0 <= cy0 && c.y1 > cy0)
                    cy0 = c.y1;
                else if (c.y1 >= cy1 && c.y0 < cy1)
                    cy1 = c.y0;
            }
            const Vertex o = v0, ox = v1, oy = v2;  // before any cut
            if (cy1 <= cy0) {
                // Wholly hidden: a point draws nothing.
                for (int m = 0; m < 6; ++m)
                    q[m] = Vertex{x0, y0, o.u, o.v, o.color};
                continue;
            }
            if (cy0 > y0 || cy1 < y1) {
                // Texture coordinates are affine over the quad: follow them from the original corners.
                const float du = 1.f / (ox.x - o.x), dv = 1.f / (oy.y - o.y);
                for (int m = 0; m < 6; ++m) {
                    Vertex& c = q[m];
                    c.y = std::clamp(c.y, cy0, cy1);
                    const float fx = (c.x - o.x) * du, fy = (c.y - o.y) * dv;
                    c.u = o.u + (ox.u - o.u) * fx + (oy.u - o.u) * fy;
                    c.v = o.v + (ox.v - o.v) * fx + (oy.v - o.v) * fy;
                }
            }
            // Does this quad hide what comes before it? Its picture's opaque rows, fully opaque colour.
            if (coverScratch_.size() >= kMaxCovers || !cmd.texture || cmd.texture->isRenderTarget()) continue;
            if (o.color.a != 255 || ox.color.a != 255 || oy.color.a != 255 || v3.color.a != 255) continue;
            if (o.u != oy.u || o.v != ox.v || o.v == oy.v) continue;  // rows of the picture run along x
            int top = 0, bottom = 0;
            if (!cmd.texture->getOpaqueRows(top, bottom)) continue;
            if (o.u < 0.f || ox.u < 0.f || o.u > 1.f || ox.u > 1.f) continue;
            const float texH = float(std::max(1, cmd.texture->getPixelsHigh()));
            auto rowToY = [&](float row) { return o.y + (row / texH - o.v) / (oy.v - o.v) * (oy.y - o.y); };
            const bool topFirst = rowToY(float(top)) <= rowToY(float(bottom));
            float by0 = rowToY(float(topFirst ? top : bottom)), by1 = rowToY(float(topFirst ? bottom : top));
            // A pixel inside where the band ends on the screen next to clear rows, so filtering
            // never reads one; where it runs on past the quad or ends with the picture, none is read.
            auto pictureEdge = [&](int row) { return row == 0 || row == cmd.texture->getPixelsHigh(); };
            const bool topInside = by0 > y0 - 0.5f && !pictureEdge(topFirst ? top : bottom);
            const bool bottomInside = by1 < y1 + 0.5f && !pictureEdge(topFirst ? bottom : top);
            by0 = std::ceil(std::max(by0, y0)) + (topInside ? 1.f : 0.f);
            by1 = std::floor(std::min(by1, y1)) - (bottomInside ? 1.f : 0.f);
            // Whole rows are opaque, so any column of the picture is: only whole pixels count.
            const float bx0 = std::ceil(x0), bx1 = std::floor(x1);
            if (by1 <= by0 || bx1 <= bx0) continue;
            // The copies of a scrolling layer sit side by side: together they span the screen.
            bool joined = false;
            for (Clip& c : coverScratch_)
                if (c.y0 == by0 && c.y1 == by1 && c.x0 <= bx1 + 1.f && c.x1 >= bx0 - 1.f) {
                    c.x0 = std::min(c.x0, bx0);
                    c.x1 = std::max(c.x1, bx1);
                    joined = true;
                    break;
                }
            if (!joined && (by1 - by0) * (bx1 - bx0) >= minArea)
                coverScratch_.push_back(Clip{bx0, by0, bx1, by1, 0});
        }
    }
}

// The default for a backend that cannot read a target back: it reports failure and leaves the
// output arguments as they were.
bool Renderer::readTargetPixels(const Texture2D*, std::vector<uint8_t>&, int&, int&) {
    return false;
}

bool Renderer::readPixels(std::vector<uint8_t>&, int&, int&) {
    return false;
}

bool Renderer::saveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // A backend without readable pixels ends here through the default readPixels, and no file is
    // written.
    if (!readPixels(rgba, w, h)) {
        logWarn("renderer: no frame to save as %s", path.c_str());
        return false;
    }
    return Image::saveRGBA(path, rgba.data(), w, h, Image::Format::PNG);
}

// The default does nothing; a backend that keeps data for a texture can override it to let go of
// that data.
void Renderer::forgetTexture(const Texture2D*) {}

void Renderer::deviceLost() {
    Texture2D::deviceCopiesLost();
}

}  // namespace engine
