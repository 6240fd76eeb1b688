#pragma once
// Touch and picture rules shared by the widgets: a widget inside a scroll view only answers inside that view,
// and hands touches it swallows on to the view so that a drag starting on it still scrolls.
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

class Node;
class ScrollView;
class Sprite;

// Shows picture `name` on `sprite`: a frame of the sprite-frame cache when one has that name, else
// the file of that path. False (sprite unchanged) when neither exists.
bool loadWidgetImage(Sprite* sprite, const std::string& name);

// The node and all its ancestors are visible, and `worldPoint` lies inside every enclosing scroll
// view's view rectangle.
bool widgetCanTakeTouch(const Node* node, const Vec2& worldPoint);
ScrollView* enclosingScrollView(const Node* node);
// The finger on `node` has dragged one of the scroll views it lies in: it is a scroll, not a tap.
bool enclosingScrollViewDragged(const Node* node);
// `worldPoint` inside the node's content rectangle.
bool nodeContainsWorldPoint(const Node* node, const Vec2& worldPoint);

}  // namespace engine
