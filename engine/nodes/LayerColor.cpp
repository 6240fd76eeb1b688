/*
 * Fills a rectangle of its content size with its node colour and opacity. Creation stores the RGBA
 * fill in those node properties, so later changes of colour, opacity or size show at the next
 * draw; without a given size it takes the context's window size.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/nodes/NodeContext.h"
#include "engine/render/Renderer.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = NodeContext::current().getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    return autoreleasedIf(l, l->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    // The colour is the layer's fill, not a tint for what it holds.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    return true;
}

// The displayed values are used, so a parent that cascades still tints or fades the fill.
void LayerColor::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!renderer) return;
    const uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0 || contentSize_.width <= 0.f || contentSize_.height <= 0.f) return;
    renderer->drawSolidRect(Rect(0, 0, contentSize_.width, contentSize_.height), nodeToWorld,
                            Color4B(getDisplayedColor(), alpha));
}

}  // namespace engine
