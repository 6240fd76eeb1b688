#pragma once
// The magic cat's offer (popup type 10): one golden seed for watching a video, no waiting time.
#include "Classes/ui/MVPopupBase.h"

class MVPopupWitchAd : public MVPopupBase {
  public:
    static MVPopupWitchAd* create();
    bool init() override;

    void watchVideo();
    static void getGold();
    void closeWitchPopup();

  protected:
    friend class MVPopupBase;
    MVPopupWitchAd() = default;
};
