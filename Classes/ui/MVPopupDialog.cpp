/*
 * Builds a message box as high as its text needs, with Yes and No, a single OK, or just the close
 * button. Every button leads to answer(), which runs the requester's callback at most once and
 * then closes the popup.
 */
#include "Classes/ui/MVPopupDialog.h"

#include "Classes/shell/MVSounds.h"
#include "Classes/ui/MVUIHelpers.h"

namespace {

constexpr float kWidth = 588.f;
constexpr float kMessageWidth = 460.f;
constexpr float kMessageTop = 90.f;  // below the panel's top
constexpr float kMessageGap = 40.f;
constexpr float kBottomMargin = 65.f;
constexpr float kButtonY = 65.f;

}  // namespace

MVPopupDialog* MVPopupDialog::create(const std::string& text, int kind) {
    return make<MVPopupDialog>(text, kind);
}

bool MVPopupDialog::init(const std::string& text, int kind) {
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;

    engine::Label* message = makeLabel(text, 30.f, kBrown, kMessageWidth, engine::TextHAlignment::CENTER);
    message->setLineHeight(40.f);
    message->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    message->setName("message");

    // The buttons are made before the panel because its height depends on theirs. A kind other
    // than kYesNo and kOk leaves all three null.
    engine::Button* no = nullptr;
    engine::Button* yes = nullptr;
    engine::Button* ok = nullptr;
    if (kind == kYesNo) {
        no = makeButton("ui/btn/brown.png", "No", 30.f, [this](engine::Ref* b) { answer(b, false); });
        // The callback receives the pressed button and can tell the answers apart by tag: 0 for
        // No, 1 for Yes.
        no->setTag(0);
        no->setName("no");
        yes = makeButton("ui/btn/red.png", "Yes", 30.f, [this](engine::Ref* b) { answer(b, false); });
        yes->setTag(1);
        yes->setName("yes");
    } else if (kind == kOk) {
        ok = makeButton("ui/btn/red.png", "OK", 20.f, [this](engine::Ref* b) { answer(b, true); });
        ok->setName("ok");
    }
    engine::Button* first = yes != nullptr ? yes : ok;
    const float buttonHeight = first != nullptr ? first->getContentSize().height : 0.f;
    // A message 80 high with a button 80 high gives 80 + 90 + 40 + 80 + 65 = 355; the message then
    // spans y 265 down to 185.
    const float height =
        message->getContentSize().height + kMessageTop + kMessageGap + buttonHeight + kBottomMargin;

    engine::Scale9Sprite* box = addPanel(this, kWidth, height, 0);
    message->setPosition(kWidth / 2.f, height - kMessageTop);
    box->addChild(message);
    if (no != nullptr) {
        no->setPosition(154.f, kButtonY);
        box->addChild(no);
    }
    if (yes != nullptr) {
        yes->setPosition(434.f, kButtonY);
        box->addChild(yes);
    }
    if (ok != nullptr) {
        ok->setPosition(kWidth / 2.f, kButtonY);
        box->addChild(ok);
    }
    addCloseButton(box, [this](engine::Ref* b) { answer(b, false); });
    return true;
}

void MVPopupDialog::answer(engine::Ref* button, bool withSound) {
    // One answer per dialog: a second tap during the closing fade must not repeat the action.
    if (answered_) return;
    answered_ = true;
    if (withSound) MVSounds::playSE(MVSound::kClick);
    if (buttonCallback) {
        // Runs a copy, so the callback may replace or clear buttonCallback while it is running.
        auto callback = buttonCallback;
        callback(button);
    }
    closePopup();
}
