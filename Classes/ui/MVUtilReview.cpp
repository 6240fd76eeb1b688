// The review request rule: how often the review popup asks, and never again for a version whose
// review was written or declined.
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVPopupReview.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"

namespace {
constexpr int kRequestsPerPrompt = 20;
}  // namespace

bool MVUtil::funcShowReview() {
    auto& store = engine::Store::getInstance();
    if (store.getString(MVSaveKey::kReviewNoShow, "0") == MVPopupReview::kVersion) return false;
    const int count = store.getInt(MVSaveKey::kReviewCount, 0);
    bool shown = false;
    if (count == 0) {
        MVPopupData request;
        request.type = MVPopupType::kReview;
        request.closeCallback = [](int) {
            engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kReviewPopupClose);
        };
        engine::EventCustom event(MVEvent::kShowPopup, &request);
        engine::EventDispatcher::getInstance().dispatchEvent(&event);
        // Dispatch is synchronous: the request comes back with the popup put on the screen. One
        // dropped (no harvest layer, a tutorial step that takes no popups) must not make the caller
        // wait for its closing, and is asked again next time.
        shown = request.shown != nullptr;
        if (!shown) engine::logInfo("review popup not shown; asked again at the next request");
    }
    // A damaged counter outside 0–19 starts again at the next prompt.
    int next = count < 0 || count >= kRequestsPerPrompt ? 0 : (count + 1) % kRequestsPerPrompt;
    if (count == 0 && !shown) next = 0;
    store.setInt(MVSaveKey::kReviewCount, next);
    store.flush();
    return shown;
}
