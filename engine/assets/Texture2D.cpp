/*
 * Builds textures from decoded images, files, raw RGBA bytes or as empty render targets, and tells
 * a process-wide list of observers when one is destroyed. The file and RGBA factories fill an
 * Image first and pass it to createWithImage, so a failed decode returns nullptr before any
 * texture exists.
 */
#include "engine/assets/Texture2D.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Never destroyed: textures released while the process exits still report to it.
std::vector<TextureObserver*>& observers() {
    static auto* list = new std::vector<TextureObserver*>();
    return *list;
}
}  // namespace

void Texture2D::addObserver(TextureObserver* observer) {
    auto& list = observers();
    // Null and repeated observers are ignored, so each one is told once per destroyed texture.
    if (observer && std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

void Texture2D::removeObserver(TextureObserver* observer) {
    std::erase(observers(), observer);
}

Texture2D::~Texture2D() {
    // This walks the live list, so textureDestroyed must not add or remove observers: that would
    // invalidate the loop's iterators.
    for (TextureObserver* o : observers())
        o->textureDestroyed(this);
}

Texture2D* Texture2D::createWithImage(Image&& image) {
    if (!image.isValid()) return nullptr;
    auto* t = new Texture2D();
    // The size is read before the image is moved from.
    t->width_ = image.getWidth();
    t->height_ = image.getHeight();
    t->image_ = std::move(image);
    return autoreleased(t);
}

Texture2D* Texture2D::createWithFile(const std::string& fullPath) {
    Image img;
    if (!img.initWithFile(fullPath)) return nullptr;
    Texture2D* t = createWithImage(std::move(img));
    if (t) t->path_ = fullPath;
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
    image_ = std::move(image);
    // Counting starts at 1 and grows with each accepted update, so a copy made from older pixels
    // shows a smaller number.
    ++contentVersion_;
}

}  // namespace engine
