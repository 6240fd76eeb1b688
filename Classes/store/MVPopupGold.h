#pragma once
// One seed-shop item paid with golden seeds (popup type 7): seeds into acorns, a skill's wait reset,
// the permanent acorn bonus or a permanent wait cut. A refused payment leaves the popup open.
#include "Classes/model/MVGoldShopData.h"
#include "Classes/ui/MVPopupBase.h"

class MVPopupGold : public MVPopupBase {
  public:
    static MVPopupGold* create(int index);
    bool init(int index);

    // True when the item can be bought no more (permanent upgrades at their last step).
    bool isMax() const;
    void buy();

    MVGoldShopData item;
    int index = 0;

  protected:
    friend class MVPopupBase;
    MVPopupGold() = default;
    using MVPopupBase::init;
};
