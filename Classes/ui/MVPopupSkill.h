#pragma once
// The card of one magical skill (popup type 1): its number, name, picture and description and, for
// a skill not learned yet, a button that learns it for acorns. The HUD asks for it through a popup
// request; the world map and the tutorial build it directly.
#include "Classes/ui/MVPopupBase.h"
#include "engine/ui/Button.h"

class MVPopupSkill : public MVPopupBase {
  public:
    static constexpr float kUnlearnedHeight = 740.f;
    static constexpr float kLearnedHeight = 652.f;

    static MVPopupSkill* create(int skillIndex);
    // False for an index without a skill record.
    bool init(int skillIndex);
    // The learn button: pays the cost and learns the skill when the balance is above it, then
    // closes. During the tutorial's skill steps it only tells the tutorial.
    void onClickButton(engine::Ref* sender);

    int skillIndex = 0;
    engine::Button* learnButton = nullptr;  // nullptr for a learned skill

  protected:
    friend class MVPopupBase;
    MVPopupSkill() = default;
    using MVPopupBase::init;
};
