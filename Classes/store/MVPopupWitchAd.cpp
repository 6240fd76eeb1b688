/*
 * Offers a golden seed for a video and pays it through MVPopupReward::getGold(). init() stacks the
 * panel's contents from the bottom up and then fits the panel to them. watchVideo() keeps the
 * popup alive across the video, asks for a confirmation dialog, and pays and closes from that
 * dialog's callback. The game pause taken in init() lasts until closeWitchPopup().
 */
#include "Classes/store/MVPopupWitchAd.h"

#include <cmath>
#include <memory>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/store/MVPopupReward.h"
#include "Classes/ui/MVPopupDialog.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr float kPanelW = 600.f;
constexpr float kMidX = 300.f;
constexpr float kTextWidth = 490.f;
constexpr int kTextVideoDone = 148;
constexpr int kTextGetSeeds = 381;
constexpr int kTextWatchForSeed = 382;
constexpr int kTextLimited = 383;

}  // namespace

MVPopupWitchAd* MVPopupWitchAd::create() {
    return make<MVPopupWitchAd>();
}

bool MVPopupWitchAd::init() {
    if (!MVPopupBase::init()) return false;
    setName("MVPopupWitchAd");
    holdGamePause();

    // The height of 500 is provisional; the real one is set once all contents are placed.
    engine::Scale9Sprite* box = MVUIHelpers::addPanel(this, kPanelW, 500.f);

    engine::Button* watch = MVUIHelpers::makeButton("ui/btn/red_long.png", MVUIHelpers::text(kTextGetSeeds),
                                                    30.f, [this](engine::Ref*) { watchVideo(); });
    watch->setName("videoButton");
    watch->setPosition(kMidX, 42.f + watch->getContentSize().height / 2.f);
    box->addChild(watch, 1);
    // `top` is the upper edge of what has been placed so far. A button 100 high has its centre at
    // y 92 and leaves `top` at 142.
    float top = 42.f + watch->getContentSize().height;

    engine::Sprite* cat = engine::Sprite::create("chara/witch_detail.png");
    // If the picture is missing, `top` does not move, so the texts close the gap.
    if (cat != nullptr) {
        cat->setName("picture");
        cat->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
        cat->setPosition(kMidX, top + 20.f);
        box->addChild(cat, 1);
        top += 20.f + cat->getContentSize().height;
    }

    engine::Label* offer =
        MVUIHelpers::makeLabel(MVUIHelpers::text(kTextWatchForSeed), 30.f, MVUIHelpers::kBrown, kTextWidth,
                               engine::TextHAlignment::CENTER);
    offer->setName("offer");
    offer->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    offer->setPosition(kMidX, top + 30.f);
    box->addChild(offer, 1);
    top += 30.f + offer->getContentSize().height;

    // One phrase between its marks: shrunk onto one line rather than wrapped, which would leave
    // the closing mark alone on a line of its own.
    engine::Label* limited = MVUIHelpers::makeLabel(MVUIHelpers::text(kTextLimited), 40.f,
                                                    MVUIHelpers::kBrown, 0.f, engine::TextHAlignment::CENTER);
    MVUIHelpers::shrinkToBox(limited, kTextWidth, 0.f);
    limited->setName("limited");
    limited->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    limited->setPosition(kMidX, top + 20.f);
    box->addChild(limited, 1);
    // The content size ignores scaling, so the scale is applied here: a label 50 high shrunk to
    // 0.7 takes up 35.
    top += 20.f + limited->getContentSize().height * limited->getScaleY();

    // Whole points: a fractional height leaves a seam between the panel's slices.
    box->setContentSize(engine::Size(kPanelW, std::ceil(top + 40.f)));
    MVUIHelpers::addCloseButton(box, [this](engine::Ref*) { closeWitchPopup(); });
    return true;
}

void MVPopupWitchAd::getGold() {
    MVPopupReward::getGold();
}

// Needs no guard of its own, since both calls ignore repeats.
void MVPopupWitchAd::closeWitchPopup() {
    releaseGamePause();
    closePopup();
}

void MVPopupWitchAd::watchVideo() {
    if (isClosing()) return;
    retain();  // released once the video has been paid or dropped with its completion
    // The deleter gives back the reference taken above. All copies of `hold`, including the one in
    // the dialog's callback, share it, so the popup lives until the last copy is dropped.
    auto hold = std::shared_ptr<MVPopupWitchAd>(this, [](MVPopupWitchAd* popup) { popup->release(); });
    MVAdFunc::showVideoAds([hold](bool watched) {
        // An unfinished video pays nothing and leaves the offer open for another try. A popup that
        // is already closing is left alone; past this check `dimmer` is still set, as only
        // finishClosing() clears it.
        if (!watched || hold->isClosing()) return;
        hold->dimmer->setVisible(false);
        // The request lives on this stack frame and is passed by pointer, so a listener must take
        // what it needs before the dispatch returns.
        MVPopupData request;
        request.type = MVPopupType::kDialog;
        request.value = MVPopupDialog::kOk;
        request.text = MVUIHelpers::text(kTextVideoDone);
        request.buttonCallback = [hold](engine::Ref*) {
            MVNativeManager::sendEventTracking("ad_witch_watch", "done", "", -1);
            getGold();
            hold->closeWitchPopup();
        };
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowPopup, &request);
    });
}
