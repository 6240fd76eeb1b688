#pragma once
// The welcome-back popup (popup type 3): pays out the acorns the friends harvested while the app
// was away. Collecting (either button) makes the acorns fly from the middle of the screen to the
// counter; leaving the app before that keeps the amount in the save for the next payout.
#include <string>

#include "Classes/ui/MVPopupBase.h"
#include "engine/events/EventDispatcher.h"

class MVPopupReturn : public MVPopupBase {
  public:
    // `text`: the amount as the requester wrote it ("%f"); `alreadyKept`: the requester saved it as
    // uncollected already (the offline payout does, in the flush that moved the time stamp).
    static MVPopupReturn* create(const std::string& text, bool alreadyKept = false);
    bool init(const std::string& amountText, bool alreadyKept);
    ~MVPopupReturn() override;

    void getCoin();
    void onEnterBackground(engine::EventCustom* event);

    // The amount a request's text stands for; text that is not a finite amount of at least zero
    // is logged and stands for nothing.
    static double parseAmount(const std::string& text);

    double amount = 0.0;
    engine::ListenerId backgroundListener = 0;

  protected:
    friend class MVPopupBase;
    MVPopupReturn() = default;
    using MVPopupBase::init;

  private:
    // Either paid out or kept in the save; a popup that goes away with neither keeps it then.
    bool settled_ = false;
    // What this popup put in the saved key while it shows, so that a killed game still pays it.
    double savedAmount_ = 0.0;
    void keepForLater();
    void storeUncollected(double add);
};
