#pragma once
// A nine-slice picture: the corners of the source keep their size, the edges stretch along their
// length and the centre both ways, so a small panel picture can frame any size. The cap insets
// name the stretchable centre as a rectangle of the source (origin at its top-left); a zero
// rectangle takes the middle third each way.
#include <string>

#include "engine/assets/SpriteFrame.h"
#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Scale9Sprite : public Node {
  public:
    static Scale9Sprite* create();
    // nullptr when the file is missing (logged once per path).
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& sourceRect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect::ZERO);

    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    bool setTexture(const std::string& file);
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);
    float getInsetLeft() const { return insets_.left; }
    float getInsetTop() const { return insets_.top; }
    float getInsetRight() const { return insets_.right; }
    float getInsetBottom() const { return insets_.bottom; }

    // The drawn size (the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return contentSize_; }
    // Size of the source picture.
    Size getOriginalSize() const { return frame_ ? frame_->getRect().size : Size::ZERO; }

    // Off: the source is simply stretched to the content size.
    void setScale9Enabled(bool on) { scale9Enabled_ = on; }
    bool isScale9Enabled() const { return scale9Enabled_; }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

  protected:
    Scale9Sprite() = default;
    void updateInsets();

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    NineSliceInsets insets_;
    bool scale9Enabled_ = true;
};

}  // namespace engine
