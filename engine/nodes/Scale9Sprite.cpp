/*
 * Builds nine-slice nodes from a file, a frame or a cached frame name, and passes the frame, its
 * insets and the content size to the renderer. The create calls that take a picture lead through
 * initWithSpriteFrame to setSpriteFrame, which stores the frame and the requested cap rectangle.
 * updateInsets then turns that rectangle into the four margins in insets_, measured against the
 * current frame, so it has to run again after either of them changes. draw only reads this state
 * and draws nothing until a frame is set.
 */
#include "engine/nodes/Scale9Sprite.h"

#include <algorithm>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"

namespace engine {
Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    return autoreleasedIf(s, s->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return create(file, Rect::ZERO, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& sourceRect, const Rect& capInsets) {
    Texture2D* tex = TextureCache::getInstance().addImage(file);
    if (!tex) return nullptr;
    Rect whole(Vec2::ZERO, tex->getContentSize());
    // A source with either side at zero or less stands for the whole picture, which is how the
    // shorter overloads pass Rect::ZERO.
    Rect rect = sourceRect.size.width > 0.f && sourceRect.size.height > 0.f ? sourceRect : whole;
    // Keep the source inside the picture: a rectangle past its edge would sample garbage.
    float x0 = std::clamp(rect.getMinX(), 0.f, whole.size.width),
          y0 = std::clamp(rect.getMinY(), 0.f, whole.size.height);
    // The far edge is clamped from x0 upward, so the width cannot turn negative. A source from x
    // 120 to 150 in a picture 100 wide gives x0 = x1 = 100, a frame of no width.
    float x1 = std::clamp(rect.getMaxX(), x0, whole.size.width),
          y1 = std::clamp(rect.getMaxY(), y0, whole.size.height);
    rect = Rect(x0, y0, x1 - x0, y1 - y0);
    return createWithSpriteFrame(SpriteFrame::createWithTexture(tex, rect), capInsets);
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    auto* s = new Scale9Sprite();
    return autoreleasedIf(s, s->initWithSpriteFrame(frame, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name), capInsets);
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Like sprites, a panel's tint and opacity stay its own.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!init()) return false;
    setSpriteFrame(frame, capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return;
    // The frame goes in before updateInsets, which reads the source size from it. The node then
    // takes the frame's size, dropping a preferred size set earlier.
    frame_ = frame;
    capInsets_ = capInsets;
    updateInsets();
    setContentSize(frame->getRect().size);
}

bool Scale9Sprite::setTexture(const std::string& file) {
    Texture2D* tex = TextureCache::getInstance().addImage(file);
    if (!tex) return false;
    // A panel that already has a frame and a real size keeps that size under the new picture;
    // otherwise it takes the picture's own. capInsets_ also stays and is measured again against
    // the new source.
    Size keep = contentSize_;
    bool sized = frame_ && keep.width > 0.f && keep.height > 0.f;
    frame_ = SpriteFrame::createWithTexture(tex);
    updateInsets();
    setContentSize(sized ? keep : tex->getContentSize());
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    updateInsets();
}

void Scale9Sprite::updateInsets() {
    // A 90x60 source with a zero cap rectangle gets the centre (30, 20, 30, 20), so left and right
    // become 30 and top and bottom 20. capInsets_ itself keeps the zero rectangle, so a later
    // picture gets its own thirds.
    Size src = getOriginalSize();
    Rect c = capInsets_;
    if (c.size.width <= 0.f || c.size.height <= 0.f)
        c = Rect(src.width / 3.f, src.height / 3.f, src.width / 3.f, src.height / 3.f);
    insets_.left = std::clamp(c.getMinX(), 0.f, src.width);
    insets_.top = std::clamp(c.getMinY(), 0.f, src.height);
    // The right margin may take only what the left one leaves, so together they cannot exceed the
    // source width; bottom and top share the height in the same way.
    insets_.right = std::clamp(src.width - c.getMaxX(), 0.f, src.width - insets_.left);
    insets_.bottom = std::clamp(src.height - c.getMaxY(), 0.f, src.height - insets_.top);
}

// Rebuilds the cap rectangle from the new margin and the three current ones, so updateInsets
// applies its usual limits. With a 90-wide source and a right margin of 30, a left margin of 10
// gives a centre 50 wide, and the right margin comes out as 30 again.
void Scale9Sprite::setInsetLeft(float v) {
    Size src = getOriginalSize();
    setCapInsets(
        Rect(v, insets_.top, src.width - v - insets_.right, src.height - insets_.top - insets_.bottom));
}

void Scale9Sprite::setInsetTop(float v) {
    Size src = getOriginalSize();
    setCapInsets(
        Rect(insets_.left, v, src.width - insets_.left - insets_.right, src.height - v - insets_.bottom));
}

void Scale9Sprite::setInsetRight(float v) {
    Size src = getOriginalSize();
    setCapInsets(Rect(insets_.left, insets_.top, src.width - insets_.left - v,
                      src.height - insets_.top - insets_.bottom));
}

void Scale9Sprite::setInsetBottom(float v) {
    Size src = getOriginalSize();
    setCapInsets(Rect(insets_.left, insets_.top, src.width - insets_.left - insets_.right,
                      src.height - insets_.top - v));
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!renderer || !frame_) return;
    uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0 || contentSize_.width <= 0.f || contentSize_.height <= 0.f) return;
    Color4B color(getDisplayedColor(), alpha);
    Rect dst(0.f, 0.f, contentSize_.width, contentSize_.height);
    // Both branches pass the frame's rotation on, because the region may be stored turned in its
    // texture.
    if (scale9Enabled_)
        renderer->drawNineSlice(frame_->getTexture(), frame_->getRect(), insets_, dst, nodeToWorld, color,
                                frame_->isRotated());
    else
        renderer->drawQuad(frame_->getTexture(), frame_->getRect(), dst, nodeToWorld, color, false, false,
                           frame_->isRotated());
}

}  // namespace engine
