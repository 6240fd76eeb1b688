/*
 * Finds texts that do not fit where they are drawn, by walking a node tree and comparing boxes and
 * rendered pixels in screen coordinates. One walk carries the nearest container and scroll view
 * down to each label and tests its box, its word gaps and its distance from ruled lines, which are
 * gathered beforehand from the whole tree. A separate walk looks for letters lying on neighbouring
 * pictures. Boxes come from layout sizes, while gaps and touches are read from the label's own
 * picture, where a pixel counts as ink above an opacity of 64 out of 255. Findings are returned as
 * a list, empty when all is well, which can be turned into readable lines.
 */
#include "tests/unit/Classes/ui/TextFit.h"

#include <algorithm>
#include <cstdio>

#include "engine/assets/Image.h"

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

// Gives the upright box around a local rectangle after the node's full transform. Each corner is
// mapped because rotation can make any of them the outermost: a 100 × 20 label turned by 90
// degrees yields a box 20 wide and 100 high.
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

// Decides which nodes bound the texts beneath them. A sprite without a texture draws nothing and
// is only a holder, so its size sets no limit; a button or colour layer counts in any case.
bool isContainer(const engine::Node* node) {
    if (dynamic_cast<const engine::Button*>(node) != nullptr) return true;
    if (dynamic_cast<const engine::LayerColor*>(node) != nullptr) return true;
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr;
}

// Labels a node for a report. Null stands for the screen, a nameless node is known by its tag, and
// a sprite also shows its texture's path so that it can be found among many alike.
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
    const float lines = float(std::max(1, label->getStringNumLines()));
    const float outline = float(label->getOutlineSize());
    float inkHeight = (lines - 1.f) * label->getLineHeight() + label->getFontSize() + 2.f * outline;
    // Capped at the label's height so that the bottom margin cannot turn negative. Two lines at
    // font size 40, line height 50 and outline 2 make 50 + 40 + 4 = 94; in a box 100 high, the ink
    // starts 3 above the bottom.
    inkHeight = std::min(inkHeight, size.height);
    const float bottom = (size.height - inkHeight) * 0.5f;
    return worldRect(label, engine::Rect(0.f, bottom, size.width, inkHeight));
}

// A one-line copy of `style` showing `text`, drawn at one pixel a point.
engine::RefPtr<engine::Label> probe(const engine::Label* style, const std::string& text) {
    // No wrapping width and no node scale are copied, so the text stays on one line unless it
    // holds a break itself. The returned pointer owns the label, and the caller must hold it while
    // using it.
    engine::RefPtr<engine::Label> label(engine::Label::create());
    label->setTTFConfig(style->getTTFConfig());
    label->setAdditionalKerning(style->getAdditionalKerning());
    if (style->isOutlineEnabled()) label->enableOutline(engine::Color4B::BLACK, style->getOutlineSize());
    label->setString(text);
    return label;
}

// Columns of the label's picture holding any ink, left to right; empty when nothing is drawn.
std::vector<bool> inkColumns(engine::Label* label) {
    engine::Texture2D* texture = label->getTexture();
    if (texture == nullptr) return {};
    const engine::Image& image = texture->getImage();
    std::vector<bool> ink(size_t(std::max(0, image.getWidth())), false);
    // Each column is searched only until its first inked pixel. The low byte is the opacity, and
    // the threshold keeps the faint fringe of smoothed edges from closing a gap.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight() && !ink[size_t(x)]; ++y)
            ink[size_t(x)] = (image.pixelAt(x, y) & 0xffu) > 64u;
    return ink;
}

// Works on single bytes of UTF-8, in which no byte of a longer character equals one of these
// three. A full-width space is therefore an ordinary letter, and Japanese or Chinese text without
// plain spaces forms one word and gives no pairs.
bool isBlank(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\t';
}

// Each pair of neighbouring words of the text (split at spaces; a line break ends a pair too).
std::vector<std::pair<std::string, std::string>> wordPairs(const std::string& text) {
    // "New game\nStart now" gives (New, game) and (Start, now), but not (game, Start), since those
    // two stand on different lines.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string previous, word;
    bool spaceSeen = false;
    // Ends the current word, if there is one, and pairs it with the word before it. With no word
    // pending it changes nothing unless a line break clears the memory, so repeated spaces are
    // harmless.
    auto flush = [&](bool lineBreak) {
        if (!word.empty()) {
            if (!previous.empty() && spaceSeen) pairs.emplace_back(previous, word);
            previous = word;
            word.clear();
            spaceSeen = false;
        }
        if (lineBreak) previous.clear(), spaceSeen = false;
    };
    for (unsigned char c : text) {
        if (c == '\n') {
            flush(true);
        } else if (isBlank(c)) {
            flush(false);
            // Set after the flush, which clears the flag. Spaces at the start of a line leave it
            // false because no word precedes them.
            spaceSeen = !previous.empty();
        } else {
            word.push_back(char(c));
        }
    }
    // The last word has no blank behind it, so it has to be flushed here.
    flush(true);
    return pairs;
}

void checkWordGaps(const engine::Label* label, const engine::Rect& bounds, std::vector<Overflow>& out) {
    // The minimum grows with the font. Both sides of the comparison are in the label's unscaled
    // units, so the node's scale does not affect the result.
    const float minimum = kMinWordGap * label->getFontSize();
    for (const auto& [before, after] : wordPairs(label->getString())) {
        const float gap = renderedWordGap(label, before, after);
        if (gap < minimum)
            out.push_back({before + " " + after, "word gap",
                           "gap " + std::to_string(gap) + " < " + std::to_string(minimum), bounds, bounds});
    }
}

// A ruled line: a visible picture at most kLineThickness high and many times wider than high.
constexpr float kLineThickness = 6.f;

// Collects ruled lines from the whole tree, because a line and the text it crosses need not share
// a parent. Hidden branches are skipped, as they draw nothing.
void findLines(const engine::Node* node, std::vector<engine::Rect>& lines) {
    if (!node->isVisible()) return;
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node); sprite && sprite->getTexture()) {
        const engine::Rect r = worldRect(
            sprite, engine::Rect(0.f, 0.f, sprite->getContentSize().width, sprite->getContentSize().height));
        // Measured after scaling, so a thick picture squeezed flat counts as well. At 3 high it
        // must be at least 24 wide; a 5 × 30 picture is no line, since that would take 40.
        if (r.size.height > 0.f && r.size.height <= kLineThickness && r.size.width >= 8.f * r.size.height)
            lines.push_back(r);
    }
    for (const engine::Node* child : node->getChildren())
        findLines(child, lines);
}

// The drawn letters (descenders and outline included) must not touch a ruled line: each row of
// the label's picture holding ink is mapped to the screen and tried against every line it spans.
void checkLines(const engine::Label* label, const std::vector<engine::Rect>& lines,
                std::vector<Overflow>& out) {
    if (lines.empty()) return;
    auto* drawn = const_cast<engine::Label*>(label);  // drawing the text changes no layout
    engine::Texture2D* texture = drawn->getTexture();
    if (texture == nullptr) return;
    const engine::Image& image = texture->getImage();
    const engine::Size size = label->getContentSize();
    if (image.getWidth() <= 0 || image.getHeight() <= 0) return;
    // One factor serves both directions, which relies on the picture having the same proportions
    // as the label's box.
    const float perPixel = size.height / float(image.getHeight());
    for (const engine::Rect& line : lines) {
        for (int y = 0; y < image.getHeight(); ++y) {
            int left = -1, right = -1;
            for (int x = 0; x < image.getWidth(); ++x)
                if ((image.pixelAt(x, y) & 0xffu) > 64u) {
                    if (left < 0) left = x;
                    right = x;
                }
            if (left < 0) continue;
            // Picture rows run downwards and node coordinates upwards, hence the flip; the half
            // takes the middle of the row. For a label 60 high drawn in 120 rows, row 0 lies at 60
            // - 0.25 = 59.75.
            const float localY = size.height - (float(y) + 0.5f) * perPixel;
            // The row is mapped as a strip without height, from its first to its last inked pixel.
            // On an upright label its lowest y is thus the height of the row itself.
            const engine::Rect ink = worldRect(
                label, engine::Rect(float(left) * perPixel, localY, float(right - left + 1) * perPixel, 0.f));
            if (ink.getMaxX() <= line.getMinX() || ink.getMinX() >= line.getMaxX()) continue;
            if (ink.getMinY() >= line.getMinY() && ink.getMinY() <= line.getMaxY()) {
                out.push_back({label->getString(), "line", "ruled line", ink, line});
                // One touch is enough: the label is reported once, however many rows or lines
                // meet.
                return;
            }
        }
    }
}

// Checks a label against what encloses it, then passes its surroundings down. The container and
// view are the nearest ancestors of their kind, null until one is met, and the lines must already
// be complete.
void walk(const engine::Node* node, const engine::Node* container, const engine::ScrollView* view,
          const engine::Rect& screen, const std::vector<engine::Rect>& lines, std::vector<Overflow>& out) {
    if (!node->isVisible()) return;
    if (const auto* label = dynamic_cast<const engine::Label*>(node); label && !label->getString().empty()) {
        const engine::Rect bounds = drawnBounds(label);
        checkWordGaps(label, bounds, out);
        checkLines(label, lines, out);
        if (container != nullptr) {
            const engine::Rect limits =
                worldRect(container, engine::Rect(0.f, 0.f, container->getContentSize().width,
                                                  container->getContentSize().height));
            if (!inside(bounds, limits))
                out.push_back({label->getString(), "container", nameOf(container), bounds, limits});
        }
        // Inside a scroll view only the part showing through it has to be on the screen. With a
        // view from 0 to 600 and a label from 580 to 630, the strip from 580 to 600 is tested.
        engine::Rect onScreen = bounds;
        if (view != nullptr) {
            const engine::Rect viewRect = worldRect(
                view, engine::Rect(0.f, 0.f, view->getViewSize().width, view->getViewSize().height));
            const float minX = std::max(bounds.getMinX(), viewRect.getMinX());
            const float maxX = std::min(bounds.getMaxX(), viewRect.getMaxX());
            const float minY = std::max(bounds.getMinY(), viewRect.getMinY());
            const float maxY = std::min(bounds.getMaxY(), viewRect.getMaxY());
            if (minX >= maxX || minY >= maxY) return;  // scrolled out of sight
            onScreen = engine::Rect(minX, minY, maxX - minX, maxY - minY);
        }
        if (!inside(onScreen, screen))
            out.push_back({label->getString(), "screen", "(screen)", onScreen, screen});
    }
    // Takes effect for the children only, so a node is never tested against itself. An inner
    // container or view replaces the outer one for everything beneath it.
    const engine::Node* nextContainer = isContainer(node) ? node : container;
    const auto* scroll = dynamic_cast<const engine::ScrollView*>(node);
    const engine::ScrollView* nextView = scroll != nullptr ? scroll : view;
    for (const engine::Node* child : node->getChildren())
        walk(child, nextContainer, nextView, screen, lines, out);
}

}  // namespace

float renderedWordGap(const engine::Label* style, const std::string& before, const std::string& after) {
    // The space's own columns: from where the first word's pen stops to where the second's starts
    // (a letter's ink may hang past its pen, so the words' pictures alone do not say where ink ends).
    const float penEnd = probe(style, before)->getContentSize().width - float(style->getOutlineSize());
    const float pairWidth = probe(style, before + " " + after)->getContentSize().width;
    const float penStart =
        pairWidth - probe(style, after)->getContentSize().width + float(style->getOutlineSize());
    // The temporary label lives until the end of this statement, which is long enough because the
    // columns are returned as their own list.
    const std::vector<bool> pair = inkColumns(probe(style, before + " " + after).get());
    // Widens the search on both sides for letters that end before their pen or start after it. At
    // font size 40 the reach is 12: with the pen stopping at 102 and starting again at 112,
    // columns 90 to 123 are searched.
    const float reach = 0.3f * style->getFontSize();
    // Both ends are held within the picture. If nothing was drawn, the range is empty and the gap
    // comes out as 0, which fails any positive minimum.
    const int from = std::max(0, int(std::floor(penEnd - reach)));
    const int to = std::min(int(pair.size()), int(std::ceil(penStart + reach)));
    // The widest blank run there is the gap the reader sees.
    int widest = 0, run = 0;
    for (int x = from; x < to; ++x) {
        run = pair[size_t(x)] ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return float(widest);
}

// Tells whether any inked pixel of the label has its centre in the given screen rectangle. It
// looks at the letters rather than the label's box, so empty margins may overlap freely. A label
// without a picture touches nothing.
bool inkTouches(const engine::Label* label, const engine::Rect& world) {
    auto* drawn = const_cast<engine::Label*>(label);  // drawing the text changes no layout
    engine::Texture2D* texture = drawn->getTexture();
    if (texture == nullptr) return false;
    const engine::Image& image = texture->getImage();
    if (image.getWidth() <= 0 || image.getHeight() <= 0) return false;
    const engine::Size size = label->getContentSize();
    const float perPixelX = size.width / float(image.getWidth());
    const float perPixelY = size.height / float(image.getHeight());
    // Fetched once before the loops, as it is the same for every pixel.
    const engine::AffineTransform t = label->getNodeToWorldTransform();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            if ((image.pixelAt(x, y) & 0xffu) <= 64u) continue;
            const engine::Vec2 p =
                t.apply({(float(x) + 0.5f) * perPixelX, size.height - (float(y) + 0.5f) * perPixelY});
            if (world.containsPoint(p)) return true;
        }
    return false;
}

namespace {

// Whether the picture of `sprite` is drawn (not transparent) at screen point `p`.
bool opaqueAt(const engine::Sprite* sprite, const engine::Vec2& p) {
    const engine::Size size = sprite->getContentSize();
    const engine::Vec2 local = sprite->convertToNodeSpace(p);
    // The far edges are excluded, so a point there belongs to no pixel of this sprite.
    if (local.x < 0.f || local.y < 0.f || local.x >= size.width || local.y >= size.height) return false;
    engine::Texture2D* texture = const_cast<engine::Sprite*>(sprite)->getTexture();
    if (texture == nullptr || sprite->isTextureRectRotated()) return true;  // cannot tell: the box counts
    const engine::Image& image = texture->getImage();
    // The sprite may show just a part of its texture, so the point is scaled into that part. In a
    // sprite 50 wide showing columns 100 to 199, a local x of 25 reads column 150.
    const engine::Rect& r = sprite->getTextureRect();
    // A point on the picture's right or bottom edge belongs to its last column or row.
    const int x = std::min(int(r.getMinX() + local.x / size.width * r.size.width), int(r.getMaxX()) - 1);
    // Rows count from the top, so y is flipped. At local y 0 the formula gives the row just past
    // the last one, and the -1 bound brings it back.
    const int y = std::min(int(r.getMinY() + (size.height - local.y) / size.height * r.size.height),
                           int(r.getMaxY()) - 1);
    // Outside the image the pixel is unknown, so the answer is the cautious one: the point counts
    // as drawn.
    if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight()) return true;
    return (image.pixelAt(x, y) & 0xffu) > 64u;
}

// Whether any drawn pixel of the label lies on a drawn pixel of the picture.
bool inkOnPicture(const engine::Label* label, const engine::Sprite* sprite) {
    auto* drawn = const_cast<engine::Label*>(label);  // drawing the text changes no layout
    engine::Texture2D* texture = drawn->getTexture();
    if (texture == nullptr) return false;
    const engine::Image& image = texture->getImage();
    if (image.getWidth() <= 0 || image.getHeight() <= 0) return false;
    const engine::Size size = label->getContentSize();
    const float perPixelX = size.width / float(image.getWidth());
    const float perPixelY = size.height / float(image.getHeight());
    const engine::AffineTransform t = label->getNodeToWorldTransform();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            if ((image.pixelAt(x, y) & 0xffu) <= 64u) continue;
            // Each inked pixel goes from label to screen and from there into the sprite's own
            // space, so the two may differ in scale and rotation. The first hit ends the search.
            if (opaqueAt(sprite, t.apply({(float(x) + 0.5f) * perPixelX,
                                          size.height - (float(y) + 0.5f) * perPixelY})))
                return true;
        }
    return false;
}

void collectCovers(const engine::Node* node, std::vector<Overflow>& out) {
    if (!node->isVisible()) return;
    const auto* label = dynamic_cast<const engine::Label*>(node);
    if (label != nullptr && !label->getString().empty() && label->getParent() != nullptr) {
        const engine::Rect bounds = drawnBounds(label);
        // Only siblings are compared. The picture a label is placed on as a child is its
        // background and may lie under the letters.
        for (const engine::Node* sibling : label->getParent()->getChildren()) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(sibling);
            if (sprite == nullptr || !sprite->isVisible() || sprite->getTexture() == nullptr) continue;
            const engine::Size size = sprite->getContentSize();
            if (size.height <= kLineThickness) continue;  // a ruled line: checked on its own
            const engine::Rect picture = worldRect(sprite, engine::Rect(0.f, 0.f, size.width, size.height));
            // A label wholly inside the picture is taken as text meant to stand on it, and one
            // clear of it needs no look. Just the partial overlaps go on to the slow pixel test,
            // such as a label from 0 to 100 beside a picture from 90 to 140.
            if (!bounds.intersectsRect(picture) || inside(bounds, picture)) continue;
            if (inkOnPicture(label, sprite)) {
                out.push_back({label->getString(), "picture", nameOf(sprite), bounds, picture});
                // The first covered picture settles it, so a label appears at most once in the
                // list.
                break;
            }
        }
    }
    for (const engine::Node* child : node->getChildren())
        collectCovers(child, out);
}

}  // namespace

std::vector<Overflow> findCoveredPictures(const engine::Node* root) {
    std::vector<Overflow> out;
    if (root != nullptr) collectCovers(root, out);
    return out;
}

std::vector<Overflow> findOverflows(const engine::Node* root, const engine::Rect& screen) {
    std::vector<Overflow> out;
    if (root == nullptr) return out;
    std::vector<engine::Rect> lines;
    // Has to run before the walk, which may meet a label ahead of the line that crosses it.
    findLines(root, lines);
    walk(root, nullptr, nullptr, screen, lines, out);
    return out;
}

std::string describe(const std::vector<Overflow>& overflows) {
    std::string text;
    for (const Overflow& o : overflows) {
        // snprintf stops at the end of this buffer, so a very long text loses the tail of its
        // report line. Each box is printed as left, bottom, width and height.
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
