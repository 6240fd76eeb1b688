#pragma once
// The boss defeat popup (popup type 2), shown when the boss time runs out: give up and train on the
// stage's ordinary vegetables, or spend one golden seed on a fresh time limit. There is no close
// button: one of the two must be chosen.
#include "Classes/ui/MVPopupBase.h"

class MVPopupLose : public MVPopupBase {
  public:
    static MVPopupLose* create();
    bool init() override;

    void giveUp();
    void tryAgain();

  protected:
    friend class MVPopupBase;
    MVPopupLose() = default;
};
