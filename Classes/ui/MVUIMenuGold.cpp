/*
 * Fills a sideways table with seed-shop cards and turns a press on a card's button into a popup
 * request. setCellSize copies the shop list's indexes into items, the table asks for cells by
 * position, and tableCellAtIndex looks up the id there and dresses a new or reused cell. The
 * button keeps its position as its tag, which leads onPushGoldButton back to the same id. Both the
 * shop's refresh event and a closing popup end in onRefresh, which rebuilds items before the table
 * reloads. init comes first, then initWithSize, which creates the table.
 */
#include "Classes/ui/MVUIMenuGold.h"

#include <algorithm>
#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"

using engine::Vec2;
using MVUIHelpers::place;

namespace {

// A reused cell finds its parts by these tags. The button is found by name instead, because its
// tag holds the card's position.
constexpr int kTagCard = 100;
constexpr int kTagPicture = 101;
constexpr int kTagLabel = 102;
constexpr int kFreeSeeds = 0;
constexpr int kBuySeeds = 1;
constexpr int kFirstReset = 3;
constexpr int kTextDetails = 357;
constexpr int kTextGetNow = 387;
constexpr int kTextToStore = 388;
constexpr float kLabelWidth = 120.f;
constexpr float kLabelHeight = 72.f;  // from the label's top down to the button's top
constexpr float kTitleSize = 25.f;
constexpr float kMinTitleSize = 12.f;
// The red and grey buttons stand on a dark strip 10 points high. The title is centred on the whole
// picture, so it keeps clear of the strip by as much below as it keeps from the top edge.
constexpr float kButtonStrip = 10.f;
constexpr float kTitleGap = 4.f;

// The largest size, up to the layout's, at which no word of `text` is wider than `width`: a word
// the wrap would have to split is set smaller instead.
float longestWordFits(const std::string& text, const MVUtil::LabelFont& font, float width) {
    // Shared by all the words, so it can only go down. With a width of 120, a word 150 wide at
    // size 20 that shrinks evenly stops at 16, where it is exactly 120. The search ends at 12 even
    // if the word is still too wide.
    float size = font.size;
    std::string word;
    auto measure = [&](const std::string& w) {
        // Japanese and Chinese wrap between any two characters; only Latin words can be split.
        if (w.empty() ||
            std::any_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return;
        engine::Label* probe = engine::Label::createWithTTF(w, font.file, size);
        while (probe != nullptr && probe->getContentSize().width > width && size > 12.f) {
            size -= 1.f;
            probe->setFontSize(size);
        }
    };
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            measure(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no space after it, so the loop leaves it unmeasured.
    measure(word);
    return size;
}

}  // namespace

MVUIMenuGold* MVUIMenuGold::create() {
    return MVUIHelpers::finishCreate(new MVUIMenuGold());
}

MVUIMenuGold::~MVUIMenuGold() {
    *alive_ = false;
    // The listener's lambda holds a bare `this`, so it must not outlive the panel. An id of 0
    // means that init never got as far as registering.
    if (refreshListener_ != 0) engine::EventDispatcher::getInstance().removeEventListener(refreshListener_);
    MVUIHelpers::detachTable(tableView.get());
}

bool MVUIMenuGold::init() {
    if (!Node::init()) return false;
    setName("MVUIMenuGold");
    // The event can arrive before initWithSize has made the table; onRefresh returns early then.
    refreshListener_ = engine::EventDispatcher::getInstance().addCustomEventListener(
        MVEvent::kRefreshShop, [this](engine::EventCustom*) { onRefresh(); });
    return true;
}

bool MVUIMenuGold::initWithSize(const engine::Size& size) {
    viewSize = size;
    setContentSize(size);
    tableView = MVUIHelpers::makeCardRow(this, this, viewSize);
    addChild(tableView.get());
    // Goes before the reload, because the table takes its number of cells from cellCount.
    setCellSize();
    tableView->reloadData();
    return true;
}

engine::Size MVUIMenuGold::cellSizeForTable(engine::TableView*) {
    return engine::Size(kCellWidth, kCellHeight);
}

ptrdiff_t MVUIMenuGold::numberOfCellsInTableView(engine::TableView*) {
    return cellCount;
}

// Position and id are equal as filled here, but the other methods go through items, so a different
// order or a filtered list would need a change in this loop alone. cellCount has to match items.
void MVUIMenuGold::setCellSize() {
    items.clear();
    const size_t count = MVGameManager::getInstance()->getGoldShopList().size();
    for (size_t i = 0; i < count; ++i)
        items.push_back(static_cast<int>(i));
    cellCount = static_cast<int>(items.size());
}

bool MVUIMenuGold::isButtonEnabled(int id) {
    MVGameManager* gm = MVGameManager::getInstance();
    // With a skillCount of 5, ids 3 to 7 stand for skills 0 to 4 and depend on their state; ids 0
    // to 2 and from 8 up are always enabled. An id in the range with no entry in skills counts as
    // disabled.
    if (id < kFirstReset || id > gm->skillCount + 2) return true;
    const size_t skill = size_t(id - kFirstReset);
    return skill < gm->skills.size() && gm->skills[skill].state == MVSkillData::kRecovering;
}

void MVUIMenuGold::buildCell(engine::TableViewCell* cell) {
    engine::Sprite* card = MVUIHelpers::makeSprite("ui/menu_table.png");
    card->setPosition(kCellWidth / 2.f, kCellHeight / 2.f);
    cell->addChild(card, 0, kTagCard);
    engine::Sprite* picture = MVUIHelpers::makeSprite("seed/thumb/00.png");
    place(picture, Vec2::ANCHOR_TOP_RIGHT, 220.f, 201.f);
    cell->addChild(picture, 1, kTagPicture);
    engine::Label* label = MVUIHelpers::makeLabel("", 20.f, MVUIHelpers::kBrown);
    // The text stops short of the picture when the picture is wider than the layout expects.
    const float pictureLeft = 220.f - picture->getContentSize().width;
    // A picture 100 wide starts at 120, which leaves 120 - 30 - 4 = 86 for the text; one 60 wide
    // would leave 126, so the cap of 120 holds. The width is fixed here from the first picture and
    // read back on each refill.
    label->setDimensions(std::min(kLabelWidth, pictureLeft - 30.f - 4.f), 0.f);
    label->setAlignment(engine::TextHAlignment::LEFT);
    place(label, Vec2::ANCHOR_TOP_LEFT, 30.f, 186.f);
    cell->addChild(label, 1, kTagLabel);
    engine::Button* button = engine::Button::create("ui/btn/red.png", "", "ui/btn/gray.png");
    button->setName("button");
    place(button, Vec2::ANCHOR_MIDDLE_BOTTOM, 120.f, 16.f);
    // Touches pass on to the table, so a drag that starts on a button can still scroll the row;
    // onPushGoldButton then tells a drag from a press.
    button->setSwallowTouches(false);
    button->setTitleColor(engine::Color3B::WHITE);
    const MVUtil::LabelFont font = MVUtil::fontForLang(kTitleSize);
    button->setTitleFontName(font.file);
    button->setTitleFontSize(font.size);
    button->addClickEventListener([this](engine::Ref* sender) { onPushGoldButton(sender); });
    cell->addChild(button, 2);
}

engine::TableViewCell* MVUIMenuGold::tableCellAtIndex(engine::TableView* table, ptrdiff_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) cell = engine::TableViewCell::create();
    // The card picture's tag shows whether the cell has been built, so a reused cell does not get
    // a second set of children.
    if (cell->getChildByTag(kTagCard) == nullptr) buildCell(cell);
    const int position = static_cast<int>(idx);
    // A position outside items returns the cell undressed: a reused one keeps its former contents.
    if (position < 0 || size_t(position) >= items.size()) return cell;
    const int id = items[size_t(position)];
    const MVGoldShopData item = MVGameManager::getInstance()->getGoldShopData(id);

    if (auto* card = cell->getChildByTag<engine::Sprite*>(kTagCard))
        card->setTexture(id == kFreeSeeds || id == kBuySeeds ? "ui/menu_table_seed.png"
                                                             : "ui/menu_table.png");
    if (auto* picture = cell->getChildByTag<engine::Sprite*>(kTagPicture)) {
        char path[32];
        std::snprintf(path, sizeof path, "seed/thumb/%02d.png", id);
        picture->setTexture(path);
    }
    if (auto* label = cell->getChildByTag<engine::Label*>(kTagLabel)) {
        // A reused label may still carry the scale its last text needed, so fitting starts again
        // from full size.
        label->setScale(1.f);
        const float width = label->getDimensions().width;
        label->setFontSize(longestWordFits(item.label, MVUtil::fontForLang(20.f), width));
        label->setString(item.label);
        MVUIHelpers::fitWrappedText(label, kLabelHeight, 12.f);
        MVUIHelpers::shrinkToBox(label, label->getDimensions().width, kLabelHeight);
    }
    if (auto* button = dynamic_cast<engine::Button*>(cell->getChildByName("button"))) {
        // Renewed on each refill, since a reused cell turns up at another position and an old tag
        // would open the wrong item.
        button->setTag(position);
        const bool enabled = isButtonEnabled(id);
        button->loadTextureNormal(enabled ? "ui/btn/red.png" : "ui/btn/gray.png");
        button->setEnabled(enabled);
        const int row = id == kFreeSeeds ? kTextGetNow : id == kBuySeeds ? kTextToStore : kTextDetails;
        // A reused card starts again from the layout's size.
        button->setTitleFontSize(MVUtil::fontForLang(kTitleSize).size);
        button->setTitleText(MVUIHelpers::text(row));
        const engine::Size face = button->getContentSize();
        // The strip and the gap come off twice, 28 in all, to keep the title centred: a face of
        // 200 × 90 leaves 184 × 62. The text has to be set before it can be fitted.
        MVUIHelpers::fitTitle(button, face.width - 16.f, face.height - 2.f * (kButtonStrip + kTitleGap),
                              kMinTitleSize);
    }
    return cell;
}

// Only logs the touch; the popups are opened by the buttons.
void MVUIMenuGold::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    engine::logDebug("MVUIMenuGold: card %zd touched", cell != nullptr ? cell->getIdx() : ptrdiff_t(-1));
}

void MVUIMenuGold::onPushGoldButton(engine::Ref* sender) {
    // A drag along the row that ends on a button is not a press.
    if (tableView != nullptr && tableView->isTouchMoved()) return;
    auto* button = dynamic_cast<engine::Node*>(sender);
    const int position = button != nullptr ? button->getTag() : -1;
    if (position < 0 || size_t(position) >= items.size()) {
        engine::logWarn("MVUIMenuGold: button of card %d ignored", position);
        return;
    }
    const int id = items[size_t(position)];
    MVPopupData request;
    request.type = id == kFreeSeeds  ? MVPopupType::kReward
                   : id == kBuySeeds ? MVPopupType::kShop
                                     : MVPopupType::kGold;
    // Only the kGold popup is told which item it is for: card 4 sends kGold with 4, while cards 0
    // and 1 send their own types with 0.
    request.value = request.type == MVPopupType::kGold ? id : 0;
    // The callback holds a bare `this` and may run after the panel is gone. The weak pointer
    // expires together with alive_, and the false set in the destructor covers a call that arrives
    // while it is still running.
    std::weak_ptr<bool> alive = alive_;
    request.closeCallback = [this, alive](int) {
        auto flag = alive.lock();
        if (flag && *flag) onRefresh();
    };
    // The request is a local passed by address, so a listener has to copy what it needs before the
    // dispatch returns.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowPopup, &request);
}

void MVUIMenuGold::onRefresh() {
    if (tableView == nullptr) return;
    // The list may have changed length, so items and cellCount are renewed before the table asks
    // for them again.
    setCellSize();
    MVUIHelpers::reloadInPlace(tableView.get());
}
