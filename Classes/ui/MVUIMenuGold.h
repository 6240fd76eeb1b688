#pragma once
// Tab 2's panel: a sideways row of the sixteen seed-shop cards. Each card's button opens the popup
// of its item; closing that popup rebuilds the row where it was.
#include <memory>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/ui/TableView.h"

class MVUIMenuGold : public engine::Node,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate {
  public:
    static constexpr float kCellWidth = 240.f;
    static constexpr float kCellHeight = 216.f;

    static MVUIMenuGold* create();
    bool init() override;
    bool initWithSize(const engine::Size& size);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    ptrdiff_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ptrdiff_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    // Card `id`'s button can be pressed: a skill's wait reset only while that skill recovers.
    static bool isButtonEnabled(int id);

    void onPushGoldButton(engine::Ref* sender);
    void setCellSize();
    void onRefresh();

    engine::RefPtr<engine::TableView> tableView;  // held: the closing step removes the children first
    int cellCount = 0;
    engine::Size viewSize;
    std::vector<int> items;

  protected:
    MVUIMenuGold() = default;
    ~MVUIMenuGold() override;

  private:
    void buildCell(engine::TableViewCell* cell);
    engine::ListenerId refreshListener_ = 0;
    // Cleared when the panel goes: a popup it opened may close after the tab menu has.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
