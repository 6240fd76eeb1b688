#pragma once
// Small pieces every HUD and menu screen builds with: labels in the language's font, texts by row
// with a safe default, picture swaps that skip work when nothing changed, and shrinking a text
// that would overflow the space its layout gives it.
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/TableView.h"

namespace MVUIHelpers {

// The game's brown text colour, used by most labels on cards and plates.
inline const engine::Color3B kBrown{63, 28, 26};

// Label in the current language's font at `size` (Chinese at 0.8×), in `color`.
engine::Label* makeLabel(const std::string& text, float size, const engine::Color3B& color);

// Extra kerning for a label in the current language's font. The layouts' values were set for the
// game's own title font, whose glyphs carry wide side bearings; a stand-in face (the real file is
// not in the package) keeps a tenth of it, so tight numbers do not run into each other.
float kerning(float designed);
void setKerning(engine::Label* label, float designed);

// Row `row` of the text table; a row that is missing or empty in this language is logged and
// answered with "" so the label simply shows nothing.
std::string text(int row);

// Scales the label down (never up) so its width stays within `maxWidth` points.
void shrinkToWidth(engine::Label* label, float maxWidth);
// Scales the label down so its whole block fits `maxWidth` × `maxHeight`.
void shrinkToBox(engine::Label* label, float maxWidth, float maxHeight);

// Lowers a wrapping label's font size a point at a time (not below `minSize`) until its lines
// fit `maxHeight`, so a long translation re-wraps across the full width instead of shrinking.
void fitWrappedText(engine::Label* label, float maxHeight, float minSize);

// Lowers a button's title size a point at a time (not below `minSize`) until the title fits
// `maxWidth` × `maxHeight` (0 = no limit), and logs the size it settled on. The title is set
// smaller rather than scaled, since a press zooms the title itself.
void fitTitle(engine::Button* button, float maxWidth, float maxHeight, float minSize);

// Anchor + position in one call (layouts give both together).
void place(engine::Node* node, const engine::Vec2& anchor, float x, float y);

// A picture made from `path`, or an empty sprite when the file is missing (the engine has already
// logged it), so layouts never hold a null child.
engine::Sprite* makeSprite(const std::string& path);

// The navigation bar of the side scenes (world map, "Other"): "map/navibar.png" anchored top-left at
// the top of the screen, title row `textRow` centred at size 40 (shrunk to keep clear of the buttons
// at its ends), and a close button `closeInset` points in from the right end calling `onClose`.
// The caller adds the bar to its scene.
engine::Sprite* makeNavigationBar(int textRow, float closeInset, std::function<void()> onClose);

// The sideways row of cards of the friends and seed menus: a horizontal table view named
// "tableView", `size` big, anchored bottom-left at (0, 0), with its data source and delegate. The
// caller adds it to its panel.
engine::TableView* makeCardRow(engine::TableViewDataSource* source, engine::TableViewDelegate* delegate,
                               const engine::Size& size);
// Reloads a table after its cells were recounted, keeping the place it was scrolled to.
void reloadInPlace(engine::TableView* table);
// Clears the table's data source and delegate, for an owner going away before the table.
void detachTable(engine::TableView* table);

// Creates a node the way every screen's create() does: init, then autorelease, or drop it (the
// last release deletes it; screens keep their destructors protected).
template <typename T>
T* finishCreate(T* node) {
    if (node->init()) {
        node->autorelease();
        return node;
    }
    node->release();
    return nullptr;
}

}  // namespace MVUIHelpers
