/*
 * Shows the host's products as a scrolling table and passes a tap on a price button to the host as
 * a payment request. The table pulls its rows from this class: setCellSize() takes the row count
 * from the game manager's product list, then reloadData() asks for the cells. Two event listeners,
 * one for a late product list and one for a finished purchase, capture the popup and must be gone
 * before it is. The game stays paused from init() until closeShop().
 */
#include "Classes/store/MVPopupShop.h"

#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/NativeManager.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Log.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/store/Store.h"

namespace {

constexpr float kPanelW = 590.f;
constexpr float kPanelH = 800.f;
constexpr float kBoxW = 530.f;
constexpr float kBoxH = 550.f;
// These tags let tableCellAtIndex() find a recycled cell's children again, so they must stay
// distinct within a cell.
constexpr int kTagPicture = 100;
constexpr int kTagCount = 101;
constexpr int kTagSeparator = 103;
constexpr int kSeedCounts[] = {10, 33, 70, 150, 280, 450};

// The pattern must take exactly one int. Text beyond 31 characters is cut off; "ui/seed/%02d.png"
// with 3 gives "ui/seed/03.png", well within that.
std::string formatted(const char* pattern, int value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

MVPopupShop* MVPopupShop::create() {
    return make<MVPopupShop>();
}

// Covers a popup destroyed without closeShop(). The listeners capture this popup and the table has
// it as data source and delegate, so neither may go on using it.
MVPopupShop::~MVPopupShop() {
    stopListening();
    MVUIHelpers::detachTable(tableView.get());
}

// Rows count from 0: row 5 gives 450, while row 6 and negative rows give 0 rather than reading
// outside the array.
int MVPopupShop::seedCount(int row) {
    constexpr int rows = int(sizeof kSeedCounts / sizeof kSeedCounts[0]);
    return row >= 0 && row < rows ? kSeedCounts[row] : 0;
}

bool MVPopupShop::init() {
    if (!MVPopupBase::init()) return false;
    setName("MVPopupShop");
    MVNativeManager::sendEventTracking("open_gold_shop", "done", "", -1);
    holdGamePause();

    engine::Scale9Sprite* box = MVUIHelpers::addPanel(this, kPanelW, kPanelH);
    engine::Button* close = engine::Button::create("ui/popup/close.png");
    close->setName("close");
    close->setAnchorPoint(engine::Vec2::ANCHOR_TOP_RIGHT);
    close->setPosition(kPanelW, kPanelH);
    close->addClickEventListener([this](engine::Ref*) {
        MVNativeManager::sendEventTracking("gold_close_not_buy", "done", "", -1);
        closeShop();
    });
    box->addChild(close, 10);

    // The title picture depends on the language; if it can't be loaded, the shop opens without a
    // title.
    engine::Sprite* title = engine::Sprite::create(MVUtil::getLangFilePath("ui/seed/title", "png"));
    if (title != nullptr) {
        title->setName("title");
        title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
        title->setPosition(kPanelW / 2.f, 770.f);
        box->addChild(title);
    }

    // White ground for the rows. Hung by its top middle at (295, 600), it covers x 30 to 560 and y
    // 50 to 600 of the panel.
    engine::LayerColor* content = engine::LayerColor::create(engine::Color4B::WHITE, kBoxW, kBoxH);
    content->setName("content");
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
    content->setPosition(kPanelW / 2.f, 600.f);
    box->addChild(content);

    tableView = engine::TableView::create(this, engine::Size(kBoxW, kBoxH));
    tableView->setName("tableView");
    // Over the box rather than in it: the rows are clipped by the table, not framed by the box.
    tableView->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    // Turns the ground's top-middle position into the table's lower left corner: 295 - 265 = 30
    // and 600 - 550 = 50, so the two cover each other exactly.
    tableView->setPosition(content->getPositionX() - kBoxW / 2.f, content->getPositionY() - kBoxH);
    tableView->setDirection(engine::ScrollView::Direction::Vertical);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
    tableView->setDelegate(this);
    box->addChild(tableView.get(), 1);
    // The count must be current before reloadData(), because numberOfCellsInTableView() only
    // returns the stored value.
    setCellSize();
    tableView->reloadData();

    // Until the product list is flagged as loaded, the host is asked for it. The table meanwhile
    // shows whatever products are already known and is rebuilt when the load event arrives.
    if (!engine::Store::getInstance().getBool(MVSaveKey::kShopItemLoad, false)) {
        NativeManager::checkIapItems();
        auto& events = engine::EventDispatcher::getInstance();
        loadListener_ = events.addCustomEventListener(MVEvent::kLoadShopItem, [this](engine::EventCustom*) {
            // The listener serves once. This removes every listener registered under the event's
            // name, and the id is zeroed so that stopListening() does not remove it again.
            engine::EventDispatcher::getInstance().removeCustomEventListeners(MVEvent::kLoadShopItem);
            loadListener_ = 0;
            setCellSize();
            tableView->reloadData();
        });
    }
    return true;
}

// Despite its name this sets the number of rows, not their size. It is a snapshot: shopItems can
// change before the next call, so code that indexes the list checks its bounds again.
void MVPopupShop::setCellSize() {
    cellCount = static_cast<int>(MVGameManager::getInstance()->shopItems.size());
}

engine::Size MVPopupShop::cellSizeForTable(engine::TableView*) {
    return engine::Size(kRowWidth, kRowHeight);
}

ptrdiff_t MVPopupShop::numberOfCellsInTableView(engine::TableView*) {
    return cellCount;
}

// Cells are recycled. Children are created only when the cell lacks them, while whatever depends
// on the row (picture, count, button tag, price) is set on every call; otherwise a reused cell
// would show its former row.
engine::TableViewCell* MVPopupShop::tableCellAtIndex(engine::TableView* table, ptrdiff_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) cell = engine::TableViewCell::create();
    const int row = static_cast<int>(idx);
    const int seeds = seedCount(row);
    const MVUtil::LabelFont font = MVUtil::fontForLang(30.f);

    auto* picture = cell->getChildByTag<engine::Sprite*>(kTagPicture);
    if (picture == nullptr) {
        picture = engine::Sprite::create();
        picture->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        picture->setPosition(60.f, 80.f);
        cell->addChild(picture, 0, kTagPicture);
    }
    picture->setTexture(formatted("ui/seed/%02d.png", row));

    auto* count = cell->getChildByTag<engine::Label*>(kTagCount);
    if (count == nullptr) {
        // Falls back to a plain label when the language's font can't be used, so the count is
        // still shown.
        count = engine::Label::createWithTTF("", font.file, font.size);
        if (count == nullptr) count = engine::Label::create();
        count->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_RIGHT);
        count->setPosition(250.f, 20.f);
        count->setTextColor(engine::Color4B(63, 28, 26, 255));
        count->enableOutline(engine::Color4B::WHITE, 3);
        cell->addChild(count, 1, kTagCount);
    }
    count->setString(formatted("×%d", seeds));

    auto* button = dynamic_cast<engine::Button*>(cell->getChildByName("button"));
    if (button == nullptr) {
        button = engine::Button::create("ui/btn/red.png");
        button->setName("button");
        button->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_RIGHT);
        button->setPosition(490.f, 80.f);
        button->setTitleColor(engine::Color3B::WHITE);
        button->setTitleFontName(font.file);
        button->setTitleFontSize(font.size);
        // The handler reads the row from the button's tag instead of capturing it, because the
        // button outlives its first row: a cell made for row 0 and reused for row 5 must call
        // buy(5).
        button->addClickEventListener([this](engine::Ref* sender) {
            auto* pressed = dynamic_cast<engine::Node*>(sender);
            if (pressed != nullptr) buy(pressed->getTag());
        });
        cell->addChild(button, 1);
    }
    button->setTag(row);
    const auto& products = MVGameManager::getInstance()->shopItems;
    // The list may be shorter than the count the table was loaded with; such a row gets an empty
    // price.
    button->setTitleText(size_t(row) < products.size() ? products[size_t(row)].priceText : "");

    if (cell->getChildByTag(kTagSeparator) == nullptr) {
        engine::Node* line = engine::Node::create();
        line->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
        line->setPosition(265.f, 5.f);
        // Lays 18 dashes, 24 apart, from -216 to 192 around the line's origin at x 265, so they
        // start at x 49 to 457 of the row.
        for (int x = -216; x <= 192; x += 24) {
            engine::Sprite* dash = engine::Sprite::create("ui/line_dashed.png");
            // Without the picture the line stays empty, but it is still added with its tag, so a
            // reused cell does not try again.
            if (dash == nullptr) break;
            dash->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
            dash->setPosition(float(x), 0.f);
            line->addChild(dash);
        }
        cell->addChild(line, 0, kTagSeparator);
    }
    return cell;
}

void MVPopupShop::tableCellTouched(engine::TableView*, engine::TableViewCell*) {}

void MVPopupShop::buy(int row) {
    const auto& products = MVGameManager::getInstance()->shopItems;
    // The list may have shrunk while the row was on screen.
    if (row < 0 || size_t(row) >= products.size() || isClosing()) {
        engine::logWarn("MVPopupShop: no product for row %d; nothing bought", row);
        return;
    }
    const int seeds = seedCount(row);
    MVNativeManager::sendEventTracking("gold_push_buy", std::to_string(seeds), "", -1);
    auto& events = engine::EventDispatcher::getInstance();
    // Clears the listener left by an earlier tap whose purchase did not finish. Otherwise
    // listeners would pile up, and buyListener_ remembers only the latest. The new one is added
    // before the payment request, so even an immediate answer is heard.
    events.removeCustomEventListeners(MVEvent::kCompleteBuy);
    buyListener_ = events.addCustomEventListener(MVEvent::kCompleteBuy,
                                                 [this](engine::EventCustom* e) { completeBuyGold(e); });
    NativeManager::makePaymentRequest(products[size_t(row)].productId, seeds);
}

void MVPopupShop::completeBuyGold(engine::EventCustom*) {
    closeShop();
}

// The listeners go first, so no purchase or load event reaches the popup during its fade. The game
// resumes as the fade starts, not when it ends.
void MVPopupShop::closeShop() {
    if (isClosing()) return;
    stopListening();
    releaseGamePause();
    closePopup();
}

// An id of 0 means no listener. Zeroing both ids makes a second call harmless, as when the
// destructor follows closeShop().
void MVPopupShop::stopListening() {
    auto& events = engine::EventDispatcher::getInstance();
    if (buyListener_ != 0) events.removeEventListener(buyListener_);
    if (loadListener_ != 0) events.removeEventListener(loadListener_);
    buyListener_ = loadListener_ = 0;
}
