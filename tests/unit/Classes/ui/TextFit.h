#pragma once
// Finds texts drawn outside the picture that holds them. A label's container is its nearest
// ancestor that draws a panel: a button, a textured sprite or a colour layer. Its drawn bounds are
// the label's width (with outline) by the height of its lines' glyphs (font size per line, not the
// font's full line box), mapped to the screen. Both must lie inside the container and the screen;
// inside a scroll view only the part within the view rectangle must lie on the screen.
// The drawn letters must not touch a ruled line (a thin picture, as under a card's description).
// Texts with words between spaces are also drawn word pair by word pair, in the label's own font,
// size, letter spacing and outline: the blank columns between the two words' ink must be at least
// `kMinWordGap` of the font size wide (a font's own spaces leave about twice that), or the words read as one.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace TextFit {

struct Overflow {
    std::string text;
    std::string where;  // "container", "screen", "word gap", "line" or "picture"
    std::string container;
    engine::Rect bounds;
    engine::Rect limits;
};

// The narrowest blank between two words that still reads as a space, as a share of the font size.
constexpr float kMinWordGap = 0.11f;

// The blank columns between the ink of `before` and `after` drawn as "before after" by a label
// styled like `style` (0 when their ink touches or overlaps).
float renderedWordGap(const engine::Label* style, const std::string& before, const std::string& after);

// Whether any drawn pixel of the label's text lies inside `world` (screen points).
bool inkTouches(const engine::Label* label, const engine::Rect& world);

// Every visible label under `root` (itself included) that leaves its container or `screen`.
std::vector<Overflow> findOverflows(const engine::Node* root, const engine::Rect& screen);

// Every visible label under `root` whose letters reach partly onto a picture beside it (a sibling
// sprite it does not lie wholly on: a portrait, a pile, an illustration), ink on drawn pixels.
// Texts written on a plate or a button lie wholly on it and are not reported.
std::vector<Overflow> findCoveredPictures(const engine::Node* root);

// One line per overflow, for test messages.
std::string describe(const std::vector<Overflow>& overflows);

}  // namespace TextFit
