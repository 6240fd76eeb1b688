/*
 * Builds picture nodes and draws each as one quad. The create calls that take a picture end in
 * initWithTexture or initWithSpriteFrame, which fill the same state: the texture, its rectangle
 * and rotation, the trim offset and the content size. The setters change that state later, and
 * nothing is cached from it. draw works out the quad afresh through getQuadRect, so flips and new
 * frames show at the next draw.
 */
#include "engine/nodes/Sprite.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// No texture gives the zero rectangle, so callers can compare or assign the result without a null
// check.
Rect wholeOf(const Texture2D* t) {
    return t ? Rect(Vec2::ZERO, t->getContentSize()) : Rect::ZERO;
}

}  // namespace

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return autoreleasedIf(s, s->init());
}

Sprite* Sprite::create(const std::string& filename) {
    Texture2D* tex = TextureCache::getInstance().addImage(filename);
    if (!tex) return nullptr;
    return createWithTexture(tex);
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture2D* tex = TextureCache::getInstance().addImage(filename);
    if (!tex) return nullptr;
    return createWithTexture(tex, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, wholeOf(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    auto* s = new Sprite();
    return autoreleasedIf(s, s->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* s = new Sprite();
    return autoreleasedIf(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // A picture's tint and opacity are its own: a popup's black half-transparent dimmer must not
    // darken the panel placed on it.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!init()) return false;
    texture_ = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::setTexture(const std::string& filename) {
    Texture2D* tex = TextureCache::getInstance().addImage(filename);
    if (!tex) return false;
    texture_ = tex;
    // The one-argument form also clears the rotation and trim offset that an earlier frame may
    // have left.
    setTextureRect(wholeOf(tex));
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    // Decided before texture_ is replaced, because the test needs the old texture's size. A sprite
    // showing all of a 64x64 texture moves to the whole of a 128x32 one, while one showing a 32x32
    // part keeps that rectangle. A null texture leaves the rectangle and size alone.
    bool showedWhole =
        !texture_ || rect_ == Rect::ZERO || (rect_ == wholeOf(texture_.get()) && !rectRotated_);
    texture_ = texture;
    if (texture && showedWhole) setTextureRect(wholeOf(texture));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// The content size comes from untrimmedSize, not from the rectangle. With the offset cleared, a
// smaller rectangle sits centred in it.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    unflippedOffset_ = Vec2::ZERO;
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rectRotated_ = frame->isRotated();
    unflippedOffset_ = frame->getOffset();
    // Taking the untrimmed size keeps anchor and layout steady when frames of one animation are
    // trimmed differently.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName))
        setSpriteFrame(frame);
}

// Describes the current fields, so changes made after a frame was set are included; the flips are
// not part of it.
SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, unflippedOffset_,
                                          contentSize_);
}

// Compares texture and rectangle only: two frames over the same region count as the same even if
// their offset or original size differs.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

void Sprite::setFlippedX(bool flipped) {
    flippedX_ = flipped;
}
void Sprite::setFlippedY(bool flipped) {
    flippedY_ = flipped;
}

// Centres the trimmed picture in the content size and then shifts it by the trim offset. Content
// 100x80 with a 60x40 picture and offset (5, -10) gives x = 20 + 5 = 25 and y = 20 - 10 = 10.
// Flipped in X, x becomes 100 - 25 - 60 = 15, the same offset to the other side.
Rect Sprite::getQuadRect() const {
    float w = rect_.size.width, h = rect_.size.height;
    float x = (contentSize_.width - w) * 0.5f + unflippedOffset_.x;
    float y = (contentSize_.height - h) * 0.5f + unflippedOffset_.y;
    // Flipping mirrors the whole untrimmed picture, trim offset included.
    if (flippedX_) x = contentSize_.width - x - w;
    if (flippedY_) y = contentSize_.height - y - h;
    return Rect(x, y, w, h);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!renderer) return;
    uint8_t alpha = getDisplayedOpacity();
    // A missing texture is no reason to stop here: the quad then goes out with a null texture as a
    // plain coloured rectangle.
    if (alpha == 0 || rect_.size.width <= 0.f || rect_.size.height <= 0.f) return;
    renderer->drawQuad(texture_.get(), rect_, getQuadRect(), nodeToWorld, Color4B(getDisplayedColor(), alpha),
                       flippedX_, flippedY_, rectRotated_);
}

}  // namespace engine
