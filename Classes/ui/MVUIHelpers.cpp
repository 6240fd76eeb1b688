/*
 * Builds the labels, buttons, panels, gauges, cards and share flow that screens are laid out from,
 * and fits their texts into the room they have. The fitting functions measure a label as it
 * stands, so its text, font, wrap width and kerning must be set before they run. Functions that
 * attach pieces to a card, panel or button take positions from that parent's content size, so the
 * parent needs its final size first. Nothing is kept here between calls; the share flow leaves its
 * progress in two custom events on the global dispatcher.
 */
#include "Classes/ui/MVUIHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVPopupBase.h"
#include "engine/actions/Actions.h"
#include "engine/assets/FontMap.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/time/Random.h"
#include "engine/ui/MessageBox.h"

namespace MVUIHelpers {

namespace {

// Smallest share of the starting font size that fitLines and makeButton go down to. They step by
// whole points, so a size of 33 has its floor at 19.8 and stops at 20.
constexpr float kMinFontShare = 0.6f;
// A title keeps this much of the button face free at its ends.
constexpr float kTitleMargin = 24.f;

// Rows of the text table, looked up when the text is needed. The numbers must follow the table if
// its rows move.
constexpr int kTextShareCaption = 255;
constexpr int kTextRetryCaption = 256;
constexpr int kTextShareComplete = 554;
constexpr int kTextVerify = 531;

// Star places: the first seven hang from the top (y = H − dy), the last seven stand on the banner
// strip (y = A + dy).
struct StarPlace {
    // dy is a distance from the edge that fromTop selects, not a y position; addStars turns it
    // into one.
    float x, dy;
    bool fromTop;
};
// With h = 1000 the first star hangs at y = 951; with a = 100 the eighth stands at y = 217. Tall
// and short screens thus keep the stars near their edges, and only the gap between the two groups
// changes.
constexpr StarPlace kStars[] = {
    {75, 49, true},    {58, 129, true},   {126, 112, true},  {37, 261, true},  {394, 82, true},
    {522, 57, true},   {602, 50, true},   {50, 117, false},  {95, 75, false},  {154, 128, false},
    {264, 104, false}, {509, 192, false}, {580, 157, false}, {588, 89, false},
};
// Seconds. A star uses one fade for going out and coming back, plus one wait while dark, so a full
// cycle lasts from 0.6 s (0.3 + 0 + 0.3) to 2.2 s (0.6 + 1.0 + 0.6).
constexpr float kFades[] = {0.3f, 0.4f, 0.5f, 0.6f};
constexpr float kWaits[] = {0.f, 0.5f, 1.0f};

// The index is the service number: addShareRow passes it to MVUtil::canShare and sets it as the
// button's tag. Reordering the pictures would put them on the wrong services.
const char* const kShareButtons[] = {"common/share_tw.png", "common/share_fb.png", "common/share_line.png"};

}  // namespace

// The language decides both the font file and the real size, so font.size, not `size`, goes to the
// label. The height of 0 leaves the block free to grow downwards as the text wraps; only the width
// is fixed.
engine::Label* makeLabel(const std::string& text, float size, const engine::Color4B& color, float width,
                         engine::TextHAlignment align) {
    const MVUtil::LabelFont font = MVUtil::fontForLang(size);
    engine::Label* made =
        engine::Label::createWithTTF(text, font.file, font.size, engine::Size(width, 0.f), align);
    if (made == nullptr) {
        engine::logWarn("no label for \"%s\" in %s", text.c_str(), font.file.c_str());
        made = engine::Label::create();
    }
    made->setTextColor(color);
    return made;
}

// Asks the font map which face really stands behind the language's file and keeps the designed
// value only when that is the file itself. A designed −10 stays −10 with the game's own font and
// becomes −1 with a substitute.
float kerning(float designed) {
    const std::string file = MVUtil::fontForLang(1.f).file;
    const engine::FontFace face = engine::FontMap::getInstance().resolve(file);
    // The resolved path may carry folders in front, so only its end is compared. The length test
    // comes first because the subtraction is unsigned and would wrap round for a path shorter than
    // the file name.
    const bool ownFont = face.path.size() >= file.size() &&
                         face.path.compare(face.path.size() - file.size(), file.size(), file) == 0;
    return ownFont ? designed : designed * 0.1f;
}

// Kerning changes the width of the text, so call this before any of the fitting functions.
void setKerning(engine::Label* label, float designed) {
    if (label != nullptr) label->setAdditionalKerning(kerning(designed));
}

std::string text(int row) {
    std::string s = MVLang::lang(row);
    if (s.empty()) engine::logWarn("text row %d is missing; showing nothing", row);
    return s;
}

void shrinkToWidth(engine::Label* label, float maxWidth) {
    shrinkToBox(label, maxWidth, 0.f);
}

// The tighter limit wins: a 200 × 50 label in a box of 100 × 40 gets min(0.5, 0.8) = 0.5. The
// scale is set rather than multiplied, so a label whose text became shorter returns to full size,
// and any scale given earlier is lost.
void shrinkToBox(engine::Label* label, float maxWidth, float maxHeight) {
    if (label == nullptr) return;
    const engine::Size size = label->getContentSize();
    float scale = 1.f;
    if (maxWidth > 0.f && size.width > maxWidth) scale = std::min(scale, maxWidth / size.width);
    if (maxHeight > 0.f && size.height > maxHeight) scale = std::min(scale, maxHeight / size.height);
    label->setScale(scale);
}

// The size drops in whole points and stops before passing the floor: from 30 with a minimum of
// 20.5 it ends at 21 at the lowest. The height is read again on each pass because a smaller font
// wraps differently.
void fitWrappedText(engine::Label* label, float maxHeight, float minSize) {
    if (label == nullptr) return;
    const float original = label->getFontSize();
    for (float size = original; label->getContentSize().height > maxHeight && size - 1.f >= minSize;) {
        size -= 1.f;
        label->setFontSize(size);
    }
    if (label->getFontSize() < original)
        engine::logInfo("\"%s\" set at %.1f instead of %.1f to fit %.0f high", label->getString().c_str(),
                        label->getFontSize(), original, maxHeight);
    // Still too tall at the smallest size: scale the block as a last resort.
    shrinkToBox(label, label->getContentSize().width, maxHeight);
}

// Works on the number of lines, not the height, for text that must match ruled lines. A limit of
// zero or less leaves the label alone, which also keeps the scale computed below above zero.
void fitLines(engine::Label* label, int maxLines) {
    if (label == nullptr || maxLines <= 0) return;
    const float lineHeight = label->getLineHeight();
    const float original = label->getFontSize();
    float size = original;
    while (label->getStringNumLines() > maxLines && size - 1.f >= original * kMinFontShare) {
        size -= 1.f;
        label->setFontSize(size);
        // Set again after every size change, so the smaller letters keep the spacing the label
        // came with.
        label->setLineHeight(lineHeight);
    }
    if (size < original)
        engine::logInfo("\"%s\" set at %.1f instead of %.1f to fit %d line(s)", label->getString().c_str(),
                        size, original, maxLines);
    // Counted again at the final size. Five lines where four are allowed give a scale of 0.8,
    // which shrinks the spacing along with the letters.
    const int lines = label->getStringNumLines();
    if (lines > maxLines) {
        label->setScale(float(maxLines) / float(lines));
        engine::logInfo("\"%s\" scaled to %d of its %d lines", label->getString().c_str(), maxLines, lines);
    }
}

// Measures the drawn rows instead of the content size, which also holds blank space above and
// below the letters. The runs are fetched again after each step since they belong to the old size,
// and a text that draws nothing ends the loop at once.
void fitInk(engine::Label* label, float room, float minSize) {
    if (label == nullptr) return;
    for (auto runs = label->getInkRuns(); !runs.empty() && runs.back().bottom - runs.front().top > room &&
                                          label->getFontSize() - 1.f >= minSize;
         runs = label->getInkRuns())
        label->setFontSize(label->getFontSize() - 1.f);
}

// Ink positions count downwards from the label's top while y counts upwards, so adding the ink's
// middle to the target height gives the label's top. With a line height of 40 and ink from 6 to
// 34, the label goes to firstRuleTop + 18 + 20 and the letters' middle lands 18 above the rule's
// top.
void sitOnRules(engine::Label* label, float firstRuleTop) {
    if (label == nullptr) return;
    const int lines = std::max(1, label->getStringNumLines());
    const float lineHeight = label->getLineHeight();
    const float scale = label->getScaleY();
    const float height = label->getContentSize().height;
    // Where the letters are inside a line, from its top, the widest over the lines. The lines' ink
    // comes in runs of rows with blank rows between; when they cannot be told apart, the first
    // line's top and the last line's bottom stand for all.
    float inkTop = 0.f, inkBottom = height - float(lines - 1) * lineHeight;
    const std::vector<engine::Label::InkRun> runs = label->getInkRuns();
    if (!runs.empty()) {
        const bool oneRunALine = int(runs.size()) == lines;
        float top = 1e9f, bottom = -1e9f;
        for (size_t i = 0; i < runs.size(); ++i) {
            const float shift = float(oneRunALine ? int(i) : i == 0 ? 0 : lines - 1) * lineHeight;
            if (oneRunALine || i == 0) top = std::min(top, runs[i].top - shift);
            if (oneRunALine || i + 1 == runs.size()) bottom = std::max(bottom, runs[i].bottom - shift);
        }
        // The defaults above stay in force unless the measured range has a real height.
        if (bottom > top) inkTop = top, inkBottom = bottom;
    }
    // Each line's letters centred in the room between its rule and the one above (4 thick).
    const float room = lineHeight - 4.f;
    // The ink's middle is in unscaled label units, so it takes the label's scale, which fitLines
    // may have lowered.
    label->setPositionY(firstRuleTop + room * 0.5f + (inkTop + inkBottom) * 0.5f * scale);
}

// With a height of 40 and ink from 10 to 36, the ink's middle is 23, 3 below the label's centre,
// so the label is raised by 3 times its scale.
void centreInkAt(engine::Label* label, float y) {
    if (label == nullptr) return;
    const std::vector<engine::Label::InkRun> runs = label->getInkRuns();
    if (runs.empty()) return;
    const float inkMiddleBelowCentre =
        (runs.front().top + runs.back().bottom) * 0.5f - label->getContentSize().height * 0.5f;
    label->setPositionY(y + inkMiddleBelowCentre * label->getScaleY());
}

// The button needs its title text and font beforehand, since the rendered title is what gets
// measured. If the title is still too big at the smallest size it is left that way; nothing is
// scaled or cut.
void fitTitle(engine::Button* button, float maxWidth, float maxHeight, float minSize) {
    engine::Label* title = button != nullptr ? button->getTitleRenderer() : nullptr;
    if (title == nullptr) return;
    // Reads the title's size on every call, so the loop sees the effect of the step it has just
    // made.
    auto tooBig = [&] {
        const engine::Size box = title->getContentSize();
        return (maxWidth > 0.f && box.width > maxWidth) || (maxHeight > 0.f && box.height > maxHeight);
    };
    const float original = button->getTitleFontSize();
    float size = original;
    while (tooBig() && size - 1.f >= minSize) {
        size -= 1.f;
        button->setTitleFontSize(size);
    }
    if (size < original)
        engine::logInfo("button title \"%s\" set at %.1f instead of %.1f to fit", title->getString().c_str(),
                        size, original);
}

void place(engine::Node* node, const engine::Vec2& anchor, float x, float y) {
    if (node == nullptr) return;
    node->setAnchorPoint(anchor);
    node->setPosition(x, y);
}

// The empty sprite has no picture to take a size from, so layouts that read its content size must
// cope with zero.
engine::Sprite* makeSprite(const std::string& path) {
    engine::Sprite* sprite = engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

engine::Button* makeButton(const std::string& image, const std::string& title, float titleSize,
                           std::function<void(engine::Ref*)> onPress, const std::string& pressedImage) {
    engine::Button* made = engine::Button::create(image, pressedImage);
    const MVUtil::LabelFont font = MVUtil::fontForLang(titleSize);
    made->setTitleFontName(font.file);
    made->setTitleFontSize(font.size);
    made->setTitleColor(engine::Color3B::WHITE);
    made->setTitleText(title);
    // Without an image there is no face to measure the title against. With one, a face 200 wide
    // leaves 176 for the title, and the floor is taken from the language's font size rather than
    // from titleSize.
    if (!image.empty())
        fitTitle(made, made->getContentSize().width - kTitleMargin, 0.f, font.size * kMinFontShare);
    made->addClickEventListener(std::move(onPress));
    return made;
}

// The bar, the acorn and the price share the line y = 35. The bar is added at z 0 and the other
// two at z 1, so they are drawn over it. A missing bar or acorn picture is skipped and the rest
// keeps its place.
PriceButton makePriceButton(const std::string& image, const std::string& barImage, const std::string& price,
                            const std::string& caption) {
    PriceButton made;
    made.button = engine::Button::create(image);
    const engine::Size face = made.button->getContentSize();
    if (auto* bar = engine::Sprite::create(barImage)) {
        bar->setPosition(face.width / 2.f, 35.f);
        made.button->addChild(bar);
    }
    if (auto* acorn = engine::Sprite::create("ui/status/een.png")) {
        acorn->setPosition(31.f, 35.f);
        made.button->addChild(acorn, 1);
    }
    made.price = makeLabel(price, 27.f, engine::Color4B::WHITE, 0.f, engine::TextHAlignment::CENTER);
    made.price->setPosition(face.width / 2.f, 35.f);
    // The acorn takes the bar's left end; the amount keeps to the room right of it.
    shrinkToBox(made.price, face.width - 2.f * 52.f, 0.f);
    made.price->setName("cost");
    made.button->addChild(made.price, 1);
    made.caption = makeLabel(caption, 27.f, engine::Color4B::WHITE, 0.f, engine::TextHAlignment::CENTER);
    made.caption->setPosition(face.width / 2.f, face.height - 23.f);
    shrinkToBox(made.caption, face.width - 24.f, 0.f);
    made.caption->setName("caption");
    made.button->addChild(made.caption, 1);
    return made;
}

// The icon and frame go on the parent, the bars and number inside the frame, so moving or hiding
// the frame takes them along. The returned pointers own nothing and are good only while those
// nodes live.
Gauge addGauge(engine::Node* parent, const GaugeLook& look) {
    Gauge made;
    made.icon = makeSprite(look.iconPath);
    made.icon->setName(look.name + "Icon");
    place(made.icon, engine::Vec2::ANCHOR_TOP_LEFT, look.iconTopLeft.x, look.iconTopLeft.y);
    parent->addChild(made.icon, look.localZ);
    made.frame = makeSprite("ui/gauge/frame.png");
    made.frame->setName(look.name + "Frame");
    place(made.frame, engine::Vec2::ANCHOR_TOP_LEFT, look.frameTopLeft.x, look.frameTopLeft.y);
    parent->addChild(made.frame, look.localZ);
    const engine::Size frame = made.frame->getContentSize();
    // The bars lie in their frame, 5 in and 4 down from its top-left corner, so the frame's number
    // is drawn over them rather than under.
    const engine::Vec2 barInFrame(5.f, frame.height - 4.f);
    auto addBar = [&](const engine::Color3B& color, const std::string& name) {
        // The bars have no picture: an empty sprite is given a rectangle and tinted. Being
        // anchored at the top-left, a bar that is made narrower keeps its left end in place and
        // empties from the right.
        engine::Sprite* bar = engine::Sprite::create();
        bar->setTextureRect(engine::Rect(0.f, 0.f, look.barWidth, look.barHeight));
        bar->setColor(color);
        bar->setName(name);
        place(bar, engine::Vec2::ANCHOR_TOP_LEFT, barInFrame.x, barInFrame.y);
        made.frame->addChild(bar, 0);
        return bar;
    };
    // Both bars are at z 0, so the order of adding decides: the back goes first and the filled bar
    // covers it.
    made.back = addBar(look.backColor, look.name + "BarBack");
    made.bar = addBar(look.barColor, look.name + "Bar");
    made.label = makeLabel("", 20.f, engine::Color4B::WHITE);
    made.label->setName(look.name + "Label");
    made.label->setPosition(frame.width * 0.5f, frame.height * 0.5f + 3.f);
    made.frame->addChild(made.label, 1);
    return made;
}

double gaugeShare(double value, double max) {
    // Written as !(max > 0) because a NaN fails every comparison, so it is caught together with
    // zero and negative maximums. Otherwise 30 of 120 gives 0.25, 150 of 120 is held at 1 and −5
    // at 0.
    if (!(max > 0.0) || !std::isfinite(value)) return 0.0;
    return std::clamp(value / max, 0.0, 1.0);
}

engine::Label* addRetryCaption(engine::Node* button, float y) {
    engine::Label* caption = makeLabel(text(kTextRetryCaption), 20.f, engine::Color3B::WHITE);
    caption->setName("caption");
    caption->setPosition(54.f, y);
    shrinkToWidth(caption, 90.f);
    button->addChild(caption, 1);
    return caption;
}

engine::Scale9Sprite* makePanel(float width, float height) {
    engine::Scale9Sprite* made = engine::Scale9Sprite::create(
        "ui/popup/bg.png", engine::Rect(0.f, 0.f, 600.f, 300.f), engine::Rect(100.f, 100.f, 100.f, 100.f));
    if (made == nullptr) made = engine::Scale9Sprite::create();
    made->setContentSize(engine::Size(width, height));
    made->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return made;
}

// Give the panel its size first, as the corner is computed once: a button 60 square on a 600 × 400
// panel sits at (570, 370). At z 10 it is drawn over siblings with a lower z.
engine::Button* addCloseButton(engine::Node* panel, std::function<void(engine::Ref*)> onPress) {
    engine::Button* close = engine::Button::create("ui/popup/close.png");
    const engine::Size button = close->getContentSize();
    const engine::Size box = panel->getContentSize();
    close->setPosition(box.width - button.width / 2.f, box.height - button.height / 2.f);
    close->setName("close");
    close->addClickEventListener(std::move(onPress));
    panel->addChild(close, 10);
    return close;
}

// The centre is computed in the dimmer's own coordinates, so the popup must have built its dimmer
// before this is called.
engine::Scale9Sprite* addPanel(MVPopupBase* popup, float width, float height, int localZ) {
    engine::Scale9Sprite* box = makePanel(width, height);
    box->setName("panel");
    const engine::Size dimmed = popup->dimmer->getContentSize();
    box->setPosition(dimmed.width / 2.f, dimmed.height / 2.f);
    popup->dimmer->addChild(box, localZ);
    return box;
}

engine::Scale9Sprite* addCard(MVPopupBase* popup, float height, int localZ) {
    engine::Scale9Sprite* card = addPanel(popup, kPanelWidth, height, localZ);
    // The handler holds the popup by bare pointer. The button hangs under the popup's dimmer, so
    // it must not be moved to a node that outlives the popup.
    addCloseButton(card, [popup](engine::Ref*) { popup->closePopup(); });
    return card;
}

void addNumberPlate(engine::Node* card, const std::string& number, const std::string& plateImage, float size,
                    const std::string& numberName) {
    engine::Sprite* plate = engine::Sprite::create(plateImage);
    // The number is a child of the plate, so without the plate picture neither is shown.
    if (plate == nullptr) return;
    const engine::Size box = card->getContentSize();
    plate->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    plate->setPosition(box.width / 2.f, box.height - 48.f);
    plate->setName("plate");
    card->addChild(plate);
    const engine::Size face = plate->getContentSize();
    engine::Label* numberLabel = makeLabel(number, size, kBrown, 0.f, engine::TextHAlignment::CENTER);
    numberLabel->setPosition(face.width / 2.f, face.height / 2.f);
    numberLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Leaves 8 points free at each side of the plate.
    shrinkToBox(numberLabel, face.width - 16.f, 0.f);
    if (!numberName.empty()) numberLabel->setName(numberName);
    plate->addChild(numberLabel);
}

// The anchor is the middle of the top edge, so a long name shrinks towards it and keeps its top
// line at h − 110. A card 600 wide allows 520.
void addCardName(engine::Node* card, const std::string& name) {
    const engine::Size box = card->getContentSize();
    engine::Label* made = makeLabel(name, 50.f, kBrown, 0.f, engine::TextHAlignment::CENTER);
    made->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    made->setPosition(box.width / 2.f, box.height - 110.f);
    shrinkToBox(made, box.width - 80.f, 0.f);
    made->setName("name");
    card->addChild(made);
}

void addStars(engine::Node* popup, float h, float a) {
    for (size_t i = 0; i < std::size(kStars); ++i) {
        const StarPlace& place = kStars[i];
        // Even places take the first picture and odd ones the second. If one picture is missing,
        // only its stars are skipped.
        auto* star = engine::Sprite::create(i % 2 == 0 ? "effect/new/star01.png" : "effect/new/star02.png");
        if (star == nullptr) continue;
        star->setPosition(place.x, place.fromTop ? h - place.dy : a + place.dy);
        // Fade and wait are drawn separately for each star, so they fall out of step instead of
        // blinking together. Each star starts fully visible, as the cycle begins with the fade
        // out.
        const float fade = kFades[engine::Random::next() % std::size(kFades)];
        const float wait = kWaits[engine::Random::next() % std::size(kWaits)];
        star->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeOut::create(fade), engine::DelayTime::create(wait), engine::FadeIn::create(fade))));
        star->setName("star");
        popup->addChild(star);
    }
}

void addShareRow(engine::Node* panel, std::function<void(engine::Ref*)> onPress) {
    const float w = panel->getContentSize().width;
    engine::Label* caption =
        makeLabel(text(kTextShareCaption), 33.f, kBrown, 0.f, engine::TextHAlignment::CENTER);
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    caption->setPosition(w / 2.f, 108.f);
    shrinkToBox(caption, w - 60.f, 0.f);
    caption->setName("shareCaption");
    panel->addChild(caption);
    // A service that cannot be used is hidden but keeps its slot, so the others do not move up: on
    // a panel 600 wide the slots are at x = 200, 300 and 400.
    for (int i = 0; i < 3; ++i) {
        engine::Button* service = engine::Button::create(kShareButtons[i]);
        service->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        service->setPosition(w / 2.f - 100.f + 100.f * float(i), 40.f);
        service->setTag(i);
        service->setName("share");
        service->setVisible(MVUtil::canShare(i));
        // Copied, not moved, because all three buttons need the handler; it can tell them apart by
        // the sender's tag.
        service->addClickEventListener(onPress);
        panel->addChild(service);
    }
}

// Runs in three steps: ask for the picture, hand it with the words to the service when
// kSaveShareImage arrives, then track and confirm when kShare arrives. Listeners are removed by
// event name, so any other listener to these two events is dropped as well.
void share(ShareKind kind, int id, int service, int textRow, const std::string& label) {
    auto& events = engine::EventDispatcher::getInstance();
    // One share at a time: an earlier press still waiting for its picture is replaced.
    events.removeCustomEventListeners(MVEvent::kSaveShareImage);
    // The words are looked up at the press and carried by value, so the later steps need nothing
    // from the card.
    const std::string words = MVLang::lang(textRow);
    events.addCustomEventListener(
        MVEvent::kSaveShareImage, [service, words, label](engine::EventCustom* saved) {
            auto* path = static_cast<std::string*>(saved->getUserData());
            auto& dispatcher = engine::EventDispatcher::getInstance();
            dispatcher.removeCustomEventListeners(MVEvent::kSaveShareImage);
            dispatcher.removeCustomEventListeners(MVEvent::kShare);
            // Without a path the flow ends here: no service is called, nothing is tracked and no
            // message appears.
            if (path == nullptr) {
                engine::logWarn("popup share: the share picture came without a path");
                return;
            }
            dispatcher.addCustomEventListener(MVEvent::kShare, [service, label](engine::EventCustom*) {
                // Heard once: a later share from another screen is not counted as this card's.
                engine::EventDispatcher::getInstance().removeCustomEventListeners(MVEvent::kShare);
                MVNativeManager::sendEventTracking("share", MVUtil::getShareType(service), label, -1);
                engine::MessageBox::show(MVLang::lang(kTextShareComplete), MVLang::lang(kTextVerify));
            });
            // Called after the kShare listener is in place, so a report that comes back during the
            // call is still heard.
            MVUtil::share(service, words, *path);
        });
    // Asked for last, once the listener above is waiting, so a picture that is ready at once is
    // not missed.
    MVUtil::getShareImage(int(kind), id, nullptr);
}

// onClose must hold a function, since calling an empty std::function throws.
engine::Sprite* makeNavigationBar(int textRow, float closeInset, std::function<void()> onClose) {
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    engine::Sprite* bar = makeSprite("map/navibar.png");
    bar->setName("navibar");
    place(bar, engine::Vec2::ANCHOR_TOP_LEFT, 0.f, visible.height);
    const engine::Size size = bar->getContentSize();

    engine::Label* title = makeLabel(text(textRow), 40.f, engine::Color3B::WHITE);
    title->setName("title");
    title->setPosition(size.width / 2.f, size.height / 2.f);
    // The title is centred, so this keeps 100 points clear at each end for the buttons.
    shrinkToWidth(title, size.width - 200.f);
    bar->addChild(title);

    auto* close = engine::Button::create("ui/popup/close.png");
    close->setName("close");
    // The inset is measured to the button's right edge: on a bar 640 wide, a button 60 wide with
    // an inset of 20 is centred at x = 590.
    close->setPosition(size.width - close->getContentSize().width / 2.f - closeInset, size.height / 2.f);
    close->addClickEventListener([onClose = std::move(onClose)](engine::Ref*) { onClose(); });
    bar->addChild(close);
    return bar;
}

// The source and delegate are passed as bare pointers. An owner that goes away before the table
// must call detachTable first.
engine::TableView* makeCardRow(engine::TableViewDataSource* source, engine::TableViewDelegate* delegate,
                               const engine::Size& size) {
    engine::TableView* row = engine::TableView::create(source, size);
    row->setName("tableView");
    place(row, engine::Vec2::ANCHOR_BOTTOM_LEFT, 0.f, 0.f);
    row->setDirection(engine::ScrollView::Direction::Horizontal);
    row->setDelegate(delegate);
    return row;
}

void reloadInPlace(engine::TableView* table) {
    if (table == nullptr) return;
    // Read before the reload, which may move the content, and put back afterwards without
    // animation so the row does not visibly slide.
    const engine::Vec2 offset = table->getContentOffset();
    table->reloadData();
    table->setContentOffset(offset, false);
}

// Something else may still hold the table after its owner is gone; with both pointers cleared it
// has no way to call back into the dead object.
void detachTable(engine::TableView* table) {
    if (table == nullptr) return;
    table->setDelegate(nullptr);
    table->setDataSource(nullptr);
}

}  // namespace MVUIHelpers
