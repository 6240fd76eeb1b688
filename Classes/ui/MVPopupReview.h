#pragma once
// The review request (popup type 12): thanks, a plea for a review, the store page, a bug report
// by e-mail, and "don't show this again". Writing a review or declining silences it for this
// version of the app.
#include "Classes/ui/MVPopupBase.h"

class MVPopupReview : public MVPopupBase {
  public:
    // The version whose review was written or declined ("ud_mv_review_no_show").
    static constexpr const char* kVersion = "1.0.2";

    static MVPopupReview* create(bool flag);
    bool init(bool flag);
    static void saveReview();

  protected:
    friend class MVPopupBase;
    MVPopupReview() = default;
    using MVPopupBase::init;
    ~MVPopupReview() override = default;
};
