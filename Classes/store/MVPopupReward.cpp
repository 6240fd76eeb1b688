/*
 * Offers a golden seed for sharing a picture or watching a video, and stores when each was used or
 * may be used again. init reads both stored times and fixes the look of the two buttons while the
 * popup is open. A tap checks its offer anew and then waits for an event or a callback, which
 * opens a dialog; that dialog's button pays through getGold and ends in closeRewardPopup. As these
 * answers come later, the destructor drops the share listener, and the popup is retained while a
 * video or dialog still refers to it.
 */
#include "Classes/store/MVPopupReward.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVPopupDialog.h"
#include "Classes/ui/MVShowGold.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Log.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/MessageBox.h"

namespace {

constexpr float kPanelW = 590.f;
constexpr float kMidX = 295.f;
constexpr int kTextVideoDone = 148;
constexpr int kTextShareDone = 149;
constexpr int kTextError = 353;
constexpr int kTextWatchVideo = 372;
constexpr int kTextVideoAgainAt = 374;
constexpr int kTextNoVideo = 375;
constexpr int kTextTitle = 540;
constexpr int kTextShare = 541;
constexpr int kTextShareTomorrow = 542;
constexpr int kTextTweet = 544;
constexpr int kTwitter = 0;

// The two keys hold different things: the share key has the time of the last share as text, the
// video key the time after which the next video is allowed, as a number.
const char* kShareKey = MVSaveKey::kRewardShare;
const char* kVideoKey = MVSaveKey::kRewardMoviead;

// A long button with an icon at its left and a wrapped caption in the room right of it.
engine::Button* rewardButton(bool available, const std::string& icon, const std::string& grayIcon,
                             const std::string& caption) {
    engine::Button* button =
        engine::Button::create(available ? "ui/btn/brown_long.png" : "ui/btn/gray_long.png");
    button->setEnabled(available);
    const engine::Size size = button->getContentSize();
    engine::Sprite* picture = engine::Sprite::create(available ? icon : grayIcon);
    float iconW = 0.f;
    if (picture != nullptr) {
        picture->setName("icon");
        picture->setPosition(60.f, size.height / 2.f + 5.f);
        iconW = picture->getContentSize().width;
        button->addChild(picture, 1);
    }
    // The caption is centred in the room right of the icon, in at most two lines.
    const float left = picture != nullptr ? 60.f + iconW / 2.f + 10.f : 20.f;
    // An icon 60 wide gives a left edge of 60 + 30 + 10 = 100. On a button 400 wide the room is
    // then 400 - 100 - 16 = 284 and the caption's middle lies at 242; on wider buttons the room
    // stops at 330.
    const float room = std::min(330.f, size.width - left - 16.f);
    engine::Label* label =
        MVUIHelpers::makeLabel(caption, 25.f, engine::Color4B::WHITE, room, engine::TextHAlignment::CENTER);
    label->setName("caption");
    label->setPosition(left + room / 2.f, size.height / 2.f);
    MVUIHelpers::fitLines(label, 2);
    MVUIHelpers::shrinkToBox(label, room, size.height - 8.f);
    button->addChild(label, 2);
    return button;
}

// The request is a local passed by address, so whoever shows the dialog must take over the text
// and the callback before the dispatch returns.
void openDialog(int textRow, std::function<void(engine::Ref*)> onButton) {
    MVPopupData request;
    request.type = MVPopupType::kDialog;
    request.value = MVPopupDialog::kOk;
    request.text = MVUIHelpers::text(textRow);
    request.buttonCallback = std::move(onButton);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowPopup, &request);
}

}  // namespace

MVPopupReward* MVPopupReward::create() {
    return make<MVPopupReward>();
}

MVPopupReward::~MVPopupReward() {
    // The listener holds a bare `this` and must not outlive the popup. An id of 0 means none is
    // registered.
    if (shareListener_ != 0) engine::EventDispatcher::getInstance().removeEventListener(shareListener_);
}

bool MVPopupReward::isShareAvailable() {
    // With nothing stored yet, "0" is parsed and compared like any other time.
    const std::string last = engine::Store::getInstance().getString(kShareKey, "0");
    return MVUtil::compareDayWithNow(MVSaveFormat::parseTimeStamp(last));
}

bool MVPopupReward::isVideoAvailable() {
    // With nothing stored the limit is 0, so the first video is on offer at once. At exactly the
    // stored time it is still refused.
    return static_cast<double>(engine::Clock::now()) > engine::Store::getInstance().getDouble(kVideoKey, 0.0);
}

std::string MVPopupReward::waitText(double readyAt) {
    const engine::LocalDate local = engine::Clock::localDate(static_cast<int64_t>(readyAt));
    char hour[8], minute[8];
    // Both parts are padded to two digits in local time: five past nine fills ◯ with "09" and △
    // with "05".
    std::snprintf(hour, sizeof hour, "%02d", local.hour);
    std::snprintf(minute, sizeof minute, "%02d", local.minute);
    return MVUtil::replace(MVUtil::replace(MVUIHelpers::text(kTextVideoAgainAt), "◯", hour), "△", minute);
}

bool MVPopupReward::init() {
    if (!MVPopupBase::init()) return false;
    setName("MVPopupReward");
    // Paired with releaseGamePause in closeRewardPopup, which the close button and both rewards go
    // through.
    holdGamePause();

    engine::Scale9Sprite* box = MVUIHelpers::addPanel(this, kPanelW, 720.f);

    const bool canShare = isShareAvailable();
    engine::Button* shareButton = rewardButton(canShare, "common/share_tw.png", "common/share_tw_gray.png",
                                               MVUIHelpers::text(canShare ? kTextShare : kTextShareTomorrow));
    shareButton->setName("shareButton");
    shareButton->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    shareButton->setPosition(kMidX, 65.f);
    // A hidden share button still counts in the layout: the video button's position is worked out
    // from its height either way.
    shareButton->setVisible(MVUtil::canShare(kTwitter));
    shareButton->addClickEventListener([this](engine::Ref*) { share(); });
    box->addChild(shareButton, 1);

    const bool canWatch = isVideoAvailable();
    const std::string videoCaption = canWatch
                                         ? MVUIHelpers::text(kTextWatchVideo)
                                         : waitText(engine::Store::getInstance().getDouble(kVideoKey, 0.0));
    engine::Button* videoButton =
        rewardButton(canWatch, "ui/popup/sumaho.png", "ui/popup/sumaho_gray.png", videoCaption);
    videoButton->setName("videoButton");
    videoButton->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    const float videoY = 65.f + shareButton->getContentSize().height + 25.f;
    videoButton->setPosition(kMidX, videoY);
    videoButton->addClickEventListener([this](engine::Ref*) { watchVideo(); });
    box->addChild(videoButton, 1);

    engine::Label* title = MVUIHelpers::makeLabel(MVUIHelpers::text(kTextTitle), 50.f, MVUIHelpers::kBrown,
                                                  450.f, engine::TextHAlignment::CENTER);
    title->setName("title");
    title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    const float titleY = videoY + videoButton->getContentSize().height + 30.f;
    title->setPosition(kMidX, titleY);
    box->addChild(title, 1);

    // Whole points: a fractional height leaves a seam between the panel's slices.
    box->setContentSize(engine::Size(kPanelW, std::ceil(titleY + title->getContentSize().height + 75.f)));
    MVUIHelpers::addCloseButton(box, [this](engine::Ref*) { closeRewardPopup(); });
    return true;
}

void MVPopupReward::getGold() {
    ShowGold seed;
    seed.amount = 1;
    // Makes the amount count in golden seeds instead of acorns.
    seed.isGold = true;
    seed.direct = true;
    seed.position = engine::Vec2(320.f, Glimmora::game_height / 2.f);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowGold, &seed);
}

void MVPopupReward::closeRewardPopup() {
    MVGameManager* gm = MVGameManager::getInstance();
    // The game's pause and the ad pause are both lifted before the popup starts to close.
    releaseGamePause();
    gm->adPause = false;
    closePopup();
}

void MVPopupReward::share() {
    if (isClosing() || !isShareAvailable()) return;
    auto& events = engine::EventDispatcher::getInstance();
    // Clears all listeners of this event, so tapping share again before the bonus arrives leaves
    // one listener and one payment. The new id is kept for the destructor.
    events.removeCustomEventListeners(MVEvent::kShareBonusGet);
    shareListener_ = events.addCustomEventListener(MVEvent::kShareBonusGet,
                                                   [this](engine::EventCustom*) { onShareBonus(); });

    MVGameManager* gm = MVGameManager::getInstance();
    const int fields = static_cast<int>(gm->getMapList().size());
    const int field = gm->mapNum();
    // Field numbers past the end of the list wrap around: field 9 of 7 gives index 2. An empty
    // list skips the modulo, which would divide by zero.
    const int index = fields == 0 ? field : field % fields;

    events.removeCustomEventListeners(MVEvent::kSaveShareImage);
    // Captures nothing of the popup, so it can still run after the popup has gone. It removes
    // itself first, so one picture leads to one share.
    events.addCustomEventListener(MVEvent::kSaveShareImage, [](engine::EventCustom* event) {
        engine::EventDispatcher::getInstance().removeCustomEventListeners(MVEvent::kSaveShareImage);
        const auto* path = static_cast<const std::string*>(event->getUserData());
        if (path == nullptr) {
            engine::logWarn("MVPopupReward: the share picture came without a path; nothing shared");
            return;
        }
        MVUtil::shareTwitter(MVUIHelpers::text(kTextTweet), *path);
    });
    // Asked for last: with both listeners in place, a picture delivered during this very call is
    // not missed.
    MVUtil::getShareImage(0, index);
}

void MVPopupReward::onShareBonus() {
    engine::EventDispatcher::getInstance().removeCustomEventListeners(MVEvent::kShareBonusGet);
    // The listener is already gone; clearing the id keeps the destructor from removing it again.
    shareListener_ = 0;
    // The dialog's answer comes after this popup may have been asked to close; keep it alive.
    retain();
    openDialog(kTextShareDone, [this](engine::Ref*) {
        getGold();
        MVNativeManager::sendEventTracking("reward_share_twitter", "done", "", -1);
        auto& store = engine::Store::getInstance();
        store.setString(kShareKey, MVSaveFormat::formatTimeStamp(engine::Clock::now()));
        store.flush();
        closeRewardPopup();
        // Balances the retain above and comes last, since it may destroy the popup.
        release();
    });
}

void MVPopupReward::watchVideo() {
    if (isClosing() || !isVideoAvailable()) return;
    // Without a video to show the popup stays open, and neither the stored time nor the seeds
    // change.
    if (!MVUtil::canShowVideoAds()) {
        engine::MessageBox::show(MVUIHelpers::text(kTextNoVideo), MVUIHelpers::text(kTextError));
        return;
    }
    retain();  // released once the video has been paid or dropped with its completion
    // Ties the release to the last copy of `hold`. Whether the callback runs, returns early or is
    // dropped unused, the popup is released once, with no release call needed on each path.
    auto hold = std::shared_ptr<MVPopupReward>(this, [](MVPopupReward* popup) { popup->release(); });
    MVAdFunc::showVideoAds([hold](bool watched) {
        MVPopupReward* popup = hold.get();
        // Nothing is stored or paid when the video was not watched or the popup is already
        // closing.
        if (!watched || popup->isClosing()) return;
        popup->dimmer->setVisible(false);
        // Stored before the seed is paid: leaving now still keeps the three hours.
        auto& store = engine::Store::getInstance();
        // Stores the end of the wait, not the time of watching, because isVideoAvailable and
        // waitText read it as the moment the offer returns.
        store.setDouble(kVideoKey, static_cast<double>(engine::Clock::now()) + kVideoWait);
        store.flush();
        // The dialog's own copy of `hold` keeps the popup alive after the video callback has
        // ended, until the button is answered or the callback is dropped.
        openDialog(kTextVideoDone, [hold](engine::Ref*) {
            getGold();
            hold->closeRewardPopup();
        });
    });
}
