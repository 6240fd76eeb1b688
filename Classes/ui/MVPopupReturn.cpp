#include "Classes/ui/MVPopupReturn.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ui/MVShowGold.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/Random.h"

namespace {

constexpr int kTextTitle = 273;
constexpr int kTextSubtitle = 274;
constexpr int kTextAmount = 275;
const engine::Color4B kTitleColor(255, 242, 118, 255);
constexpr float kIconGap = 3.f;

// Text 275 ("Got a %s") with the formatted amount in place of its "%s".
std::string amountLine(double amount) {
    std::string line = MVUIHelpers::text(kTextAmount);
    const std::string value = pz_utils::formatText(amount);
    const size_t at = line.find("%s");
    if (at == std::string::npos) return line + " " + value;
    return line.replace(at, 2, value);
}

}  // namespace

MVPopupReturn* MVPopupReturn::create(const std::string& text, bool alreadyKept) {
    return make<MVPopupReturn>(text, alreadyKept);
}

MVPopupReturn::~MVPopupReturn() {
    if (backgroundListener != 0)
        engine::EventDispatcher::getInstance().removeEventListener(backgroundListener);
    releaseGamePause();
    // Dropped before it was shown or answered (the layer does not show popups during some
    // tutorials): the payout must not be lost with it.
    if (!settled_ && amount > 0.0) {
        engine::logWarn("MVPopupReturn: closed without collecting %f acorns; kept for the next payout",
                        amount);
        keepForLater();
    }
}

void MVPopupReturn::keepForLater() {
    // Storing the amount again does not double it, because storeUncollected first takes out the
    // share init had put in.
    settled_ = true;
    storeUncollected(amount);
}

// The saved key holds every uncollected payout: this popup's share is replaced by `add`.
void MVPopupReturn::storeUncollected(double add) {
    auto& store = engine::Store::getInstance();
    double kept = store.getDouble(MVSaveKey::kUngetBackgroundCoin, 0.0);
    if (!std::isfinite(kept) || kept < 0.0) kept = 0.0;
    kept = std::max(0.0, kept - savedAmount_);
    savedAmount_ = add;
    store.setDouble(MVSaveKey::kUngetBackgroundCoin, kept + add);
    store.flush();
}

double MVPopupReturn::parseAmount(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good amount.
    errno = 0;
    const double value = std::strtod(begin, &end);
    // The whole text has to be a number: empty text leaves end at begin, and "12x" leaves it on
    // the "x". "nan" and "inf" do parse, so they need the separate finite check.
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value) || value < 0.0) {
        engine::logWarn("MVPopupReturn: \"%s\" is not an amount of acorns; paying 0", text.c_str());
        return 0.0;
    }
    return value;
}

bool MVPopupReturn::init(const std::string& amountText, bool alreadyKept) {
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;
    backgroundListener = engine::EventDispatcher::getInstance().addCustomEventListener(
        MVEvent::kEnterBackground, [this](engine::EventCustom* event) { onEnterBackground(event); });
    amount = parseAmount(amountText);
    // Until it is collected the payout stays in the save: a game killed while the popup shows
    // pays it at the next return.
    if (alreadyKept)
        savedAmount_ = amount;
    else if (amount > 0.0)
        storeUncollected(amount);
    // Modal: it takes every touch, so the harvest (and a boss's clock) waits behind it.
    holdGamePause();
    const std::string line = amountLine(amount);

    const float h = Glimmora::game_height;
    const float a = Glimmora::ad_height;
    addStars(this, h, a);

    char path[32];
    std::snprintf(path, sizeof path, "ui/return/%02d.png", 1 + static_cast<int>(engine::Random::next() % 2u));
    if (auto* picture = engine::Sprite::create(path)) {
        picture->setPosition(320.f, h * 0.5f);
        picture->setName("picture");
        addChild(picture);
    }

    engine::Label* title =
        makeLabel(text(kTextTitle), 70.f, kTitleColor, 0.f, engine::TextHAlignment::CENTER);
    // Stands on its place: centred there, its line box would cover the two lines below it.
    title->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    title->setPosition(320.f, h * 0.5f + 250.f);
    // Clear of the star twinkling beside it at the left (x 17…57), on both sides alike.
    shrinkToBox(title, 516.f, 0.f);
    title->setName("title");
    addChild(title);

    engine::Label* subtitle =
        makeLabel(text(kTextSubtitle), 30.f, engine::Color4B::WHITE, 0.f, engine::TextHAlignment::CENTER);
    subtitle->setPosition(320.f, h * 0.5f + 195.f);
    shrinkToBox(subtitle, 600.f, 0.f);
    subtitle->setName("subtitle");
    addChild(subtitle);

    if (auto* box = engine::Sprite::create("effect/new/message_bg.png")) {
        box->setPosition(320.f, h * 0.5f - 230.f);
        box->setName("messageBox");
        addChild(box);
        const engine::Size size = box->getContentSize();
        engine::Label* message = makeLabel(line, 25.f, kBrown, 0.f, engine::TextHAlignment::CENTER);
        message->setPosition(size.width / 2.f, size.height / 2.f);
        message->setName("amount");
        box->addChild(message);
        if (auto* icon = engine::Sprite::create("ui/status/een.png")) {
            const float iconWidth = icon->getContentSize().width;
            icon->setPosition(
                size.width / 2.f - message->getContentSize().width / 2.f - iconWidth / 2.f - kIconGap,
                size.height / 2.f);
            icon->setName("acorn");
            box->addChild(icon);
        }
    }

    auto collect = [this](engine::Ref*) { getCoin(); };
    engine::Button* close = engine::Button::create("ui/popup/close.png");
    close->setAnchorPoint(engine::Vec2(1.f, 1.f));
    close->setPosition(630.f, h - 10.f);
    close->addClickEventListener(collect);
    close->setName("close");
    addChild(close);

    engine::Button* collectButton = makeButton("ui/btn/red.png", line, 25.f, collect);
    collectButton->setPosition(320.f, a + 100.f);
    collectButton->setName("collect");
    addChild(collectButton);
    return true;
}

void MVPopupReturn::getCoin() {
    // Paid once: a second press, or the app leaving, while the popup fades out changes nothing.
    if (isClosing() || settled_) return;
    settled_ = true;
    storeUncollected(0.0);
    releaseGamePause();
    ShowGold coins;
    coins.amount = amount;
    coins.splitTen = true;
    coins.direct = true;
    coins.isGold = false;
    coins.position = engine::Vec2(320.f, Glimmora::game_height * 0.5f);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowGold, &coins);
    closePopup();
}

void MVPopupReturn::onEnterBackground(engine::EventCustom*) {
    if (isClosing() || settled_) return;
    keepForLater();
    releaseGamePause();
    closePopup();
}
