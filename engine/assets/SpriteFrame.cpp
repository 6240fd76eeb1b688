/*
 * Builds sprite frames from a texture or from a picture file fetched through TextureCache. All the
 * factories, and clone(), end in the five-argument createWithTexture(), which alone fills in the
 * fields and gives nullptr for a null texture, so a failed load needs no check of its own.
 */
#include "engine/assets/SpriteFrame.h"

#include "engine/assets/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // Treated as upright and untrimmed: no offset, and the original size equals the rectangle's.
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    return autoreleased(f);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance().addImage(filename), rect);
}

SpriteFrame* SpriteFrame::create(const std::string& filename) {
    return createWithTexture(TextureCache::getInstance().addImage(filename));
}

// The copy has its own rectangle and offset but shares the texture.
SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

}  // namespace engine
