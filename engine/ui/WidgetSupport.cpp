/*
 * Answers the questions widgets ask about a touch by walking up the parent chain, where scroll
 * views are recognised by dynamic_cast, and puts a named picture on a sprite.
 */
#include "engine/ui/WidgetSupport.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ScrollView.h"

namespace engine {

bool widgetCanTakeTouch(const Node* node, const Vec2& worldPoint) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        // A scroll view passed as `node` is not tested against its own rectangle; only those above
        // it count.
        if (n != node)
            if (auto* sv = dynamic_cast<const ScrollView*>(n); sv && !sv->isPointInView(worldPoint))
                return false;
    }
    return true;
}

ScrollView* enclosingScrollView(const Node* node) {
    for (Node* p = node ? node->getParent() : nullptr; p; p = p->getParent())
        if (auto* sv = dynamic_cast<ScrollView*>(p)) return sv;
    return nullptr;
}

bool enclosingScrollViewDragged(const Node* node) {
    // Each search starts above the view just found, so nested views are asked from the inside out.
    for (ScrollView* sv = enclosingScrollView(node); sv; sv = enclosingScrollView(sv))
        if (sv->isTouchMoved()) return true;
    return false;
}

bool nodeContainsWorldPoint(const Node* node, const Vec2& worldPoint) {
    Vec2 p = node->convertToNodeSpace(worldPoint);
    const Size& s = node->getContentSize();
    // All four edges count as inside, so a point on a border shared by two nodes belongs to both.
    return p.x >= 0.f && p.y >= 0.f && p.x <= s.width && p.y <= s.height;
}

bool loadWidgetImage(Sprite* sprite, const std::string& name) {
    if (!sprite || name.empty()) return false;
    auto& frames = SpriteFrameCache::getInstance();
    if (frames.hasSpriteFrame(name)) {
        sprite->setSpriteFrame(frames.getSpriteFrameByName(name));
        return true;
    }
    return sprite->setTexture(name);
}

}  // namespace engine
