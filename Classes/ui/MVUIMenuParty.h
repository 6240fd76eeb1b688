#pragma once
// Tab 1's panel: a sideways row of friend cards (hired friends and the next one to hire) and a
// plate with the friends' total attack.
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/TableView.h"

class MVUIMenuParty : public engine::Node,
                      public engine::TableViewDataSource,
                      public engine::TableViewDelegate {
  public:
    static constexpr float kCellWidth = 240.f;
    static constexpr float kCellHeight = 216.f;

    static MVUIMenuParty* create();
    bool init() override;
    bool initWithSize(const engine::Size& size);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    ptrdiff_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ptrdiff_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) override;

    void onTouchLvUpButton(engine::Ref* sender);
    void update(float dt) override;
    void onRefresh();
    void setCellSize();
    void scrollToEnd();

    // The picture number an unhired friend's silhouette borrows.
    static int silhouetteNumber(int friendId);
    // Friend record `k` can be hired or levelled now (or the tutorial shows it as if it could).
    static bool isAffordable(int k);

    engine::TableView* tableView = nullptr;
    engine::Label* totalLabel = nullptr;
    int cellCount = 0;
    engine::Size viewSize;
    std::vector<engine::ListenerId> listeners;
    bool buttonPressed = false;

  protected:
    MVUIMenuParty() = default;
    ~MVUIMenuParty() override;

  private:
    void buildCell(engine::TableViewCell* cell);
    void fillCell(engine::TableViewCell* cell, int friendIndex);
    void refreshTotal();

    float totalWidth_ = 0.f;  // room on the plate right of the caption
};
