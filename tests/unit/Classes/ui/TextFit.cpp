/*
 * Finds labels whose drawn text leaves the picture or button it stands on, or the screen.
 * findOverflows() walks the visible tree from a root and hands down the nearest container and the
 * nearest scroll view. Each label is measured by an estimate of its glyphs' box, in world
 * coordinates, and can give up to two entries: one for its container and one for the screen.
 * describe() turns the entries into lines for a test's message. Nothing is kept between calls.
 */
#include "tests/unit/Classes/ui/TextFit.h"

#include <algorithm>
#include <cstdio>

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

namespace TextFit {

namespace {

// Slack for rounding of glyph boxes and scaled positions.
constexpr float kSlack = 0.5f;

// The upright box around the four transformed corners. For a rotated node it is larger than the
// node itself, and for a flipped one the smallest corner need not be the first, hence the search
// over all four.
engine::Rect worldRect(const engine::Node* node, const engine::Rect& local) {
    const engine::AffineTransform t = node->getNodeToWorldTransform();
    const engine::Vec2 corners[4] = {
        t.apply({local.getMinX(), local.getMinY()}), t.apply({local.getMaxX(), local.getMinY()}),
        t.apply({local.getMinX(), local.getMaxY()}), t.apply({local.getMaxX(), local.getMaxY()})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
           inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

// A sprite without a texture draws no picture to stand on, so texts below it are measured against
// the container further up.
bool isContainer(const engine::Node* node) {
    if (dynamic_cast<const engine::Button*>(node) != nullptr) return true;
    if (dynamic_cast<const engine::LayerColor*>(node) != nullptr) return true;
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr;
}

// A null node stands for the screen; a node without a name is told by its tag.
std::string nameOf(const engine::Node* node) {
    if (node == nullptr) return "(screen)";
    std::string name = node->getName().empty() ? "tag " + std::to_string(node->getTag()) : node->getName();
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node); sprite && sprite->getTexture())
        name += " [" + sprite->getTexture()->getPath() + "]";
    return name;
}

// The glyphs' box: full width, and per line the font size, centred in the label's box as the
// renderer centres the text block.
engine::Rect drawnBounds(const engine::Label* label) {
    const engine::Size size = label->getContentSize();
    // At least one line, so that a count of 0 cannot take a line's height away below.
    const float lines = float(std::max(1, label->getStringNumLines()));
    const float outline = float(label->getOutlineSize());
    // Line height counts only between lines. Two lines with a line height of 30, font size 24 and
    // outline 2 give 30 + 24 + 4 = 58; in a label 70 high this leaves a bottom of 6.
    float inkHeight = (lines - 1.f) * label->getLineHeight() + label->getFontSize() + 2.f * outline;
    // Never taller than the label's own box, which keeps the bottom margin from going negative.
    inkHeight = std::min(inkHeight, size.height);
    const float bottom = (size.height - inkHeight) * 0.5f;
    return worldRect(label, engine::Rect(0.f, bottom, size.width, inkHeight));
}

void walk(const engine::Node* node, const engine::Node* container, const engine::ScrollView* view,
          const engine::Rect& screen, std::vector<Overflow>& out) {
    if (!node->isVisible()) return;
    if (const auto* label = dynamic_cast<const engine::Label*>(node); label && !label->getString().empty()) {
        const engine::Rect bounds = drawnBounds(label);
        // Null until the walk has passed a first container; until then only the screen check
        // applies.
        if (container != nullptr) {
            const engine::Rect limits =
                worldRect(container, engine::Rect(0.f, 0.f, container->getContentSize().width,
                                                  container->getContentSize().height));
            if (!inside(bounds, limits))
                out.push_back({label->getString(), "container", nameOf(container), bounds, limits});
        }
        engine::Rect onScreen = bounds;
        // A scroll view shows only the part of a text inside its window, so only that part must be
        // on the screen. The container check above still uses the whole text.
        if (view != nullptr) {
            const engine::Rect viewRect = worldRect(
                view, engine::Rect(0.f, 0.f, view->getViewSize().width, view->getViewSize().height));
            const float minX = std::max(bounds.getMinX(), viewRect.getMinX());
            const float maxX = std::min(bounds.getMaxX(), viewRect.getMaxX());
            const float minY = std::max(bounds.getMinY(), viewRect.getMinY());
            const float maxY = std::min(bounds.getMaxY(), viewRect.getMaxY());
            // Leaves the node altogether, so children of such a label are not walked.
            if (minX >= maxX || minY >= maxY) return;  // scrolled out of sight
            onScreen = engine::Rect(minX, minY, maxX - minX, maxY - minY);
        }
        if (!inside(onScreen, screen))
            out.push_back({label->getString(), "screen", "(screen)", onScreen, screen});
    }
    // Replaces the container instead of adding to it: a label on a button in a panel is held to
    // the button alone. Set after the label's own check, so no node is its own container.
    const engine::Node* nextContainer = isContainer(node) ? node : container;
    const auto* scroll = dynamic_cast<const engine::ScrollView*>(node);
    const engine::ScrollView* nextView = scroll != nullptr ? scroll : view;
    for (const engine::Node* child : node->getChildren())
        walk(child, nextContainer, nextView, screen, out);
}

}  // namespace

std::vector<Overflow> findOverflows(const engine::Node* root, const engine::Rect& screen) {
    std::vector<Overflow> out;
    // A null root gives an empty list, the same result as a tree in which all texts fit.
    if (root != nullptr) walk(root, nullptr, nullptr, screen, out);
    return out;
}

std::string describe(const std::vector<Overflow>& overflows) {
    std::string text;
    for (const Overflow& o : overflows) {
        // snprintf cuts an entry after 511 bytes, so a very long text loses the end of its line,
        // with the limits and the line break.
        char line[512];
        std::snprintf(line, sizeof line,
                      "\"%s\" leaves %s %s: (%.1f, %.1f, %.1f × %.1f) not in (%.1f, %.1f, %.1f × %.1f)\n",
                      o.text.c_str(), o.where.c_str(), o.container.c_str(), o.bounds.getMinX(),
                      o.bounds.getMinY(), o.bounds.size.width, o.bounds.size.height, o.limits.getMinX(),
                      o.limits.getMinY(), o.limits.size.width, o.limits.size.height);
        text += line;
    }
    return text;
}

}  // namespace TextFit
