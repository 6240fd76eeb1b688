#pragma once
// A picture node: a texture rectangle (or a plain colour rectangle when there is no texture), drawn
// as one quad with the node's displayed colour and opacity. Anchored at its centre by default.
#include <string>

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/nodes/Node.h"

namespace engine {

class Sprite : public Node {
  public:
    // An empty sprite: give it a texture later, or a texture rectangle and a colour to draw a
    // plain coloured rectangle.
    static Sprite* create();
    // nullptr when the file is missing (logged once per path).
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame registered in the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows the whole of the new picture; false (the sprite unchanged) when the file is missing.
    bool setTexture(const std::string& filename);
    // Keeps the texture rectangle unless the sprite showed the whole previous texture (or had none),
    // in which case it shows the whole new one.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }

    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; unchanged (logged once) when unknown.
    void setSpriteFrame(const std::string& frameName);
    // A frame describing what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setFlipX(bool flipped) { setFlippedX(flipped); }
    void setFlipY(bool flipped) { setFlippedY(flipped); }

    // Where the trimmed picture sits inside the content rectangle (node space).
    Rect getQuadRect() const;

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

  protected:
    Sprite() = default;

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_;  // of the trimmed picture from the centre of the untrimmed one, y up
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
