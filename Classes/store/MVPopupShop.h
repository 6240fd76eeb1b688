#pragma once
// The seed store (popup type 4): one row per product the host delivered, each with the seed count
// it is sold as and the host's price on its buy button. The host credits a finished purchase
// through addGold; "mv_event_complete_buy" then closes the store.
#include "Classes/ui/MVPopupBase.h"
#include "engine/events/EventDispatcher.h"
#include "engine/ui/TableView.h"

class MVPopupShop : public MVPopupBase, public engine::TableViewDataSource, public engine::TableViewDelegate {
  public:
    static constexpr float kRowWidth = 530.f;
    static constexpr float kRowHeight = 160.f;

    static MVPopupShop* create();
    bool init() override;

    // The seed count shown on row `row`: 10, 33, 70, 150, 280, 450, then 0.
    static int seedCount(int row);

    void setCellSize();
    engine::Size cellSizeForTable(engine::TableView* table) override;
    ptrdiff_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ptrdiff_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    void buy(int row);
    void completeBuyGold(engine::EventCustom* event);
    void closeShop();

    engine::RefPtr<engine::TableView> tableView;  // held: the closing step removes the children first
    int cellCount = 0;

  protected:
    friend class MVPopupBase;
    MVPopupShop() = default;
    ~MVPopupShop() override;

  private:
    void stopListening();
    engine::ListenerId buyListener_ = 0;
    engine::ListenerId loadListener_ = 0;
};
