// Taking the player's save when it could not be read at launch: the game ran as a new player
// meanwhile, so what the file holds is the progress, and what this session earned or bought is
// added on top of it.
#include <algorithm>
#include <cmath>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"

namespace {

constexpr int kMaxShopLevel = 5;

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

    // Vegetables met: the file's, then the ones first met in this session.
    std::vector<int> opened = MVSaveFormat::splitIntegers(store.getString(MVSaveKey::kEnemyOpenList, ""));
    for (int id : openedEnemies) {
        if (std::find(opened.begin(), opened.end(), id) == opened.end()) opened.push_back(id);
    }
    openedEnemies = opened;
    store.setString(MVSaveKey::kEnemyOpenList, MVSaveFormat::joinIntegers(openedEnemies));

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

    // The menus rebuild from the model on the next scheduler pass, once the store holds every merged
    // value and the operation whose flush read the save is done; the HUD reads the balances every frame.
    engine::MainThreadQueue::getInstance().post([] {
        MVGameEvents::dispatch(MVEvent::kReloadMenuUi);
        MVGameEvents::dispatch(MVEvent::kForcePartyReload);
        MVGameEvents::dispatch(MVEvent::kRefreshShop);
    });
}
