// The wall clock: the time stamp of the last departure, the offline payout and the daily-draw check.
#include <cmath>
#include <cstdio>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/scene/MVTutorialSteps.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/store/MVLotScene.h"
#include "Classes/ui/MVPopupData.h"
#include "Classes/ui/MVPopupTypes.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"

namespace {

constexpr int64_t kMaxOfflineSeconds = 86400;

std::string formatAmount(double amount) {
    char text[512];
    std::snprintf(text, sizeof text, "%f", amount);
    return text;
}

}  // namespace

int64_t MVGameManager::getLastTime() const {
    std::string saved = engine::Store::getInstance().getString("ud_mv_last_time", "");
    if (saved.empty()) return engine::Clock::now();
    return MVSaveFormat::parseTimeStamp(saved);
}

void MVGameManager::saveLastTime() {
    auto& store = engine::Store::getInstance();
    store.setString("ud_mv_last_time", MVSaveFormat::formatTimeStamp(engine::Clock::now()));
    store.flush();
}

void MVGameManager::calcBackgroundGetCoin(bool atLaunch) {
    // A damaged departure time may lie at either end of the 64-bit range: the difference saturates.
    int64_t elapsed = 0;
    if (__builtin_sub_overflow(engine::Clock::now(), getLastTime(), &elapsed)) {
        elapsed = getLastTime() < 0 ? kMaxOfflineSeconds : 0;
    }
    if (elapsed > kMaxOfflineSeconds) elapsed = kMaxOfflineSeconds;
    if (elapsed <= 0) return;

    // Only hired friends harvest while the player is away; the pair always counts.
    int present = 0;
    for (int level : partyLevels) {
        if (level > 0) ++present;
    }
    if (partyLevels.empty() || partyLevels[0] <= 0) ++present;
    if (present <= 1) return;

    setSkillRecoveryDuration(static_cast<float>(elapsed), atLaunch);
    const double payout = getBackgroundCoin(static_cast<double>(elapsed));
    if (!(payout >= 1.0)) return;  // less than one acorn (or no number at all) pays nothing

    auto& store = engine::Store::getInstance();
    double uncollected = store.getDouble("UD_MV_UNGET_BACKGROUND_COIN", 0.0);
    if (!std::isfinite(uncollected) || uncollected < 0.0) {
        engine::logWarn(
            "MVGameManager: saved UD_MV_UNGET_BACKGROUND_COIN is not a valid amount (%f); using 0",
            uncollected);
        uncollected = 0.0;
    }
    store.setDouble("UD_MV_UNGET_BACKGROUND_COIN", 0.0);
    store.flush();

    MVPopupData welcomeBack;
    welcomeBack.type = MVPopupType::kReturn;
    welcomeBack.text = formatAmount(payout + uncollected);
    welcomeBack.closeCallback = [](int) {};
    MVGameEvents::showPopup(welcomeBack);
}

bool MVGameManager::checkLotScene() {
    if (!MVTutorialManager::getInstance()->isRead(MVTutorialStep::kSkillWait)) return false;
    const int64_t lastDraw =
        MVSaveFormat::parseTimeStamp(engine::Store::getInstance().getString("ud_mv_lot_time", "0"));
    if (!MVUtil::compareDayWithNow(lastDraw)) return false;
    if (!MVLotScene::isRunning()) MVLotScene::pushNew();
    return true;
}
