#pragma once
// The kit every screen builds with: labels in the language's font, texts by row with a safe
// default, fitting a text into the room its layout leaves, pictures that are never null, the
// common popup panel with its close button, buttons with a title, the price button, the gauge,
// the cards' number plate and name, and the share flow of the friend and vegetable cards.
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/TableView.h"

class MVPopupBase;

namespace MVUIHelpers {

// The game's brown text colour, used by most labels on cards, plates and popup panels.
inline const engine::Color3B kBrown{63, 28, 26};
inline constexpr float kPanelWidth = 600.f;

// A label in the current language's font at `size` (Chinese at 0.8×), in `color`. `width` > 0
// wraps at that width; `align` places the lines. Never nullptr: a label that cannot be made is an
// empty one.
engine::Label* makeLabel(const std::string& text, float size, const engine::Color4B& color = kBrown,
                         float width = 0.f, engine::TextHAlignment align = engine::TextHAlignment::LEFT);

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
// Scales the label down, never up, so its whole block fits `maxWidth` × `maxHeight` (0 = no limit).
void shrinkToBox(engine::Label* label, float maxWidth, float maxHeight);

// Lowers a wrapping label's font size a point at a time (not below `minSize`) until its lines
// fit `maxHeight`, so a long translation re-wraps across the full width instead of shrinking.
void fitWrappedText(engine::Label* label, float maxHeight, float minSize);
// Lowers the font size one point at a time (down to 60 % of its size) until the wrapped text needs
// at most `maxLines` lines; a text that still needs more is scaled down to fit `maxLines` lines.
// Keeps the label's line height, so the lines stay on the panel's ruled lines.
void fitLines(engine::Label* label, int maxLines);
// Lowers the font size a point at a time (not below `minSize`) until the drawn letters, from the
// top of the first line's to the foot of the last line's, stand at most `room` high.
void fitInk(engine::Label* label, float room, float minSize);
// Moves a top-anchored text written on ruled lines 40 apart (its line height) so that each line's
// letters, descenders included, end just above its rule; `firstRuleTop` is the top of the first.
void sitOnRules(engine::Label* label, float firstRuleTop);
// Moves a label anchored at its middle so that its drawn letters' middle is at `y`; a label that
// draws nothing keeps its place.
void centreInkAt(engine::Label* label, float y);

// Lowers a button's title size a point at a time (not below `minSize`) until the title fits
// `maxWidth` × `maxHeight` (0 = no limit), and logs the size it settled on. The title is set
// smaller rather than scaled, since a press zooms the title itself.
void fitTitle(engine::Button* button, float maxWidth, float maxHeight, float minSize);

// Anchor + position in one call (layouts give both together).
void place(engine::Node* node, const engine::Vec2& anchor, float x, float y);

// A picture made from `path`, or an empty sprite when the file is missing (the engine has already
// logged it), so layouts never hold a null child.
engine::Sprite* makeSprite(const std::string& path);

// A picture button with a white title in the current language's font, shrunk to the button face.
engine::Button* makeButton(const std::string& image, const std::string& title, float titleSize,
                           std::function<void(engine::Ref*)> onPress, const std::string& pressedImage = "");

// The price button of the skill card: `image` with the cost bar `barImage` across its foot, the
// acorn at the bar's left end, the price (white, size 27, named "cost", kept to the room right of
// the acorn) on the bar and `caption` (white, size 27, named "caption") above it. The caller
// places it, names it and listens to it.
struct PriceButton {
    engine::Button* button = nullptr;
    engine::Label* price = nullptr;
    engine::Label* caption = nullptr;
};
PriceButton makePriceButton(const std::string& image, const std::string& barImage, const std::string& price,
                            const std::string& caption);

// A HUD gauge: the icon `iconPath` at its left, the frame "ui/gauge/frame.png" whose top-left
// corner is at (x, top), and inside the frame its back bar, its bar (both `barWidth` wide,
// `barHeight` high, 5 in and 4 down from the frame's corner) and its white number at size 20,
// drawn over the bars. Children of `parent` are named `name` + "Icon", "Frame", "BarBack", "Bar",
// "Label".
struct Gauge {
    engine::Sprite* icon = nullptr;
    engine::Sprite* frame = nullptr;
    engine::Sprite* back = nullptr;
    engine::Sprite* bar = nullptr;
    engine::Label* label = nullptr;
};
struct GaugeLook {
    std::string name;
    std::string iconPath;
    engine::Vec2 iconTopLeft;
    engine::Vec2 frameTopLeft;
    engine::Color3B backColor, barColor;
    float barWidth = 0.f, barHeight = 0.f;
    int localZ = 0;
};
Gauge addGauge(engine::Node* parent, const GaugeLook& look);
// Share of a gauge a value fills; a missing or broken maximum shows an empty bar, never a NaN size.
double gaugeShare(double value, double max);

// The "BOSS" caption (text 256, white, size 20, named "caption") of the re-challenge button
// "ui/reboss/btn.png", at (54, `y`) on `button` and kept within 90 points. The HUD's button and the
// tutorial's picture of it carry the same one.
engine::Label* addRetryCaption(engine::Node* button, float y);

// The nine-slice panel "ui/popup/bg.png" at `size`, anchored at its centre.
engine::Scale9Sprite* makePanel(float width, float height);
// The close button in the panel's top-right corner, half a button inside each edge.
engine::Button* addCloseButton(engine::Node* panel, std::function<void(engine::Ref*)> onPress);
// A panel of `width` × `height` named "panel", centred on the popup's dimmer at `localZ`. It keeps
// the global z of the popup: one of its own would draw it over any popup opened later.
engine::Scale9Sprite* addPanel(MVPopupBase* popup, float width, float height, int localZ = 1000);
// The frame of the cards and the small popups: a panel 600 wide and `height` high (addPanel, at
// `localZ`) with a close button that closes the popup.
engine::Scale9Sprite* addCard(MVPopupBase* popup, float height, int localZ = 1000);
// The number plate of the cards, `plateImage` anchored middle-top at (w / 2, h − 48) of `card`
// and named "plate", with `number` at `size` centred on it (shrunk to the plate), named
// `numberName` when one is given.
void addNumberPlate(engine::Node* card, const std::string& number,
                    const std::string& plateImage = "ui/popup/party_no-bg.png", float size = 20.f,
                    const std::string& numberName = "");
// The cards' name at size 50, anchored middle-top at (w / 2, h − 110), shrunk to leave 40 points
// at each side.
void addCardName(engine::Node* card, const std::string& name);

// The fourteen twinkling stars of the celebration popups (new vegetable, welcome back), added to
// `popup`: seven hang from the top of the `h`-high screen, seven stand on the `a`-high banner strip.
void addStars(engine::Node* popup, float h, float a);

// The friend and vegetable cards' share row: caption text 255 anchored middle-bottom at
// (w / 2, 108) and the three service buttons (tag = service) at (w / 2 − 100 + 100 i, 40), each
// shown only when the device can share there.
void addShareRow(engine::Node* panel, std::function<void(engine::Ref*)> onPress);

// Share kinds of MVUtil::getShareImage used by the cards.
enum ShareKind { kShareFriend = 1, kShareVegetable = 2 };
// Composes the share picture of `kind`/`id`, hands it with text `textRow` to service `service`,
// and when the host reports the share done sends the analytics event (label `label`) and shows
// "Share complete!!". Holds no pointer to the popup, which may close meanwhile.
void share(ShareKind kind, int id, int service, int textRow, const std::string& label);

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
