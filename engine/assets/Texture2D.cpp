#include "engine/assets/Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Never destroyed: textures released while the process exits still report to it.
std::vector<TextureObserver*>& observers() {
    static auto* list = new std::vector<TextureObserver*>();
    return *list;
}

// Textures live on the main thread; the sum is read there too.
size_t imageBytes = 0;
// Counts the device losses: a device copy made before the last one is gone.
uint64_t deviceGeneration = 0;

size_t bytesOf(const Image& image) {
    return image.isValid() ? size_t(image.getWidth()) * size_t(image.getHeight()) * 4u : 0u;
}
}  // namespace

size_t Texture2D::getImageBytesInMemory() {
    return imageBytes;
}

void Texture2D::setImage(Image&& image) const {
    imageBytes -= bytesOf(image_);
    image_ = std::move(image);
    imageBytes += bytesOf(image_);
    // Renderers skip what an opaque band of a picture hides; the scan stops at a row's first
    // see-through pixel, so mostly clear pictures (labels) cost about one read per row.
    if (const SDL_Surface* s = image_.getSurface(); s && s->format->format == SDL_PIXELFORMAT_RGBA32) {
        int bestTop = 0, bestBottom = 0, runTop = 0;
        for (int y = 0; y <= s->h; ++y) {
            bool opaque = y < s->h;
            if (opaque) {
                const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
                for (int x = 0; x < s->w && opaque; ++x)
                    opaque = row[4 * x + 3] == 255;
            }
            if (!opaque) {
                if (y - runTop > bestBottom - bestTop) bestTop = runTop, bestBottom = y;
                runTop = y + 1;
            }
        }
        opaqueTop_ = bestTop;
        opaqueBottom_ = bestBottom;
        recordInk(s);
    } else if (s) {
        opaqueTop_ = opaqueBottom_ = 0;
        inkCells_.clear();
        inkWords_ = 0;
    }
}

void Texture2D::recordInk(const SDL_Surface* s) const {
    const int cols = (s->w + kInkCell - 1) / kInkCell, rows = (s->h + kInkCell - 1) / kInkCell;
    inkWords_ = (cols + 63) / 64;
    inkCells_.assign(size_t(rows) * size_t(inkWords_), 0);
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        uint64_t* cells = inkCells_.data() + size_t(y / kInkCell) * size_t(inkWords_);
        for (int c = 0; c < cols; ++c) {
            if (cells[c / 64] & (uint64_t(1) << (c % 64))) continue;  // already known to hold ink
            const int end = std::min(s->w, (c + 1) * kInkCell);
            for (int x = c * kInkCell; x < end; ++x)
                if (row[4 * x + 3] != 0) {
                    cells[c / 64] |= uint64_t(1) << (c % 64);
                    break;
                }
        }
    }
}

int Texture2D::getInkBands(int x0, int y0, int x1, int y1, InkBand* out, int maxBands) const {
    if (inkWords_ == 0 || maxBands < 1) return -1;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width_), y1 = std::min(y1, height_);
    if (x0 >= x1 || y0 >= y1) return 0;
    const int c0 = x0 / kInkCell, c1 = (x1 - 1) / kInkCell;
    // Cells [lo, hi] of cell row r that hold ink within columns [c0, c1]; false when none do.
    auto span = [&](int r, int& lo, int& hi) {
        const uint64_t* cells = inkCells_.data() + size_t(r) * size_t(inkWords_);
        lo = -1;
        for (int w = c0 / 64; w <= c1 / 64; ++w) {
            uint64_t bits = cells[w];
            if (w == c0 / 64) bits &= ~uint64_t(0) << (c0 % 64);
            if (w == c1 / 64 && c1 % 64 != 63) bits &= (uint64_t(1) << (c1 % 64 + 1)) - 1;
            if (bits == 0) continue;
            if (lo < 0) lo = w * 64 + __builtin_ctzll(bits);
            hi = w * 64 + 63 - __builtin_clzll(bits);
        }
        return lo >= 0;
    };
    // Rows whose spans differ by less than this join one band: fewer, slightly larger quads.
    constexpr int kJoin = 2 * kInkCell;
    int n = 0;
    bool open = false;  // the last band reaches the row above
    for (int r = y0 / kInkCell; r <= (y1 - 1) / kInkCell; ++r) {
        int lo = 0, hi = 0;
        if (!span(r, lo, hi)) {
            if (open) out[n - 1].y1 = std::min(y1, out[n - 1].y1 + 1);  // a pixel of margin below
            open = false;
            continue;
        }
        const int sx0 = std::max(x0, lo * kInkCell - 1), sx1 = std::min(x1, (hi + 1) * kInkCell + 1);
        const int ry0 = std::max(y0, r * kInkCell), ry1 = std::min(y1, (r + 1) * kInkCell);
        InkBand* last = n > 0 ? &out[n - 1] : nullptr;
        const bool near =
            last && open && std::abs(sx0 - last->x0) < kJoin && std::abs(sx1 - last->x1) < kJoin;
        if (near || n == maxBands) {
            // Joined to the band above (across a gap too, when no band is left).
            last->x0 = std::min(last->x0, sx0);
            last->x1 = std::max(last->x1, sx1);
            last->y1 = ry1;
        } else {
            out[n++] = InkBand{sx0, open ? ry0 : std::max(y0, ry0 - 1), sx1, ry1};
        }
        open = true;
    }
    if (open) out[n - 1].y1 = std::min(y1, out[n - 1].y1 + 1);
    return n;
}

const Image& Texture2D::getImage() const {
    if (!image_.isValid() && reloadable_ && !decodeFailed_) {
        Image img;
        if (img.initWithFile(path_) && img.getWidth() == width_ && img.getHeight() == height_) {
            setImage(std::move(img));
        } else {
            // Tried once: a file that no longer decodes (logged by the decoder) or changed size draws
            // nothing.
            decodeFailed_ = true;
            if (img.isValid()) logError("picture %s changed size since it was read", path_.c_str());
        }
    }
    return image_;
}

bool Texture2D::releaseImage() const {
    if (!reloadable_ || !image_.isValid()) return false;
    setImage(Image());
    return true;
}

bool Texture2D::releaseImageToDevice() const {
    if (!releaseImage()) return false;
    onDevice_ = true;
    deviceGeneration_ = deviceGeneration;
    return true;
}

bool Texture2D::isResident() const {
    return image_.isValid() || (onDevice_ && deviceGeneration_ == deviceGeneration);
}

void Texture2D::deviceCopiesLost() {
    ++deviceGeneration;
}

bool Texture2D::adoptImage(Image&& image) {
    if (image_.isValid() || renderTarget_ || image.getWidth() != width_ || image.getHeight() != height_)
        return false;
    setImage(std::move(image));
    decodeFailed_ = false;
    return true;
}

void Texture2D::purge() {
    for (TextureObserver* o : observers())
        o->texturePurged(this);
    onDevice_ = false;
    releaseImage();
}

void Texture2D::addObserver(TextureObserver* observer) {
    auto& list = observers();
    // Null and repeated observers are ignored, so each one is told once per destroyed texture.
    if (observer && std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

void Texture2D::removeObserver(TextureObserver* observer) {
    std::erase(observers(), observer);
}

Texture2D::~Texture2D() {
    for (TextureObserver* o : observers())
        o->textureDestroyed(this);
    setImage(Image());
}

Texture2D* Texture2D::createWithImage(Image&& image) {
    if (!image.isValid()) return nullptr;
    auto* t = new Texture2D();
    t->width_ = image.getWidth();
    t->height_ = image.getHeight();
    t->setImage(std::move(image));
    return autoreleased(t);
}

Texture2D* Texture2D::createWithFile(const std::string& fullPath) {
    int w = 0, h = 0;
    if (!Image::readSize(fullPath, w, h)) return nullptr;
    auto* t = new Texture2D();
    t->width_ = w;
    t->height_ = h;
    t->path_ = fullPath;
    t->reloadable_ = true;
    return autoreleased(t);
}

Texture2D* Texture2D::createWithFileImage(Image&& image, const std::string& fullPath) {
    Texture2D* t = createWithImage(std::move(image));
    if (t) {
        t->path_ = fullPath;
        t->reloadable_ = true;
    }
    return t;
}

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int w, int h) {
    Image img;
    if (!img.initWithRGBA(rgba, w, h)) return nullptr;
    return createWithImage(std::move(img));
}

Texture2D* Texture2D::createRenderTarget(int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        logError("render target of %dx%d refused", w, h);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->width_ = w;
    t->height_ = h;
    t->renderTarget_ = true;
    return autoreleased(t);
}

void Texture2D::updateWithImage(Image&& image) {
    if (!image.isValid() || renderTarget_) return;
    width_ = image.getWidth();
    height_ = image.getHeight();
    setImage(std::move(image));
    reloadable_ = false;  // the file no longer says what it shows
    decodeFailed_ = false;
    ++contentVersion_;
}

}  // namespace engine
