#pragma once
// A scrolling list of cells made on demand by a data source: only the cells in view exist, and cells
// scrolled out are kept for `dequeueCell` so that long lists cost a screenful of nodes.
#include <cstddef>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

class TableView;

class TableViewCell : public Node {
  public:
    static TableViewCell* create();
    // Index in the table, or -1 while the cell is not in use.
    ptrdiff_t getIdx() const { return idx_; }
    void setIdx(ptrdiff_t idx) { idx_ = idx; }
    void reset() { idx_ = -1; }

  protected:
    TableViewCell() = default;

  private:
    ptrdiff_t idx_ = -1;
};

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    // Size of cell `idx`; by default every cell has the size of cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, ptrdiff_t idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* table) {
        (void)table;
        return Size::ZERO;
    }
    // A cell for `idx`: `table->dequeueCell()` when it offers one, else a new cell.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ptrdiff_t idx) = 0;
    virtual ptrdiff_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
  public:
    // A tap (not a drag) ended on `cell`.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
};

class TableView : public ScrollView {
  public:
    enum class VerticalFillOrder { TopDown, BottomUp };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize,
                             Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // Neither is owned; clear them before the object behind them goes away.
    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    void setDirection(Direction d);

    // Asks the data source again for the count, the sizes and every visible cell. The first reload
    // (and a change of direction) shows the start of the list: the top for top-down lists, the left
    // end for horizontal ones; later reloads keep the offset (within the new bounds).
    void reloadData();
    // A cell scrolled out of view, ready for reuse, or nullptr.
    TableViewCell* dequeueCell();
    // The live cell at `idx`, or nullptr when it is not in view.
    TableViewCell* cellAtIndex(ptrdiff_t idx) const;
    void updateCellAtIndex(ptrdiff_t idx);

    size_t getLiveCellCount() const { return used_.size(); }
    size_t getFreeCellCount() const { return freed_.size(); }
    ptrdiff_t getCellCount() const { return cellCount_; }

  protected:
    TableView() = default;
    ~TableView() override;

    void onScrolled() override;
    bool handleTouchBegan(Touch* touch) override;
    void handleTouchMoved(Touch* touch) override;
    void handleTouchEnded(Touch* touch, bool cancelled) override;

  private:
    void updateCellPositions();
    void updateContentSize();
    void layoutVisibleCells();
    Vec2 offsetFromIndex(ptrdiff_t idx) const;
    ptrdiff_t indexFromOffset(Vec2 offset) const;
    void moveCellOutOfSight(TableViewCell* cell);
    void placeCell(TableViewCell* cell, ptrdiff_t idx);
    TableViewCell* cellAtTouch(Touch* touch) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BottomUp;
    std::vector<float> positions_;  // start of each cell along the scroll axis, plus the end
    ptrdiff_t cellCount_ = 0;
    std::vector<TableViewCell*> used_;   // retained, sorted by index
    std::vector<TableViewCell*> freed_;  // retained
    bool startShown_ = false;
    Direction shownDirection_ = Direction::None;
    TableViewCell* touchedCell_ = nullptr;
    bool inLayout_ = false;
};

}  // namespace engine
