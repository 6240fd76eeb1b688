#pragma once
// Finds texts drawn outside the picture that holds them. A label's container is its nearest
// ancestor that draws a panel: a button, a textured sprite or a colour layer. Its drawn bounds are
// the label's width (with outline) by the height of its lines' glyphs (font size per line, not the
// font's full line box), mapped to the screen. Both must lie inside the container and the screen;
// inside a scroll view only the part within the view rectangle must lie on the screen.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace TextFit {

struct Overflow {
    std::string text;
    std::string where;  // "container" or "screen"
    std::string container;
    engine::Rect bounds;
    engine::Rect limits;
};

// Every visible label under `root` (itself included) that leaves its container or `screen`.
std::vector<Overflow> findOverflows(const engine::Node* root, const engine::Rect& screen);

// One line per overflow, for test messages.
std::string describe(const std::vector<Overflow>& overflows);

}  // namespace TextFit
