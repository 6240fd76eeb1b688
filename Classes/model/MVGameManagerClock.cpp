// The wall clock: the time stamp of the last departure, the offline payout and the daily-draw check.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVModelHooks.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"

namespace {

constexpr int64_t kMaxOfflineSeconds = 86400;
constexpr const char* kStampKey = MVSaveKey::kLastTime;
// The latest wall-clock time the offline earnings have accounted for: it never moves back, so a
// clock set back earns nothing until it passes this time again.
constexpr const char* kPaidUntilKey = MVSaveKey::kPaidUntilTime;
constexpr const char* kUncollectedKey = MVSaveKey::kUngetBackgroundCoin;

// The largest double prints 309 digits before the point and six after it, so the buffer holds any
// value uncut.
std::string formatAmount(double amount) {
    char text[512];
    std::snprintf(text, sizeof text, "%f", amount);
    return text;
}

enum class SavedTime { Missing, Damaged, Valid };

// A saved time is whole decimal seconds since the epoch, 0 or later; anything else is damage.
SavedTime readSavedTime(const char* key, int64_t& out) {
    const std::string text = engine::Store::getInstance().getString(key, "");
    if (text.empty()) return SavedTime::Missing;
    return MVSaveFormat::tryParseTimeStamp(text, out) ? SavedTime::Valid : SavedTime::Damaged;
}

// Stamps `now` and moves the paid-up-to time to it unless it already lies later (a departure
// stamp of an older save counts as paid up to). Not flushed: the caller flushes with it. Returns
// the paid-up-to time written. `written`: that of the last call, when nothing else wrote the two
// keys since (the stamp it wrote never lies past it), which spares reading them back.
int64_t stampTime(int64_t now, int64_t written = -1) {
    int64_t paidUntil = now;
    if (written >= 0) {
        paidUntil = std::max(paidUntil, written);
    } else {
        int64_t saved = 0;
        if (readSavedTime(kPaidUntilKey, saved) == SavedTime::Valid) paidUntil = std::max(paidUntil, saved);
        if (readSavedTime(kStampKey, saved) == SavedTime::Valid) paidUntil = std::max(paidUntil, saved);
    }
    auto& store = engine::Store::getInstance();
    store.setString(kStampKey, MVSaveFormat::formatTimeStamp(now));
    store.setString(kPaidUntilKey, MVSaveFormat::formatTimeStamp(paidUntil));
    return paidUntil;
}

}  // namespace

int64_t MVGameManager::getLastTime() const {
    std::string saved = engine::Store::getInstance().getString(kStampKey, "");
    if (saved.empty()) return engine::Clock::now();
    return MVSaveFormat::parseTimeStamp(saved);
}

void MVGameManager::saveLastTime() {
    const int64_t now = engine::Clock::now();
    paidWritten_ = stampTime(now);
    engine::Store::getInstance().flush();
    // Away from here on: the stamp waits at the departure until the return has been paid.
    clockHeld_ = true;
    lastStamped_ = now;
}

void MVGameManager::saveLastAndSkillTime() {
    const int64_t now = engine::Clock::now();
    paidWritten_ = stampTime(now);
    saveSkillTime();  // one flush for the stamp and the waits
    clockHeld_ = true;
    lastStamped_ = now;
}

void MVGameManager::followClock() {
    if (clockHeld_) return;
    const int64_t now = engine::Clock::now();
    if (now == lastStamped_) return;
    lastStamped_ = now;
    paidWritten_ = stampTime(now, paidWritten_);
    saveSkillTime();  // flushes the stamp with the waits it goes with
}

void MVGameManager::calcBackgroundGetCoin(bool atLaunch) {
    clockHeld_ = false;
    const int64_t now = engine::Clock::now();
    int64_t stamp = 0;
    int64_t paidUntil = 0;
    const SavedTime stampState = readSavedTime(kStampKey, stamp);
    const SavedTime paidState = readSavedTime(kPaidUntilKey, paidUntil);
    // A damaged time, or one ahead of the clock (set back, or written by something else), earns
    // nothing; the stamp's regular writes put a sound one in its place.
    for (const auto& [key, state, value] :
         {std::tuple{kStampKey, stampState, stamp}, std::tuple{kPaidUntilKey, paidState, paidUntil}}) {
        if (state == SavedTime::Damaged) {
            engine::logWarn("MVGameManager: saved %s \"%s\" is not a time; no offline earnings", key,
                            engine::Store::getInstance().getString(key, "").c_str());
            return;
        }
        if (state == SavedTime::Valid && value > now) {
            engine::logWarn(
                "MVGameManager: saved %s %lld lies ahead of the clock (%lld); no offline earnings", key,
                static_cast<long long>(value), static_cast<long long>(now));
            return;
        }
    }
    // A missing stamp counts as no time away.
    int64_t elapsed = 0;
    if (stampState == SavedTime::Valid)
        elapsed = now - (paidState == SavedTime::Valid ? std::max(stamp, paidUntil) : stamp);
    if (elapsed > kMaxOfflineSeconds) elapsed = kMaxOfflineSeconds;

    // Every second away is accounted for once, whatever it earns: the stamp moves to now in the
    // flush that saves what it paid.
    paidWritten_ = stampTime(now);
    lastStamped_ = now;

    // Only hired friends harvest while the player is away; the pair always counts.
    int present = 0;
    for (int level : partyLevels) {
        if (level > 0) ++present;
    }
    if (partyLevels.empty() || partyLevels[0] <= 0) ++present;
    if (elapsed <= 0 || present <= 1) {
        engine::Store::getInstance().flush();
        return;
    }

    setSkillRecoveryDuration(static_cast<float>(elapsed), atLaunch);
    const double payout = getBackgroundCoin(static_cast<double>(elapsed));
    // Less than one acorn (or no number at all) pays nothing; a kept amount waits for a later payout.
    if (!(payout >= 1.0)) {
        saveSkillTime();
        return;
    }

    auto& store = engine::Store::getInstance();
    double uncollected = store.getDouble(kUncollectedKey, 0.0);
    if (!std::isfinite(uncollected) || uncollected < 0.0) {
        engine::logWarn("MVGameManager: saved %s is not a valid amount (%f); using 0", kUncollectedKey,
                        uncollected);
        uncollected = 0.0;
    }
    // Kept saved until the popup is collected: a kill before that offers it again, once.
    const double offered = payout + uncollected;
    mergedOffer_ = 0.0;  // a late-read save's share is in `uncollected`
    store.setDouble(kUncollectedKey, offered);
    saveSkillTime();

    MVPopupData welcomeBack;
    welcomeBack.type = MVPopupType::kReturn;
    welcomeBack.value = MVPopupType::kReturnAmountKept;
    welcomeBack.text = formatAmount(offered);
    welcomeBack.closeCallback = [](int) {};
    MVGameEvents::showPopup(welcomeBack);
}

bool MVGameManager::checkLotScene() {
    if (!MVTutorialState::getInstance()->isRead(MVTutorialStep::kSkillWait)) return false;
    const int64_t lastDraw =
        MVSaveFormat::parseTimeStamp(engine::Store::getInstance().getString(MVSaveKey::kLotTime, "0"));
    if (!MVUtil::compareDayWithNow(lastDraw)) return false;
    MVModel::openDailyDraw();
    return true;
}
