#pragma once
// A friend's card (popup type 0): number, name, level, attack, the friend's picture, description
// and the share row. Friend 0 is the pair: their card browses the five styles with two arrows
// instead, without changing the style the pair wears.
#include "Classes/ui/MVPopupBase.h"
#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"

class MVPopupParty : public MVPopupBase {
  public:
    static constexpr int kStyleCount = 5;

    static MVPopupParty* create(int friendId);
    // False for an id without a party record.
    virtual bool init(int friendId);
    // Redraws the picture (and, for the pair, the description and the arrows).
    void updateViews();
    void share(engine::Ref* button);

    int friendId = 0;
    bool isPlayer = false;
    int shownStyle = 0;
    engine::Sprite* picture = nullptr;
    engine::Label* description = nullptr;
    engine::Button* prevButton = nullptr;
    engine::Button* nextButton = nullptr;

  protected:
    friend class MVPopupBase;
    MVPopupParty() = default;
    using MVPopupBase::init;
};
