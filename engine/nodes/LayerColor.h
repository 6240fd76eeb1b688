#pragma once
// A layer filled with one colour: a solid quad of its content size. Its colour and opacity are its
// own; they do not cascade into its children.
#include "engine/nodes/Layer.h"

namespace engine {

class LayerColor : public Layer {
  public:
    // Full screen (the design size) in `color`.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    static LayerColor* create() { return create(Color4B(0, 0, 0, 0)); }
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

  protected:
    LayerColor() = default;
};

}  // namespace engine
