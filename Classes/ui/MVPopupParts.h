#pragma once
// Pieces every popup builds from: texts in the current language's font, the common panel with its
// close button, buttons with a title, fitting a text into the room its layout leaves, and the
// share flow of the friend and vegetable cards.
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/ui/Button.h"

class MVPopupBase;

namespace MVPopupParts {

// The dark brown of every text on a popup panel.
inline const engine::Color4B kTextColor(63, 28, 26, 255);
inline constexpr float kPanelWidth = 600.f;

// Row `row` of the text table; a missing row is logged and shows as an empty text.
std::string text(int row);

// A label in the current language's font (Chinese at 0.8 times `size`). `width` > 0 wraps at that
// width. Never nullptr: a label that cannot be made is an empty one.
engine::Label* label(const std::string& words, float size, const engine::Color4B& color = kTextColor,
                     float width = 0.f, engine::TextHAlignment align = engine::TextHAlignment::CENTER);

// Lowers the font size one point at a time (down to 60 % of its size) until the wrapped text needs
// at most `maxLines` lines; a text that still needs more is scaled down to fit `maxLines` lines.
// Keeps the label's line height, so the lines stay on the panel's ruled lines.
void fitLines(engine::Label* label, int maxLines);
// Moves a top-anchored text written on ruled lines 40 apart (its line height) so that each line's
// letters, descenders included, end just above its rule; `firstRuleTop` is the top of the first.
void sitOnRules(engine::Label* label, float firstRuleTop);
// Scales the label down, never up, so that its box fits `width` × `height` (0 = no limit).
void shrinkToFit(engine::Label* label, float width, float height);

// The nine-slice panel "ui/popup/bg.png" at `size`, anchored at its centre.
engine::Scale9Sprite* panel(float width, float height);
// The close button in the panel's top-right corner, half a button inside each edge.
engine::Button* addCloseButton(engine::Node* panel, std::function<void(engine::Ref*)> onPress);
// A panel of `width` × `height` named "panel", centred on the popup's dimmer at `localZ`. It keeps
// the global z of the popup: one of its own would draw it over any popup opened later.
engine::Scale9Sprite* addPanel(MVPopupBase* popup, float width, float height, int localZ = 1000);
// The frame of the cards and the small popups: a panel 600 wide and `height` high (addPanel, at
// `localZ`) with a close button that closes the popup.
engine::Scale9Sprite* addCard(MVPopupBase* popup, float height, int localZ = 1000);
// The number plate of the cards, "ui/popup/party_no-bg.png" anchored middle-top at (w / 2, h − 48)
// of `card`, with `number` at size 20 centred on it (shrunk to the plate).
void addNumberPlate(engine::Node* card, const std::string& number);
// The cards' name at size 50, anchored middle-top at (w / 2, h − 110), shrunk to leave 40 points
// at each side.
void addCardName(engine::Node* card, const std::string& name);
// A picture button with a white title in the current language's font, shrunk to the button face.
engine::Button* button(const std::string& image, const std::string& title, float titleSize,
                       std::function<void(engine::Ref*)> onPress, const std::string& pressedImage = "");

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

}  // namespace MVPopupParts
