#pragma once
// The three-page introduction the tutorial opens (popup type 13). The button turns the page; after
// the last page it closes the popup.
#include "Classes/ui/MVPopupBase.h"

class MVPopupTutorial : public MVPopupBase {
  public:
    static constexpr int kPageCount = 3;

    static MVPopupTutorial* create();
    bool init() override;
    // Rebuilds the panel for the current page.
    void reload();
    // The next page, or closing after the last one.
    void next();

    int page = 0;

  protected:
    friend class MVPopupBase;
    MVPopupTutorial() = default;

  private:
    engine::Node* panel_ = nullptr;
};
