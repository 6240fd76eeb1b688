// Taking the player's save when it could not be read at launch: the game ran as a new player
// meanwhile, so what the file holds is the progress, and what this session earned or bought is
// added on top of it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/MainThreadQueue.h"

namespace {

constexpr int kMaxShopLevel = 5;
constexpr int64_t kMaxOfflineSeconds = 86400;

double fileBalance(const engine::Store& store, const char* key) {
    double value = store.getDouble(key, 0.0);
    return std::isfinite(value) && value >= 0.0 ? value : 0.0;
}

// The file's list plus what the session gained over its launch values, entry by entry.
std::vector<int> withGains(std::vector<int> file, const std::vector<int>& now,
                           const std::vector<int>& launch) {
    for (size_t i = 0; i < file.size() && i < now.size() && i < launch.size(); ++i)
        file[i] += std::max(0, now[i] - launch[i]);
    return file;
}

// A saved time; false when missing or damaged (which then accounts for nothing).
bool savedTime(const std::string& text, int64_t& out) {
    return !text.empty() && MVSaveFormat::tryParseTimeStamp(text, out);
}

}  // namespace

void MVGameManager::reloadFromFile() {
    auto& store = engine::Store::getInstance();
    const double fileCoin = fileBalance(store, MVSaveKey::kCoinCount);
    const double fileGold = fileBalance(store, MVSaveKey::kGoldCount);
    engine::logInfo(
        "MVGameManager: the save can be read now; taking its balances (%.0f acorns, %.0f seeds) and adding "
        "this session's %+.0f acorns and %+.0f seeds",
        fileCoin, fileGold, coin - launch_.coin, gold - launch_.gold);

    // Balances: spent or earned, the difference goes on top of the file's.
    coin = std::max(0.0, fileCoin + (coin - launch_.coin));
    gold = std::max(0.0, fileGold + (gold - launch_.gold));
    store.setDouble(MVSaveKey::kCoinCount, coin);
    store.setDouble(MVSaveKey::kGoldCount, gold);

    // Levels bought in this session, on top of the file's.
    const int fileLv = std::max(1, store.getInt(MVSaveKey::kUserLv, 1));
    const int playerGain = std::max(0, playerLv - launch_.playerLv);
    std::vector<int> fileParty =
        MVSaveFormat::fitted(MVSaveFormat::splitIntegers(store.getString(MVSaveKey::kUserPartyLv, "")),
                             static_cast<size_t>(partyCount));
    if (!store.has(MVSaveKey::kUserPartyLv) && !fileParty.empty()) fileParty[0] = fileLv;
    std::vector<int> party = withGains(fileParty, partyLevels, launch_.partyLevels);
    playerLv = fileLv + playerGain;
    if (!party.empty()) party[0] = playerLv;
    store.setInt(MVSaveKey::kUserLv, playerLv);
    store.setString(MVSaveKey::kUserPartyLv, MVSaveFormat::joinIntegersWithTrailingComma(party));

    std::vector<int> skillLevels;
    for (const MVSkillData& skill : skills)
        skillLevels.push_back(skill.level);
    skillLevels = withGains(
        MVSaveFormat::fitted(MVSaveFormat::splitIntegers(store.getString(MVSaveKey::kUserSkillLv, "")),
                             skills.size()),
        skillLevels, launch_.skillLevels);
    for (size_t i = 0; i < skills.size(); ++i)
        skills[i].level = skillLevels[i];  // a skill under way keeps its clock
    store.setString(MVSaveKey::kUserSkillLv, MVSaveFormat::joinIntegers(skillLevels));

    std::vector<int> cuts =
        withGains(MVSaveFormat::fitted(
                      MVSaveFormat::splitIntegers(store.getString(MVSaveKey::kWaitTimeScale, "0,0,0,0,0,0")),
                      waitCutLevels.size()),
                  waitCutLevels, launch_.waitCutLevels);
    for (int& level : cuts)
        level = std::clamp(level, 0, kMaxShopLevel);
    store.setString(MVSaveKey::kWaitTimeScale, MVSaveFormat::joinIntegers(cuts));
    const int coinScale =
        std::clamp(store.getInt(MVSaveKey::kGetCoinScale, 0) +
                       std::max(0, store.sessionInt(MVSaveKey::kGetCoinScale, 0) - launch_.coinScale),
                   0, kMaxShopLevel);
    store.setInt(MVSaveKey::kGetCoinScale, coinScale);

    // The stage the player reached: the file's, unless this session got further.
    const int fileStage = std::max(0, store.getInt(MVSaveKey::kStageNum, 0));
    if (static_cast<unsigned>(fileStage) >= stage) {
        stageNum(static_cast<unsigned>(fileStage));
        isTrainingMode = store.getBool(MVSaveKey::kTrainingMode, false);
    }
    store.setInt(MVSaveKey::kStageNum, static_cast<int>(stage));
    store.setBool(MVSaveKey::kTrainingMode, isTrainingMode);

    // Time away: from the file's departure to this session's launch, which saw no stamp and paid
    // nothing. Paid now, once, as that launch would have: at the file's stage, only if the file had
    // a friend hired, and the file's skill waits advance by it too.
    int64_t fileStamp = 0;
    int64_t filePaid = 0;
    int64_t sessionStamp = 0;
    int64_t sessionPaid = 0;
    const bool hasFileStamp = savedTime(store.getString(MVSaveKey::kLastTime, ""), fileStamp);
    const std::string filePaidText = store.getString(MVSaveKey::kPaidUntilTime, "");
    const bool hasFilePaid = savedTime(filePaidText, filePaid);
    const bool hasSessionStamp = savedTime(store.sessionString(MVSaveKey::kLastTime, ""), sessionStamp);
    const bool hasSessionPaid = savedTime(store.sessionString(MVSaveKey::kPaidUntilTime, ""), sessionPaid);
    int64_t away = 0;
    // A damaged paid-up-to time earns nothing, as at a launch.
    if (hasFileStamp && (hasFilePaid || filePaidText.empty()))
        away = launch_.time - (hasFilePaid ? std::max(fileStamp, filePaid) : fileStamp);
    away = std::min(away, kMaxOfflineSeconds);
    bool fileHasFriend = false;
    for (size_t i = 1; i < fileParty.size(); ++i)
        fileHasFriend = fileHasFriend || fileParty[i] > 0;
    const bool paysAway = away > 0 && fileHasFriend;

    // Skill waits: the later of the file's and the session's, so no recovering skill comes back
    // ready. A skill running now keeps running.
    std::vector<int> fileWaits = MVSaveFormat::fitted(
        MVSaveFormat::splitIntegers(store.getString(MVSaveKey::kSkillWaitTime, "0,0,0,0,0,0")),
        skills.size());
    for (size_t i = 0; i < skills.size() && i < fileWaits.size(); ++i) {
        const double wait = static_cast<double>(fileWaits[i]) - (paysAway ? static_cast<double>(away) : 0.0);
        MVSkillData& skill = skills[i];
        if (!(wait > 0.0) || skill.state == MVSkillData::kActive) continue;
        if (skill.state == MVSkillData::kReady || skill.time < wait) {
            skill.state = MVSkillData::kRecovering;
            skill.time = wait;
        }
    }

    // Uncollected acorns: the file's and the session's are owed alike, and the time away adds to them.
    double payout = paysAway ? getBackgroundCoinAt(fileStage, static_cast<double>(away)) : 0.0;
    if (!(payout >= 1.0)) payout = 0.0;  // less than an acorn pays nothing, as at a launch
    const double fileKept = fileBalance(store, MVSaveKey::kUngetBackgroundCoin);
    double sessionKept = store.sessionDouble(MVSaveKey::kUngetBackgroundCoin, 0.0);
    if (!std::isfinite(sessionKept) || sessionKept < 0.0) sessionKept = 0.0;
    store.setDouble(MVSaveKey::kUngetBackgroundCoin, fileKept + sessionKept + payout);

    // From here on the session's stamp measures the next time away; the paid-up-to time never moves
    // back, so neither the file's time away nor the session's seconds are paid again.
    int64_t paidUntil = launch_.time;
    for (const auto& [valid, value] :
         {std::pair{hasFileStamp, fileStamp}, std::pair{hasFilePaid, filePaid},
          std::pair{hasSessionStamp, sessionStamp}, std::pair{hasSessionPaid, sessionPaid}}) {
        if (valid) paidUntil = std::max(paidUntil, value);
    }
    store.setString(MVSaveKey::kLastTime,
                    MVSaveFormat::formatTimeStamp(hasSessionStamp ? sessionStamp : engine::Clock::now()));
    store.setString(MVSaveKey::kPaidUntilTime, MVSaveFormat::formatTimeStamp(paidUntil));
    paidWritten_ = -1;
    engine::logInfo("MVGameManager: %lld s away before this session pay %.2f acorns; %.2f acorns kept in all",
                    static_cast<long long>(std::max<int64_t>(0, away)), payout,
                    fileKept + sessionKept + payout);

    // Vegetables met: the file's, then the ones first met in this session.
    std::vector<int> opened = MVSaveFormat::splitIntegers(store.getString(MVSaveKey::kEnemyOpenList, ""));
    for (int id : openedEnemies) {
        if (std::find(opened.begin(), opened.end(), id) == opened.end()) opened.push_back(id);
    }
    openedEnemies = opened;
    store.setString(MVSaveKey::kEnemyOpenList, MVSaveFormat::joinIntegers(openedEnemies));

    saveSkillTime();  // the merged waits; written by the flush under way

    // The records follow the merged levels; the launch values are now these.
    setPlayerLv();
    initPartyData();
    reloadParty();
    waitCutLevels = cuts;
    launch_.coin = coin;
    launch_.gold = gold;
    launch_.playerLv = playerLv;
    launch_.partyLevels = partyLevels;
    launch_.skillLevels = skillLevels;
    launch_.waitCutLevels = waitCutLevels;
    launch_.coinScale = coinScale;

    // The welcome-back popup for what the file was owed, once the flush is done. In the background
    // it waits in the kept amount for the return's payout, which then offers it instead.
    if (payout > 0.0) {
        mergedOffer_ = fileKept + payout;
        engine::MainThreadQueue::getInstance().post([] {
            MVGameManager* gm = MVGameManager::existingInstance();
            if (gm == nullptr) return;  // a restart since: the offer waits in the kept amount
            const double offer = gm->mergedOffer_;
            gm->mergedOffer_ = 0.0;
            if (!(offer > 0.0) || gm->clockHeld_) return;
            char text[512];
            std::snprintf(text, sizeof text, "%f", offer);
            MVPopupData welcomeBack;
            welcomeBack.type = MVPopupType::kReturn;
            welcomeBack.value = MVPopupType::kReturnAmountKept;
            welcomeBack.text = text;
            welcomeBack.closeCallback = [](int) {};
            MVGameEvents::showPopup(welcomeBack);
        });
    }

    // The menus rebuild from the model on the next scheduler pass, once the store holds every merged
    // value and the operation whose flush read the save is done; the HUD reads the balances every frame.
    engine::MainThreadQueue::getInstance().post([] {
        MVGameEvents::dispatch(MVEvent::kReloadMenuUi);
        MVGameEvents::dispatch(MVEvent::kForcePartyReload);
        MVGameEvents::dispatch(MVEvent::kRefreshShop);
    });
}
