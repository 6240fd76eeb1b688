/*
 * Builds the popup for one seed-shop item and carries out its purchase. init copies the item from
 * the game manager, turns away what is not sold here, then stacks the panel from the bottom up:
 * buy button, seeds held, picture, description, title. The panel's height is set last, once the
 * texts have been measured. buy takes the seeds first and then applies the effect for the item's
 * type. isMax links the two: it fixes the button's look at opening and is asked again at the tap.
 */
#include "Classes/store/MVPopupGold.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ui/MVShowGold.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"

namespace {

constexpr float kPanelW = 590.f;
constexpr float kMidX = 295.f;
constexpr float kTextWidth = 450.f;
constexpr int kTextBelongings = 532;
constexpr int kTextUse = 533;
constexpr int kTextConvert = 500;
// Rows 501 and 508 start runs indexed by the item's target: a target of 2 reads row 503 for a wait
// reset and row 510 for a wait cut. Row 507 is the coin bonus, so the reset run has room for
// targets 0 to 5.
constexpr int kTextResetFirst = 501;
constexpr int kTextCoinGain = 507;
constexpr int kTextWaitCutFirst = 508;
constexpr int kConversionPayouts = 50;  // a conversion pays the acorns of this many vegetables

const engine::Color4B kHoldingShort(247, 104, 74, 255);

// With a price of 30 the ◯ of the conversion text becomes "30". A type outside these four gives an
// empty text.
std::string description(const MVGoldShopData& item) {
    using MVUIHelpers::text;
    switch (item.type) {
        case MVGoldShopData::kConvertToCoin:
            return MVUtil::replace(text(kTextConvert), "◯", std::to_string(item.price));
        case MVGoldShopData::kResetWait:
            return text(kTextResetFirst + item.target);
        case MVGoldShopData::kCoinGain:
            return text(kTextCoinGain);
        case MVGoldShopData::kWaitCut:
            return text(kTextWaitCutFirst + item.target);
        default:
            return "";
    }
}

}  // namespace

MVPopupGold* MVPopupGold::create(int index) {
    return make<MVPopupGold>(index);
}

// Conversions and wait resets have no last step, so they answer false without asking the game
// manager. Reads `item`, which init must have filled first.
bool MVPopupGold::isMax() const {
    if (item.type != MVGoldShopData::kCoinGain && item.type != MVGoldShopData::kWaitCut) return false;
    return MVGameManager::getInstance()->isGoldShopMax(item.type, item.target);
}

bool MVPopupGold::init(int itemIndex) {
    if (!MVPopupBase::init()) return false;
    MVGameManager* gm = MVGameManager::getInstance();
    const int count = static_cast<int>(gm->getGoldShopList().size());
    if (itemIndex < 0 || itemIndex >= count) {
        engine::logWarn("MVPopupGold: no seed-shop item %d", itemIndex);
        return false;
    }
    setName("MVPopupGold");
    index = itemIndex;
    item = gm->getGoldShopData(itemIndex);
    // Types are compared as ordered numbers, so one added after kWaitCut stays refused until this
    // test, description and buy handle it.
    if (item.type > MVGoldShopData::kWaitCut) {
        engine::logWarn("MVPopupGold: item %d (type %d) is not bought with seeds here", itemIndex, item.type);
        return false;
    }
    const bool atMax = isMax();

    // 720 is a provisional height. The contents are placed from the bottom edge, so they stay put
    // when the real height is set; the close button has to wait for it.
    engine::Scale9Sprite* box = MVUIHelpers::addPanel(this, kPanelW, 720.f);
    engine::Button* close = engine::Button::create("ui/popup/close.png");
    close->setName("close");
    close->setAnchorPoint(engine::Vec2::ANCHOR_TOP_RIGHT);
    close->addClickEventListener([this](engine::Ref*) { closePopup(); });
    box->addChild(close, 10);

    engine::Button* buyButton =
        engine::Button::create(atMax ? "ui/btn/gray_long.png" : "ui/btn/red_long.png");
    buyButton->setName("buyButton");
    buyButton->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    buyButton->setPosition(kMidX, 80.f);
    buyButton->setEnabled(!atMax);
    buyButton->addClickEventListener([this](engine::Ref*) { buy(); });
    box->addChild(buyButton, 1);
    const engine::Size buttonSize = buyButton->getContentSize();

    char caption[128];
    std::snprintf(caption, sizeof caption, "%d %s", item.price, MVUIHelpers::text(kTextUse).c_str());
    engine::Label* captionLabel = MVUIHelpers::makeLabel(
        atMax ? "MAX" : caption, 30.f, engine::Color4B::WHITE, 0.f, engine::TextHAlignment::CENTER);
    captionLabel->setName("caption");
    captionLabel->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    engine::Sprite* buttonSeed = engine::Sprite::create("ui/status/seed.png");
    const float seedW = buttonSeed != nullptr ? buttonSeed->getContentSize().width : 0.f;
    // Keeps a seed's width free on both sides plus 20 points: a button 400 wide with a seed 40
    // wide leaves the caption 300.
    MVUIHelpers::shrinkToBox(captionLabel, buttonSize.width - 2.f * seedW - 20.f, buttonSize.height);
    // Centres seed and caption as a pair, measured after the shrink. On that same button a caption
    // 200 wide starts at 200 - 100 + 20 = 120, and the seed's middle lies at 90.
    const float captionX =
        buttonSize.width / 2.f - captionLabel->getBoundingBox().size.width / 2.f + seedW / 2.f;
    captionLabel->setPosition(captionX, buttonSize.height / 2.f);
    buyButton->addChild(captionLabel, 2);
    if (buttonSeed != nullptr) {
        buttonSeed->setPosition(captionX - 30.f, buttonSize.height / 2.f);
        buyButton->addChild(buttonSeed, 2);
    }

    char holding[128];
    std::snprintf(holding, sizeof holding, "%s %s", pz_utils::formatText(gm->gold).c_str(),
                  MVUIHelpers::text(kTextBelongings).c_str());
    engine::Label* holdings =
        MVUIHelpers::makeLabel(holding, 30.f, item.price <= gm->gold ? MVUIHelpers::kBrown : kHoldingShort,
                               0.f, engine::TextHAlignment::CENTER);
    holdings->setName("holdings");
    holdings->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    engine::Sprite* holdingSeed = engine::Sprite::create("ui/status/seed.png");
    // The text ends at 305 plus the seed's width however long it is: 200 wide with a seed of 40,
    // it starts at 145 and ends at 345.
    const float holdingsW = holdings->getContentSize().width;
    // Icon and text end at the middle of the panel plus a small margin: the row reads right-aligned.
    const float holdingsX = kMidX - holdingsW + seedW + 10.f;
    const float holdingsY = 80.f + buttonSize.height + 30.f;
    holdings->setPosition(holdingsX, holdingsY);
    box->addChild(holdings, 1);
    if (holdingSeed != nullptr) {
        holdingSeed->setPosition(holdingsX - seedW, holdingsY);
        box->addChild(holdingSeed, 1);
    }

    char picturePath[32];
    // The picture goes by the item's place in the shop list, not by its type: index 3 loads
    // seed/detail/03.png, so reordering the list moves the pictures too.
    std::snprintf(picturePath, sizeof picturePath, "seed/detail/%02d.png", itemIndex);
    engine::Sprite* picture = engine::Sprite::create(picturePath);
    // An empty sprite replaces a picture that fails to load, because the layout below reads the
    // node's height.
    if (picture == nullptr) picture = engine::Sprite::create();
    picture->setName("picture");
    picture->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    const float pictureY = holdingsY + holdings->getContentSize().height / 2.f + 10.f;
    picture->setPosition(kMidX, pictureY);
    box->addChild(picture, 1);

    engine::Label* about = MVUIHelpers::makeLabel(description(item), 40.f, MVUIHelpers::kBrown, kTextWidth,
                                                  engine::TextHAlignment::CENTER);
    about->setName("description");
    about->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    const float aboutY = pictureY + picture->getContentSize().height + 10.f;
    about->setPosition(kMidX, aboutY);
    box->addChild(about, 1);

    engine::Label* title = MVUIHelpers::makeLabel(item.title, 60.f, MVUIHelpers::kBrown, kTextWidth,
                                                  engine::TextHAlignment::CENTER);
    title->setName("title");
    title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    const float titleY = aboutY + about->getContentSize().height + 10.f;
    title->setPosition(kMidX, titleY);
    box->addChild(title, 1);

    // The panel grows or shrinks to what it holds; the close button follows its corner.
    // Whole points: a fractional height leaves a seam between the panel's slices.
    const float height = std::ceil(titleY + title->getContentSize().height + 80.f);
    box->setContentSize(engine::Size(kPanelW, height));
    close->setPosition(kPanelW, height);
    return true;
}

void MVPopupGold::buy() {
    // Keeps a second tap during closing from paying again, and asks for the limit anew instead of
    // relying on the button's state from opening.
    if (isClosing() || isMax()) return;
    MVGameManager* gm = MVGameManager::getInstance();
    // A refused payment has shown its dialog; the item stays on offer.
    if (!gm->addGold(-static_cast<double>(item.price))) return;
    auto& store = engine::Store::getInstance();
    switch (item.type) {
        case MVGoldShopData::kConvertToCoin: {
            ShowGold payout;
            // An average of 200 at the current stage pays 200 * 50 = 10000.
            payout.amount =
                MVGameManager::getEnemyAverageEen(static_cast<int>(gm->stageNum())) * kConversionPayouts;
            payout.position = engine::Vec2(320.f, Glimmora::game_height / 2.f);
            // The event carries the address of a local that ends with this case, so a listener has
            // to read it during the dispatch and not keep the pointer.
            engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowGold, &payout);
            break;
        }
        case MVGoldShopData::kResetWait:
            gm->resetSkillWait(item.target);
            break;
        case MVGoldShopData::kCoinGain:
            // A missing count reads as 0, so the first purchase stores 1.
            store.setInt(MVSaveKey::kGetCoinScale, store.getInt(MVSaveKey::kGetCoinScale, 0) + 1);
            store.flush();
            break;
        case MVGoldShopData::kWaitCut: {
            if (item.target < 0 || size_t(item.target) >= gm->waitCutLevels.size()) break;
            gm->waitCutLevels[size_t(item.target)] += 1;
            // The whole list is saved as one text in target order: levels 1, 0 and 2 become
            // "1,0,2".
            std::string levels;
            for (size_t i = 0; i < gm->waitCutLevels.size(); ++i)
                levels += (i == 0 ? "" : ",") + std::to_string(gm->waitCutLevels[i]);
            store.setString(MVSaveKey::kWaitTimeScale, levels);
            store.flush();
            break;
        }
        default:
            break;
    }
    closePopup();
}
