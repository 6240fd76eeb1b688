/*
 * Supplies the shared pieces that popups are put together from: texts, labels, panels, buttons,
 * the share row and the sharing itself. Labels and panels fall back to empty ones when their font
 * or picture fails, so callers can place them without a null check. Sizes come first and places
 * second: the fitting helpers change font size or scale, and the adding helpers compute positions
 * from the parent's size at the time of the call. Sharing runs in steps over custom events, first
 * the saved picture, then the finished share.
 */
#include "Classes/ui/MVPopupParts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVPopupBase.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/time/Random.h"
#include "engine/ui/MessageBox.h"

namespace MVPopupParts {

namespace {

// A title or text of 30 points goes down to 18 at the least.
constexpr float kMinFontShare = 0.6f;
// A title keeps this much of the button face free at its ends.
constexpr float kTitleMargin = 24.f;

constexpr int kTextShareCaption = 255;
constexpr int kTextShareComplete = 554;
constexpr int kTextVerify = 531;

// Star places: the first seven hang from the top (y = H − dy), the last seven stand on the banner
// strip (y = A + dy).
struct StarPlace {
    float x, dy;
    bool fromTop;
};
constexpr StarPlace kStars[] = {
    {75, 49, true},    {58, 129, true},   {126, 112, true},  {37, 261, true},  {394, 82, true},
    {522, 57, true},   {602, 50, true},   {50, 117, false},  {95, 75, false},  {154, 128, false},
    {264, 104, false}, {509, 192, false}, {580, 157, false}, {588, 89, false},
};
constexpr float kFades[] = {0.3f, 0.4f, 0.5f, 0.6f};
constexpr float kWaits[] = {0.f, 0.5f, 1.0f};

// The index is the service number: addShareRow() puts it on the button as its tag, and share()
// takes it as `service`.
const char* const kShareButtons[] = {"common/share_tw.png", "common/share_fb.png", "common/share_line.png"};

}  // namespace

// A missing row still gives a usable, empty string; the log line is the only sign of it.
std::string text(int row) {
    std::string words = MVLang::lang(row);
    if (words.empty()) engine::logWarn("popup: text row %d is missing; shown empty", row);
    return words;
}

// The current language decides both font file and real size, so the label's font size can differ
// from `size`. A width of 0 sets no wrapping width. When the font cannot be used, the result is an
// empty label and not null.
engine::Label* label(const std::string& words, float size, const engine::Color4B& color, float width,
                     engine::TextHAlignment align) {
    const MVUtil::LabelFont font = MVUtil::fontForLang(size);
    engine::Label* made =
        engine::Label::createWithTTF(words, font.file, font.size, engine::Size(width, 0.f), align);
    if (made == nullptr) {
        engine::logWarn("popup: no label for \"%s\" in %s", words.c_str(), font.file.c_str());
        made = engine::Label::create();
    }
    made->setTextColor(color);
    return made;
}

// Moves the label vertically so that its letters, not its font box, stand midway between the
// rules. The label must be anchored at its top, because the ink is measured downwards from there,
// and the rules must lie one line height apart. Call it after the font size, scale and line height
// are final. With line height 40, a rule top at 252 and ink from 8 to 32, the room is 36, its
// middle is 270, and the label goes to 290.
void sitOnRules(engine::Label* label, float firstRuleTop) {
    if (label == nullptr) return;
    const int lines = std::max(1, label->getStringNumLines());
    const float lineHeight = label->getLineHeight();
    const float scale = label->getScaleY();
    const float height = label->getContentSize().height;
    // Where the letters are inside a line, from its top, the widest over the lines: found in the
    // drawn text, as the font's boxes are taller than its letters. The lines' ink comes in runs of
    // rows with blank rows between; when they cannot be told apart, the first line's top and the
    // last line's bottom stand for all.
    float inkTop = 0.f, inkBottom = height - float(lines - 1) * lineHeight;
    if (engine::Texture2D* texture = label->getTexture(); texture != nullptr && height > 0.f) {
        const engine::Image& image = texture->getImage();
        // Turns image rows into label units, as the drawn texture may have more or fewer rows than
        // the label is high.
        const float perPixel = height / float(std::max(1, image.getHeight()));
        std::vector<std::pair<int, int>> runs;  // first and last inked row
        // A row counts as inked as soon as one pixel's lowest byte is above 64, so the faint edges
        // of letters are left out. Neighbouring inked rows are joined into one run.
        for (int y = 0; y < image.getHeight(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.getWidth() && !ink; ++x)
                ink = (image.pixelAt(x, y) & 0xffu) > 64u;
            if (!ink) continue;
            if (!runs.empty() && runs.back().second == y - 1)
                runs.back().second = y;
            else
                runs.emplace_back(y, y);
        }
        if (!runs.empty()) {
            // Dots and accents can form runs of their own, and letters that reach into the next
            // line can join two lines, so the runs stand for lines only when the numbers agree.
            const bool oneRunALine = int(runs.size()) == lines;
            float top = 1e9f, bottom = -1e9f;
            for (size_t i = 0; i < runs.size(); ++i) {
                // Takes a run back to where it would be in the first line, so that lines can be
                // compared: in a two-line text with line height 40, ink from 48 to 72 in the
                // second line becomes 8 to 32.
                const float shift = float(oneRunALine ? int(i) : i == 0 ? 0 : lines - 1) * lineHeight;
                if (oneRunALine || i == 0) top = std::min(top, float(runs[i].first) * perPixel - shift);
                if (oneRunALine || i + 1 == runs.size())
                    bottom = std::max(bottom, float(runs[i].second + 1) * perPixel - shift);
            }
            // Without a usable measurement the whole line box set above is kept.
            if (bottom > top) inkTop = top, inkBottom = bottom;
        }
    }
    // Each line's letters centred in the room between its rule and the one above (4 thick).
    const float room = lineHeight - 4.f;
    label->setPositionY(firstRuleTop + room * 0.5f + (inkTop + inkBottom) * 0.5f * scale);
}

// Makes the font smaller point by point until the text wraps into `maxLines` or reaches 60% of its
// size: a text of 33 stops at 20, since 19 would be below 19.8. Only then is the label scaled.
// Changing the number of lines needs a label with a wrapping width or line breaks of its own.
void fitLines(engine::Label* label, int maxLines) {
    if (label == nullptr || maxLines <= 0) return;
    const float lineHeight = label->getLineHeight();
    const float original = label->getFontSize();
    float size = original;
    while (label->getStringNumLines() > maxLines && size - 1.f >= original * kMinFontShare) {
        size -= 1.f;
        label->setFontSize(size);
        // Set again after each new size, so that the lines keep the distance the caller chose,
        // which ruled lines depend on.
        label->setLineHeight(lineHeight);
    }
    if (size < original)
        engine::logInfo("popup: \"%s\" set at %.1f instead of %.1f to fit %d line(s)",
                        label->getString().c_str(), size, original, maxLines);
    const int lines = label->getStringNumLines();
    if (lines > maxLines) {
        // The whole block is pressed into the height of the permitted lines: three lines where two
        // fit give a scale of 0.67, which narrows the text as well.
        label->setScale(float(maxLines) / float(lines));
        engine::logInfo("popup: \"%s\" scaled to %d of its %d lines", label->getString().c_str(), maxLines,
                        lines);
    }
}

// A limit of 0 means no limit in that direction. The smaller ratio wins, so the proportions stay:
// a label of 400 by 60 in a box of 300 by 30 gets 0.5, not 0.75. It never enlarges, but it does
// replace an earlier scale, with 1 if the text fits.
void shrinkToFit(engine::Label* label, float width, float height) {
    if (label == nullptr) return;
    const engine::Size box = label->getContentSize();
    float scale = 1.f;
    if (width > 0.f && box.width > width) scale = std::min(scale, width / box.width);
    if (height > 0.f && box.height > height) scale = std::min(scale, height / box.height);
    label->setScale(scale);
    if (scale < 1.f)
        engine::logInfo("popup: \"%s\" scaled by %.2f to fit", label->getString().c_str(), scale);
}

// `h` is the height that the upper stars hang from and `a` the top of the banner strip that the
// lower ones stand on. The two star pictures alternate.
void addStars(engine::Node* popup, float h, float a) {
    for (size_t i = 0; i < std::size(kStars); ++i) {
        const StarPlace& place = kStars[i];
        auto* star = engine::Sprite::create(i % 2 == 0 ? "effect/new/star01.png" : "effect/new/star02.png");
        if (star == nullptr) continue;
        star->setPosition(place.x, place.fromTop ? h - place.dy : a + place.dy);
        // Fade and wait are drawn separately per star so that they do not blink in step; one round
        // lasts from 0.6 to 2.2 seconds.
        const float fade = kFades[engine::Random::next() % std::size(kFades)];
        const float wait = kWaits[engine::Random::next() % std::size(kWaits)];
        star->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeOut::create(fade), engine::DelayTime::create(wait), engine::FadeIn::create(fade))));
        star->setName("star");
        popup->addChild(star);
    }
}

// The second rectangle marks the stretching middle of the picture, so the corners keep their shape
// at other sizes. Without the picture, an empty sprite of the same size still holds the content in
// place.
engine::Scale9Sprite* panel(float width, float height) {
    engine::Scale9Sprite* made = engine::Scale9Sprite::create(
        "ui/popup/bg.png", engine::Rect(0.f, 0.f, 600.f, 300.f), engine::Rect(100.f, 100.f, 100.f, 100.f));
    if (made == nullptr) made = engine::Scale9Sprite::create();
    made->setContentSize(engine::Size(width, height));
    made->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return made;
}

// The panel must already have its final size, as the button is fitted into the top right corner
// once and does not follow later changes. The z-order of 10 keeps it above children added with a
// lower one.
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

// Needs a popup whose base init has run, because the panel is centred in the dimmer and becomes
// its child; its position is therefore in the dimmer's coordinates.
engine::Scale9Sprite* addPanel(MVPopupBase* popup, float width, float height, int localZ) {
    engine::Scale9Sprite* box = panel(width, height);
    box->setName("panel");
    const engine::Size dimmed = popup->dimmer->getContentSize();
    box->setPosition(dimmed.width / 2.f, dimmed.height / 2.f);
    popup->dimmer->addChild(box, localZ);
    return box;
}

engine::Scale9Sprite* addCard(MVPopupBase* popup, float height, int localZ) {
    engine::Scale9Sprite* card = addPanel(popup, kPanelWidth, height, localZ);
    // The button keeps a plain pointer to the popup, so the card must not outlive it.
    addCloseButton(card, [popup](engine::Ref*) { popup->closePopup(); });
    return card;
}

// The number is a child of the plate and is centred on it, so without the plate picture no number
// is shown. Only its width is limited, with 8 left free at both ends.
void addNumberPlate(engine::Node* card, const std::string& number) {
    engine::Sprite* plate = engine::Sprite::create("ui/popup/party_no-bg.png");
    if (plate == nullptr) return;
    const engine::Size box = card->getContentSize();
    plate->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    plate->setPosition(box.width / 2.f, box.height - 48.f);
    plate->setName("plate");
    card->addChild(plate);
    const engine::Size face = plate->getContentSize();
    engine::Label* numberLabel = label(number, 20.f);
    numberLabel->setPosition(face.width / 2.f, face.height / 2.f);
    numberLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    shrinkToFit(numberLabel, face.width - 16.f, 0.f);
    plate->addChild(numberLabel);
}

void addCardName(engine::Node* card, const std::string& name) {
    const engine::Size box = card->getContentSize();
    engine::Label* made = label(name, 50.f);
    made->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    made->setPosition(box.width / 2.f, box.height - 110.f);
    // Leaves 40 free at both sides; a long name is scaled down and does not wrap.
    shrinkToFit(made, box.width - 80.f, 0.f);
    made->setName("name");
    card->addChild(made);
}

// `titleSize` passes through the language's font choice like a label's size, and the smallest
// permitted title size is reckoned from the result.
engine::Button* button(const std::string& image, const std::string& title, float titleSize,
                       std::function<void(engine::Ref*)> onPress, const std::string& pressedImage) {
    engine::Button* made = engine::Button::create(image, pressedImage);
    const MVUtil::LabelFont font = MVUtil::fontForLang(titleSize);
    made->setTitleFontName(font.file);
    made->setTitleFontSize(font.size);
    made->setTitleColor(engine::Color3B::WHITE);
    made->setTitleText(title);
    // A button without an image has no face to measure, so its title keeps its size. Otherwise the
    // margin of 24 is taken from the face's width, 12 at either end of a centred title.
    if (!image.empty())
        MVUIHelpers::fitTitle(made, made->getContentSize().width - kTitleMargin, 0.f,
                              font.size * kMinFontShare);
    made->addClickEventListener(std::move(onPress));
    return made;
}

void addShareRow(engine::Node* panel, std::function<void(engine::Ref*)> onPress) {
    const float w = panel->getContentSize().width;
    engine::Label* caption = label(text(kTextShareCaption), 33.f);
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    caption->setPosition(w / 2.f, 108.f);
    shrinkToFit(caption, w - 60.f, 0.f);
    caption->setName("shareCaption");
    panel->addChild(caption);
    for (int i = 0; i < 3; ++i) {
        engine::Button* service = engine::Button::create(kShareButtons[i]);
        service->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        // The places are fixed at 100 left of the middle, the middle and 100 right of it, so a
        // hidden service leaves a gap and the others do not move up.
        service->setPosition(w / 2.f - 100.f + 100.f * float(i), 40.f);
        service->setTag(i);
        service->setName("share");
        service->setVisible(MVUtil::canShare(i));
        // Copied and not moved, because all three buttons need the handler; they tell themselves
        // apart by tag.
        service->addClickEventListener(onPress);
        panel->addChild(service);
    }
}

// Returns before anything is shared: it asks for the picture, and the listeners below carry on
// when the events arrive. Removal goes by event name and takes away all listeners of that event,
// whoever added them.
void share(ShareKind kind, int id, int service, int textRow, const std::string& label) {
    auto& events = engine::EventDispatcher::getInstance();
    // One share at a time: an earlier press still waiting for its picture is replaced.
    events.removeCustomEventListeners(MVEvent::kSaveShareImage);
    const std::string words = MVLang::lang(textRow);
    // The values are captured by copy because the listener runs after share() may have returned
    // and its arguments are gone.
    events.addCustomEventListener(
        MVEvent::kSaveShareImage, [service, words, label](engine::EventCustom* saved) {
            auto* path = static_cast<std::string*>(saved->getUserData());
            auto& dispatcher = engine::EventDispatcher::getInstance();
            dispatcher.removeCustomEventListeners(MVEvent::kSaveShareImage);
            // A share that was begun but never reported as finished leaves its listener behind;
            // removed here, it cannot count this share a second time.
            dispatcher.removeCustomEventListeners(MVEvent::kShare);
            if (path == nullptr) {
                engine::logWarn("popup share: the share picture came without a path");
                return;
            }
            // Added before the service is called, so that a result reported during that call is
            // heard too. Tracking and the message wait for that event and do not run on the button
            // press.
            dispatcher.addCustomEventListener(MVEvent::kShare, [service, label](engine::EventCustom*) {
                // Heard once: a later share from another screen is not counted as this card's.
                engine::EventDispatcher::getInstance().removeCustomEventListeners(MVEvent::kShare);
                MVNativeManager::sendEventTracking("share", MVUtil::getShareType(service), label, -1);
                engine::MessageBox::show(MVLang::lang(kTextShareComplete), MVLang::lang(kTextVerify));
            });
            MVUtil::share(service, words, *path);
        });
    // Asked for last, when the listener is in place, so that a picture that is ready at once is
    // not missed.
    MVUtil::getShareImage(int(kind), id, nullptr);
}

}  // namespace MVPopupParts
