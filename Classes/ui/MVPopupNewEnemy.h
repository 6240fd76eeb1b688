#pragma once
// The celebration of a vegetable harvested for the first time (popup type 6): stars, rays, the
// vegetable with its name, "added to the guide" and a button back to the game. The requester's
// close callback goes on with the harvest.
#include <string>
#include <vector>

#include "Classes/ui/MVPopupBase.h"

class MVPopupNewEnemy : public MVPopupBase {
  public:
    static MVPopupNewEnemy* create(int vegetableId);
    // False for an id without a vegetable record.
    bool init(int vegetableId);
    // The pictures the popup of `vegetableId` shows, to decode them before it opens.
    static std::vector<std::string> pictures(int vegetableId);

  protected:
    friend class MVPopupBase;
    MVPopupNewEnemy() = default;
    using MVPopupBase::init;

  private:
    void addStars(float h, float a);
};
