/*
 * Fills the scrolled container with just the cells that meet the view and swaps them as the offset
 * changes. reloadData turns the data source's count and sizes into running start positions, which
 * placement, visibility and hit testing all search; until it has run, no cells are laid out. Each
 * scroll then arrives in onScrolled, where cells out of view move to the free list and the data
 * source is asked for the missing ones, often handing back a freed cell through dequeueCell. A
 * cell in either list is held by one reference that travels with it. Touches go through the base
 * class first and then become highlight and tap calls.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    auto* c = new TableViewCell();
    return autoreleasedIf(c, c->init());
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    auto* t = new TableView();
    if (!autoreleasedIf(t, t->initWithViewSize(viewSize, container))) return nullptr;
    // Setting the source loads nothing; cells appear after reloadData.
    t->setDataSource(dataSource);
    return t;
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container)) return false;
    direction_ = Direction::Vertical;
    return true;
}

TableView::~TableView() {
    for (auto* c : used_)
        c->release();
    for (auto* c : freed_)
        c->release();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (fillOrder_ == order) return;
    fillOrder_ = order;
    // With no live cells there is nothing to move, and the next reload uses the new order anyway.
    if (!used_.empty()) reloadData();
}

void TableView::setDirection(Direction d) {
    // A table scrolls along one axis.
    ScrollView::setDirection(d == Direction::Horizontal ? Direction::Horizontal : Direction::Vertical);
}

void TableView::updateCellPositions() {
    cellCount_ = dataSource_ ? std::max<ptrdiff_t>(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    // One entry more than there are cells: heights 30, 50 and 20 give 0, 30, 80, 100. A cell's
    // size is the difference to the next entry, and the last entry is the total, even for an empty
    // list.
    positions_.assign(static_cast<size_t>(cellCount_) + 1, 0.f);
    bool horizontal = direction_ == Direction::Horizontal;
    float at = 0.f;
    for (ptrdiff_t i = 0; i < cellCount_; ++i) {
        positions_[i] = at;
        Size s = dataSource_->tableCellSizeForIndex(this, i);
        // Negative sizes count as zero so that the positions never decrease, which the binary
        // search in indexFromOffset relies on.
        at += std::max(0.f, horizontal ? s.width : s.height);
    }
    positions_[cellCount_] = at;
}

void TableView::updateContentSize() {
    float total = positions_.empty() ? 0.f : positions_.back();
    // Never shorter than the view, so a short top-down list starts at the top of the view.
    Size size = direction_ == Direction::Horizontal
                    ? Size(std::max(total, viewSize_.width), viewSize_.height)
                    : Size(viewSize_.width, std::max(total, viewSize_.height));
    // While this is set, onScrolled places no cells, so a scroll reported during the resize cannot
    // fill the view for an offset that reloadData is about to replace.
    inLayout_ = true;
    ScrollView::setContentSize(size);
    inLayout_ = false;
}

Vec2 TableView::offsetFromIndex(ptrdiff_t idx) const {
    float start = positions_[idx];
    if (direction_ == Direction::Horizontal) return {start, 0.f};
    if (fillOrder_ == VerticalFillOrder::TopDown) {
        float height = positions_[idx + 1] - positions_[idx];
        // The y axis points up, so top-down lists count from the top edge: in content 400 high, a
        // cell starting at 30 and 50 high sits at y = 320.
        return {0.f, container_->getContentSize().height - start - height};
    }
    return {0.f, start};
}

// The cell holding list position `pos` (distance from the start of the list), clamped to the list.
ptrdiff_t TableView::indexFromOffset(Vec2 offset) const {
    float pos = direction_ == Direction::Horizontal ? offset.x : offset.y;
    // Finds the first start beyond the position and steps back one: with 0, 30, 80, 100, position
    // 30 gives cell 1. The end entry is left out of the search, so anything past 80 gives cell 2.
    // The list must not be empty, or the clamp below would have crossed bounds; both callers check
    // that first.
    auto it = std::upper_bound(positions_.begin(), positions_.end() - 1, pos);
    ptrdiff_t idx = (it - positions_.begin()) - 1;
    return std::clamp<ptrdiff_t>(idx, 0, cellCount_ - 1);
}

void TableView::reloadData() {
    for (auto* cell : used_) {
        // Told before reset(), while the cell still knows its index.
        if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
        freed_.push_back(cell);
        cell->reset();
        if (cell->getParent() == container_) container_->removeChild(cell, true);
    }
    used_.clear();
    touchedCell_ = nullptr;
    // The order matters: positions give the content size, the size gives the offset limits, and
    // only then can onScrolled choose the visible cells.
    updateCellPositions();
    updateContentSize();
    if (!startShown_ || shownDirection_ != direction_) {
        startShown_ = true;
        shownDirection_ = direction_;
        // The top of a top-down list is the far end of the y axis: content 1000 high in a view of
        // 400 starts at y = -600.
        Vec2 start = direction_ == Direction::Vertical && fillOrder_ == VerticalFillOrder::TopDown
                         ? Vec2(0.f, minContainerOffset().y)
                         : Vec2::ZERO;
        container_->setPosition(start);
    } else {
        // The list may have become shorter, so the old offset is brought back within the new
        // limits.
        container_->setPosition(clampOffset(getContentOffset()));
    }
    onScrolled();
}

TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    TableViewCell* cell = freed_.front();
    freed_.erase(freed_.begin());
    cell->autorelease();  // the free list's reference goes to the pool; the table retains it again when
                          // placed
    return cell;
}

TableViewCell* TableView::cellAtIndex(ptrdiff_t idx) const {
    for (auto* c : used_)
        if (c->getIdx() == idx) return c;
    return nullptr;
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    if (touchedCell_ == cell) touchedCell_ = nullptr;
    // The cell must be in the used list; erasing at its end would be undefined.
    used_.erase(std::find(used_.begin(), used_.end(), cell));
    freed_.push_back(cell);  // the reference moves with it
    cell->reset();
    if (cell->getParent() == container_) container_->removeChild(cell, true);
}

void TableView::placeCell(TableViewCell* cell, ptrdiff_t idx) {
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
    if (cell->getParent() != container_) {
        // Moved over from another parent without cleanup, since the cell stays in use.
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        container_->addChild(cell);
    }
    // A cell the data source hands back twice is kept once.
    auto it = std::find(freed_.begin(), freed_.end(), cell);
    // Ownership has three cases: a cell from the free list brings its reference along, a new one
    // is retained here, and one already in use leaves its old place and keeps its reference.
    if (it != freed_.end()) {
        freed_.erase(it);
    } else if (std::find(used_.begin(), used_.end(), cell) == used_.end()) {
        cell->retain();
    } else {
        used_.erase(std::find(used_.begin(), used_.end(), cell));
    }
    // Inserting at the lower bound keeps the used list sorted by index.
    auto pos = std::lower_bound(used_.begin(), used_.end(), idx,
                                [](const TableViewCell* c, ptrdiff_t i) { return c->getIdx() < i; });
    used_.insert(pos, cell);
}

void TableView::updateCellAtIndex(ptrdiff_t idx) {
    if (!dataSource_ || idx < 0 || idx >= cellCount_) return;
    // Freed first, so the data source can already dequeue this cell for the replacement.
    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (cell) placeCell(cell, idx);
}

void TableView::layoutVisibleCells() {
    if (!container_ || positions_.empty()) return;
    if (cellCount_ == 0 || !dataSource_) {
        while (!used_.empty())
            moveCellOutOfSight(used_.back());
        return;
    }
    Vec2 off = getContentOffset();
    float lo, hi;  // the visible part, as distances from the start of the list
    if (direction_ == Direction::Horizontal) {
        lo = -off.x;
        hi = lo + viewSize_.width;
    } else if (fillOrder_ == VerticalFillOrder::TopDown) {
        float h = container_->getContentSize().height;
        // With content 1000 high, a view of 400 and offset -600, the view shows y 600 to 1000,
        // which is 0 to 400 from the start of the list.
        lo = h - (-off.y + viewSize_.height);
        hi = h - (-off.y);
    } else {
        lo = -off.y;
        hi = lo + viewSize_.height;
    }
    const float eps = 0.01f;  // a cell that only touches the edge is not in view
    // With cells of 100 and a view from 100 to 300, the shrunken edges give cells 1 and 2; an
    // exact 300 would also pull in cell 3.
    ptrdiff_t first = indexFromOffset(Vec2(lo + eps, lo + eps));
    ptrdiff_t last = indexFromOffset(Vec2(hi - eps, hi - eps));
    // indexFromOffset clamps to the list, so without this test a bounce beyond the end would still
    // keep an edge cell alive.
    if (hi - eps < 0.f || lo + eps > positions_.back()) {
        first = 1;
        last = 0;  // scrolled entirely past the list: nothing in view
    }

    // Cells are freed before new ones are requested, so the loop below can reuse them. The index
    // stays put after a removal because the next cell slides into its place.
    for (size_t i = 0; i < used_.size();) {
        ptrdiff_t idx = used_[i]->getIdx();
        if (idx < first || idx > last || idx >= cellCount_)
            moveCellOutOfSight(used_[i]);
        else
            ++i;
    }
    for (ptrdiff_t idx = first; idx <= last; ++idx) {
        if (cellAtIndex(idx)) continue;
        TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
        if (!cell) {
            logOnce("tableview-null-cell", "table view: the data source gave no cell");
            // The gap stays empty, and the next layout asks again.
            continue;
        }
        placeCell(cell, idx);
    }
}

void TableView::onScrolled() {
    // Cells come first, so the delegate called by the base class sees the table already filled for
    // the new offset.
    if (!inLayout_) layoutVisibleCells();
    ScrollView::onScrolled();
}

TableViewCell* TableView::cellAtTouch(Touch* touch) const {
    if (!container_ || cellCount_ == 0) return nullptr;
    Vec2 p = container_->convertToNodeSpace(touch->getLocation());
    Size cs = container_->getContentSize();
    float pos;
    if (direction_ == Direction::Horizontal)
        pos = p.x;
    else if (fillOrder_ == VerticalFillOrder::TopDown)
        pos = cs.height - p.y;
    else
        pos = p.y;
    // The content is at least as long as the view, so a short list leaves blank space where a
    // touch hits no cell.
    if (pos < 0.f || pos >= positions_.back()) return nullptr;
    return cellAtIndex(indexFromOffset(Vec2(pos, pos)));
}

bool TableView::handleTouchBegan(Touch* touch) {
    if (!ScrollView::handleTouchBegan(touch)) return false;
    touchedCell_ = cellAtTouch(touch);
    if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellHighlight(this, touchedCell_);
    return true;
}

void TableView::handleTouchMoved(Touch* touch) {
    ScrollView::handleTouchMoved(touch);
    // Once the touch counts as a drag the highlight goes, and clearing the pointer makes that
    // happen once per touch.
    if (touchMoved_ && touchedCell_) {
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, touchedCell_);
        touchedCell_ = nullptr;
    }
}

void TableView::handleTouchEnded(Touch* touch, bool cancelled) {
    if (touch->getId() != touchId_) return;
    // Holds the cell through the base call, which may scroll it out of view and recycle it.
    RefPtr<TableViewCell> cell = touchedCell_;
    touchedCell_ = nullptr;
    bool tap = !cancelled && !touchMoved_;
    ScrollView::handleTouchEnded(touch, cancelled);
    if (!cell || !tableDelegate_) return;
    // A cell recycled meanwhile no longer stands for the row that was touched, so it gets no
    // calls.
    if (std::find(used_.begin(), used_.end(), cell.get()) == used_.end()) return;
    tableDelegate_->tableCellUnhighlight(this, cell.get());
    // The delegate is tested again because the unhighlight call may have cleared it.
    if (tap && tableDelegate_) tableDelegate_->tableCellTouched(this, cell.get());
}

}  // namespace engine
