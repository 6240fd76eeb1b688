/*
 * Builds a card that thanks the player and asks for a review, with buttons to open the store page,
 * report a bug or stop being asked. init places the texts and buttons at fixed heights, then fits
 * the picture into what is left between the plea and the review button. The review and the
 * don't-show button both go through saveReview; reporting a bug leaves the saved mark alone.
 */
#include "Classes/ui/MVPopupReview.h"

#include <algorithm>

#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/NativeManager.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/store/Store.h"

#ifndef GLIMMORA_STORE_PAGE_URL
// Used only when the build does not define its own address.
#define GLIMMORA_STORE_PAGE_URL "https://glimmora.example/store"
#endif

namespace {

constexpr float kHeight = 770.f;
constexpr float kTitleBand = 84.f;  // T − 16 … T − 100, around the title's place T − 58
constexpr float kPleaBand = 140.f;  // T − 104 … T − 244, around the plea's place T − 174
constexpr int kTextThanks = 267;
constexpr int kTextPleaseFirst = 268;
constexpr int kTextPleaseSecond = 269;
constexpr int kTextReview = 270;
constexpr int kTextReportBug = 271;
constexpr int kTextDontShow = 272;

}  // namespace

MVPopupReview* MVPopupReview::create(bool flag) {
    return make<MVPopupReview>(flag);
}

void MVPopupReview::saveReview() {
    auto& store = engine::Store::getInstance();
    // The mark is the value of kVersion, not a plain yes, and it is flushed at once because the
    // review button leaves for the browser right after.
    store.setString(MVSaveKey::kReviewNoShow, kVersion);
    store.flush();
}

bool MVPopupReview::init(bool) {
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;
    const float w = kPanelWidth;
    const float T = kHeight;
    engine::Scale9Sprite* box = addCard(this, T, 0);

    // Each text keeps to its band of the panel: the title above T − 100, the plea above T − 244.
    auto addBandText = [&](const std::string& words, float size, float y, int lines, float band,
                           const char* name) {
        // Wrapping at 500 and the line limit come first, then the height is cut to the band. The
        // title's band spans y 670 to 754 and the plea's 526 to 666, so the two cannot overlap.
        engine::Label* made = makeLabel(words, size, kBrown, 500.f, engine::TextHAlignment::CENTER);
        made->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        made->setPosition(w / 2.f, y);
        fitLines(made, lines);
        shrinkToBox(made, 0.f, band);
        made->setName(name);
        box->addChild(made);
        return made;
    };
    addBandText(text(kTextThanks), 40.f, T - 58.f, 2, kTitleBand, "title");
    engine::Label* plea = addBandText(text(kTextPleaseFirst) + "\n" + text(kTextPleaseSecond), 32.f,
                                      T - 174.f, 3, kPleaBand, "plea");

    engine::Button* review = makeButton(
        "ui/btn/red_long.png", text(kTextReview), 40.f,
        [](engine::Ref*) {
            saveReview();
            NativeManager::openBrowser(GLIMMORA_STORE_PAGE_URL);
        },
        "ui/btn/red_long_on.png");
    review->setPosition(w / 2.f, T - 452.f);
    review->setName("review");
    box->addChild(review);

    // The picture fills the room between the plea and the review button.
    if (auto* picture = engine::Sprite::create("other/img03.png")) {
        // The bounding box counts any scale shrinkToBox put on the plea; the content size would
        // not. With a plea 100 high, top is 596 − 50 − 10 = 536; with a button 80 high, bottom is
        // 318 + 40 + 10 = 368, which leaves 168.
        const float top = plea->getPositionY() - plea->getBoundingBox().size.height / 2.f - 10.f;
        const float bottom = review->getPositionY() + review->getContentSize().height / 2.f + 10.f;
        const float room = std::max(0.f, top - bottom);
        const float pictureHeight = picture->getContentSize().height;
        // Only shrinks: in a room of 168 a picture 210 high is scaled to 0.8, a lower one keeps
        // its size. The height test also keeps the division from a zero.
        if (pictureHeight > room && pictureHeight > 0.f) picture->setScale(room / pictureHeight);
        picture->setPosition(w / 2.f, (top + bottom) / 2.f);
        picture->setName("picture");
        box->addChild(picture);
    }

    engine::Button* report = makeButton(
        "ui/btn/brown_long.png", text(kTextReportBug), 40.f, [](engine::Ref*) { MVUtil::openContact(); },
        "ui/btn/brown_long_on.png");
    report->setPosition(w / 2.f, T - 560.f);
    report->setName("report");
    box->addChild(report);

    // Has no image, only its title, which is therefore recoloured to the panel's brown. Unlike the
    // review button, it also closes the popup.
    engine::Button* never = makeButton("", text(kTextDontShow), 30.f, [this](engine::Ref*) {
        saveReview();
        closePopup();
    });
    never->setTitleColor(kBrown);
    never->setPosition(w / 2.f, 60.f);
    never->setName("never");
    box->addChild(never);
    return true;
}
