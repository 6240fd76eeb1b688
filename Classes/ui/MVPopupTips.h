#pragma once
// One of three advices for a lost boss fight (popup type 11), in turn: each opening shows the next.
#include "Classes/ui/MVPopupBase.h"

class MVPopupTips : public MVPopupBase {
  public:
    static constexpr int kAdviceCount = 3;

    static MVPopupTips* create();
    bool init() override;

    int advice = 0;  // the advice shown, 0–2

  protected:
    friend class MVPopupBase;
    MVPopupTips() = default;
};
