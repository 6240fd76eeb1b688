/*
 * Fills a sideways row of cards from the manager's friend records, spends coins on hiring and
 * levelling, and keeps the total attack label in step. Cell idx shows record idx + 1, because
 * record 0 is the pair, and a card's level-up button carries its record number as its tag. Setup
 * has two stages: init registers the refresh listeners, then initWithSize builds the plate and the
 * table. Refresh events and purchases both go through update, which recounts the cells, reloads
 * the row and rewrites the total. A tap on the button can also reach the card under it, so
 * buttonPressed passes word between the two touch handlers.
 */
#include "Classes/ui/MVUIMenuParty.h"

#include <algorithm>
#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ui/MVUIHelpers.h"
#include "Classes/ui/MVUIMenuCard.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

using engine::Vec2;
using MVUIHelpers::place;

namespace {

constexpr int kTextSec = 244;
constexpr int kTextAddToFriends = 276;
constexpr int kTextTotal = 389;

// Friends whose own silhouette would give them away borrow another one's.
struct Silhouette {
    int id;
    int picture;
};
// Friend ids not listed here keep their own picture: 14 borrows picture 4, while 5 stays 5.
constexpr Silhouette kSilhouettes[] = {
    {7, 4},  {14, 4}, {22, 4}, {27, 4}, {15, 2}, {21, 2},  {28, 2},
    {16, 3}, {23, 3}, {29, 3}, {19, 9}, {25, 9}, {24, 12},
};

// The pattern must take exactly one int. Text beyond 63 characters is cut off, not overrun.
std::string format(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The request is a local whose address travels with the event, so a listener may use the pointer
// only until the dispatch returns.
void requestFriendPopup(int id) {
    MVPopupData request;
    request.type = MVPopupType::kParty;
    request.value = id;
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowPopup, &request);
}

}  // namespace

// The node has no row or plate yet. The caller must still run initWithSize, which needs the
// panel's size.
MVUIMenuParty* MVUIMenuParty::create() {
    return MVUIHelpers::finishCreate(new MVUIMenuParty());
}

// The listeners capture this, so they have to be removed before the object goes. The table was
// made with this object as its data source and delegate, and is detached for the same reason.
MVUIMenuParty::~MVUIMenuParty() {
    for (engine::ListenerId id : listeners)
        engine::EventDispatcher::getInstance().removeEventListener(id);
    MVUIHelpers::detachTable(tableView);
}

// Both events lead to onRefresh. They can arrive before initWithSize has made the table, which is
// why update tests tableView.
bool MVUIMenuParty::init() {
    if (!Node::init()) return false;
    setName("MVUIMenuParty");
    auto& events = engine::EventDispatcher::getInstance();
    for (const char* name : {MVEvent::kRefreshParty, MVEvent::kForcePartyReload})
        listeners.push_back(
            events.addCustomEventListener(name, [this](engine::EventCustom*) { onRefresh(); }));
    return true;
}

int MVUIMenuParty::silhouetteNumber(int friendId) {
    for (const Silhouette& s : kSilhouettes) {
        if (s.id == friendId) return s.picture;
    }
    return friendId;
}

// The coins must exceed the cost: 100 coins do not buy a level that costs 100. During the three
// tutorial steps the answer is true whatever the coins, so it decides how a card looks, while
// onTouchLvUpButton compares the coins itself.
bool MVUIMenuParty::isAffordable(int k) {
    MVGameManager* gm = MVGameManager::getInstance();
    MVTutorialState* tutorial = MVTutorialState::getInstance();
    return gm->coin > gm->getPartyData(k).lvUpCost || tutorial->isReading(MVTutorialStep::kPairLevelUp) ||
           tutorial->isReading(MVTutorialStep::kHireFriend) || tutorial->isReading(MVTutorialStep::kBossSign);
}

// The labels are created before the table, so a non-null tableView means that refreshTotal has its
// label.
bool MVUIMenuParty::initWithSize(const engine::Size& size) {
    viewSize = size;
    setContentSize(size);

    // The total plate sits just above the row.
    engine::Sprite* plate = MVUIHelpers::makeSprite("ui/status/power_bg.png");
    plate->setName("totalPlate");
    place(plate, Vec2::ANCHOR_BOTTOM_LEFT, 28.f, 226.f);
    addChild(plate, 1);
    const engine::Size plateSize = plate->getContentSize();
    const float midY = plateSize.height * 0.5f;
    engine::Sprite* icon = MVUIHelpers::makeSprite("ui/status/power.png");
    place(icon, Vec2::ANCHOR_MIDDLE_LEFT, 16.f, midY);
    plate->addChild(icon);
    engine::Label* caption = MVUIHelpers::makeLabel(MVUIHelpers::text(kTextTotal), 21.f, MVUIHelpers::kBrown);
    caption->setName("caption");
    place(caption, Vec2::ANCHOR_MIDDLE_LEFT, 44.f, midY);
    MVUIHelpers::shrinkToWidth(caption, 60.f);
    plate->addChild(caption);
    totalLabel = MVUIHelpers::makeLabel("", 23.f, MVUIHelpers::kBrown);
    totalLabel->setName("totalLabel");
    place(totalLabel, Vec2::ANCHOR_MIDDLE_RIGHT, plateSize.width - 16.f, midY);
    plate->addChild(totalLabel);

    tableView = MVUIHelpers::makeCardRow(this, this, viewSize);
    addChild(tableView, 0);
    // The count has to be set before the reload, and the reload has to come before scrollToEnd,
    // which measures the filled container.
    setCellSize();
    tableView->reloadData();
    scrollToEnd();
    // Room for the number: plate width less the right margin 16, the caption's left edge 44, its
    // width after shrinking, and a gap of 8. A plate 250 wide with a caption of 60 leaves 122.
    totalWidth_ = plateSize.width - 16.f - 44.f - caption->getBoundingBox().size.width - 8.f;
    refreshTotal();
    return true;
}

engine::Size MVUIMenuParty::cellSizeForTable(engine::TableView*) {
    return engine::Size(kCellWidth, kCellHeight);
}

ptrdiff_t MVUIMenuParty::numberOfCellsInTableView(engine::TableView*) {
    return cellCount;
}

void MVUIMenuParty::setCellSize() {
    MVGameManager* gm = MVGameManager::getInstance();
    // Early on only the first friend is offered, unless the tutorial is hiring it right now.
    if (gm->stageNum() <= 5 && !MVTutorialState::getInstance()->isReading(MVTutorialStep::kHireFriend)) {
        cellCount = 1;
        return;
    }
    const int hired = static_cast<int>(gm->getPartyList(false).size());
    const int records = static_cast<int>(gm->getPartyList(true).size());
    // One card more than the hired list, capped at the records without the pair. List sizes 3 and
    // 30 give 4 cells, 30 and 30 give 29, and an empty record list gives 0 instead of -1.
    cellCount = std::max(0, std::min(hired + 1, records - 1));
}

// The offset is the negative overhang: content 960 wide in a view of 640 gives -320. Content
// narrower than the view stays at 0, so a single card keeps to the left edge.
void MVUIMenuParty::scrollToEnd() {
    const float contentWidth = tableView->getContainer()->getContentSize().width;
    tableView->setContentOffset(Vec2(-std::max(0.f, contentWidth - viewSize.width), 0.f), false);
}

// Runs once for a cell; a recycled cell keeps these children. The tags set here are how
// tableCellAtIndex and fillCell find the card and the badge again.
void MVUIMenuParty::buildCell(engine::TableViewCell* cell) {
    engine::Sprite* card = MVUIHelpers::makeSprite("ui/menu_table.png");
    card->setPosition(kCellWidth * 0.5f, kCellHeight * 0.5f);
    cell->addChild(card, 0, MVUIMenuCard::kCard);
    MVUIMenuCard::build(card, [this](engine::Ref* sender) { onTouchLvUpButton(sender); });
    engine::Sprite* badge = MVUIHelpers::makeSprite("ui/tab/nbadge.png");
    place(badge, Vec2::ANCHOR_TOP_RIGHT, kCellWidth, kCellHeight);
    cell->addChild(badge, 5, MVUIMenuCard::kBadge);
}

// A recycled cell still shows its former friend, so whatever depends on the record has to be set
// for both the hired and the unhired case.
void MVUIMenuParty::fillCell(engine::TableViewCell* cell, int k) {
    MVGameManager* gm = MVGameManager::getInstance();
    const MVPartyData entry = gm->getPartyData(k);
    auto* card = cell->getChildByTag<engine::Sprite*>(MVUIMenuCard::kCard);
    if (card == nullptr) return;
    const bool hired = entry.level > 0;
    const bool affordable = isAffordable(k);
    if (entry.id < 0) engine::logWarn("MVUIMenuParty: no friend record %d", k);

    card->setTexture(hired ? "ui/menu_table.png" : "ui/menu_table_unopened.png");
    MVUIMenuCard::Look look;
    const std::string perSecond = "/" + MVUIHelpers::text(kTextSec);
    if (hired) {
        look.thumb = format("chara/thumb/%02d.png", entry.id);
        look.name = entry.name;
        look.level = format("Lv %d", entry.level);
        look.attackIcon = "ui/status/power.png";
        look.attack = pz_utils::formatText(entry.atk) + perSecond;
        // The caption is the gain from the next level, not the new total: attack 50 now and 65 at
        // the next level shows +15.
        look.caption = "+" + pz_utils::formatText(MVGameManager::getPartyAtk(entry.atkBase, entry.level + 1) -
                                                  entry.atk);
    } else {
        // An unhired friend keeps name and level hidden, and the picture goes through
        // silhouetteNumber so that the outline does not tell who it is.
        look.thumb = format("chara/thumb/%02d_unopened.png", silhouetteNumber(entry.id));
        look.name = "？？？";
        look.level = "Lv ---";
        look.attackIcon = "ui/status/power_gray.png";
        look.attack = pz_utils::formatText(entry.atkBase * static_cast<double>(entry.atkScale)) + perSecond;
        look.caption = MVUIHelpers::text(kTextAddToFriends);
        look.captionCentred = true;
    }
    look.button = !affordable ? "ui/btn/gray.png" : hired ? "ui/btn/red.png" : "ui/btn/green.png";
    look.costBar = !affordable ? "ui/btn/bar_gray.png"
                   : hired     ? "ui/btn/bar_red.png"
                               : "ui/btn/bar_green.png";
    look.buttonIcon = affordable ? "ui/status/powerup.png" : "ui/status/powerup_gray.png";
    look.buttonIconShown = hired;
    look.costIcon = affordable ? "ui/status/een.png" : "ui/status/een_gray.png";
    look.cost = pz_utils::formatText(entry.lvUpCost);
    MVUIMenuCard::apply(card, look);

    // The tag must follow the record on each fill, because onTouchLvUpButton reads it to know
    // which friend to pay for.
    if (auto* button = card->getChildByName("lvButton")) button->setTag(k);
    if (auto* badge = cell->getChildByTag(MVUIMenuCard::kBadge)) badge->setVisible(!hired && affordable);
}

// Takes a recycled cell if the table has one. The missing card child marks a new cell, which is
// built first and then filled like the others.
engine::TableViewCell* MVUIMenuParty::tableCellAtIndex(engine::TableView* table, ptrdiff_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) cell = engine::TableViewCell::create();
    if (cell->getChildByTag(MVUIMenuCard::kCard) == nullptr) buildCell(cell);
    fillCell(cell, static_cast<int>(idx) + 1);
    return cell;
}

// Every touch on the row starts here. A level-up reloads the row, which may recycle the touched
// card so that its own card-touch never comes; the mark it left must not eat the next tap.
void MVUIMenuParty::tableCellHighlight(engine::TableView*, engine::TableViewCell*) {
    buttonPressed = false;
}

// Opens the popup of a hired friend; an unhired card does nothing. When the button has already
// handled this touch, the mark is used up here and no popup follows.
void MVUIMenuParty::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    if (table->isTouchMoved()) return;
    if (buttonPressed) {
        buttonPressed = false;
        return;
    }
    const int k = static_cast<int>(cell->getIdx()) + 1;
    const MVPartyData entry = MVGameManager::getInstance()->getPartyData(k);
    if (entry.id < 0) {
        engine::logWarn("MVUIMenuParty: touched a card without friend record %d", k);
        return;
    }
    if (entry.level > 0) requestFriendPopup(entry.id);
}

void MVUIMenuParty::onTouchLvUpButton(engine::Ref* sender) {
    if (tableView != nullptr && tableView->isTouchMoved()) return;
    // Set before the checks below, so a tap on a button that cannot be paid for does not open the
    // friend's popup either.
    buttonPressed = true;
    auto* button = dynamic_cast<engine::Node*>(sender);
    const int k = button != nullptr ? button->getTag() : -1;
    MVGameManager* gm = MVGameManager::getInstance();
    // This is a copy from before the purchase. The price and the level == 0 test further down rely
    // on it still holding the old values after partyLvUp.
    const MVPartyData entry = gm->getPartyData(k);
    // Record 0 is the pair, levelled from the player menu only.
    if (entry.id < 1) {
        engine::logWarn("MVUIMenuParty: level-up button for friend %d ignored", k);
        return;
    }
    if (!(gm->coin > entry.lvUpCost)) return;
    gm->setNowCoin(gm->coin - entry.lvUpCost);
    gm->partyLvUp(k);
    update(0.f);
    if (entry.level == 0) {
        // The new friend's popup covers the button: a held finger levels no more.
        if (auto* held = dynamic_cast<engine::Button*>(sender)) held->stopRepeating();
        requestFriendPopup(entry.id);
        // Has to follow update, which has added the card of the next friend on offer where there
        // is one; before it, the row would be measured at its old width.
        scrollToEnd();
    }
    MVSounds::playSE(MVSound::kLevelUp);
}

// The recount comes first because the table asks numberOfCellsInTableView for cellCount. The time
// argument is unused, and callers here pass 0.
void MVUIMenuParty::update(float) {
    if (tableView == nullptr) return;
    setCellSize();
    MVUIHelpers::reloadInPlace(tableView);
    refreshTotal();
}

// The width is fitted again after each new text, as the number may have gained digits. totalWidth_
// must be set by then.
void MVUIMenuParty::refreshTotal() {
    totalLabel->setString(pz_utils::formatText(MVGameManager::getInstance()->partyAtkTotal));
    MVUIHelpers::shrinkToWidth(totalLabel, totalWidth_);
}

void MVUIMenuParty::onRefresh() {
    update(0.f);
}
