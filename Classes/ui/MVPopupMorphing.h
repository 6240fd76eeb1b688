#pragma once
// The style change show (popup type 9): "Style" "Change" in large letters, a pulsing silhouette,
// then the pair in its new style blinking with a sparkle under a line naming the style earned. It
// has no buttons, keeps the game paused and closes itself about nine seconds after it opens. Style
// −1 comes from the tutorial and shows a grey silhouette of the pair.
#include "Classes/ui/MVPopupBase.h"
#include "engine/nodes/Sprite.h"

class MVPopupMorphing : public MVPopupBase {
  public:
    static MVPopupMorphing* create(int value);
    bool init(int value);
    ~MVPopupMorphing() override;

    // Phases 0 (title), 1 (silhouette), 2 (the new style) and 3 (end); any other number does
    // nothing.
    void startAnimation(int phase);

    // The name of a style in the message: "Second" for 1 and −1 … "Fifth" for 4; empty otherwise.
    static std::string styleName(int style);

    enum Tag {
        kTagTitle = 100,
        kTagSilhouette = 101,
        kTagFirstFrame = 102,
        kTagSecondFrame = 103,
        kTagSparkle = 104
    };

    engine::Sprite* shade = nullptr;  // black, holds every element of the show
    int styleNumber = 0;

  protected:
    friend class MVPopupBase;
    MVPopupMorphing() = default;
    using MVPopupBase::init;

  private:
    void titleStep();
    void styleStep();
    void finish();

    int titleCalls_ = 0;
    int styleCalls_ = 0;
    bool holdsPause_ = false;
};
