#pragma once
// The general message and yes/no dialog (popup type 5). Kind 0: "No" (tag 0) and "Yes" (tag 1);
// kind 1: one "OK" button; any other kind: no button but the close button. Every button, the
// close button too, hands itself to `buttonCallback` and closes the dialog; callers read its tag.
#include <functional>
#include <string>

#include "Classes/ui/MVPopupBase.h"

class MVPopupDialog : public MVPopupBase {
  public:
    enum Kind { kYesNo = 0, kOk = 1 };

    static MVPopupDialog* create(const std::string& text, int kind);
    bool init(const std::string& text, int kind);

    std::function<void(engine::Ref*)> buttonCallback;

  protected:
    friend class MVPopupBase;
    MVPopupDialog() = default;
    using MVPopupBase::init;

  private:
    void answer(engine::Ref* button, bool withSound);
    bool answered_ = false;
};
