// Taking the player's save when it could not be read at launch: the game ran as a new player
// meanwhile, so what the file holds is the progress, and what this session earned or bought is
// added on top of it.
#include <algorithm>
#include <cmath>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVEventNames.h"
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
    const double fileCoin = fileBalance(store, "ud_mv_coin_count");
    const double fileGold = fileBalance(store, "ud_mv_gold_count");
    engine::logInfo(
        "MVGameManager: the save can be read now; taking its balances (%.0f acorns, %.0f seeds) and adding "
        "this session's %+.0f acorns and %+.0f seeds",
        fileCoin, fileGold, coin - launch_.coin, gold - launch_.gold);

    // Balances: spent or earned, the difference goes on top of the file's.
    coin = std::max(0.0, fileCoin + (coin - launch_.coin));
    gold = std::max(0.0, fileGold + (gold - launch_.gold));
    store.setDouble("ud_mv_coin_count", coin);
    store.setDouble("ud_mv_gold_count", gold);

    // Levels bought in this session, on top of the file's.
    const int fileLv = std::max(1, store.getInt("ud_mv_user_lv", 1));
    const int playerGain = std::max(0, playerLv - launch_.playerLv);
    std::vector<int> fileParty =
        MVSaveFormat::fitted(MVSaveFormat::splitIntegers(store.getString("ud_mv_user_party_lv", "")),
                             static_cast<size_t>(partyCount));
    if (!store.has("ud_mv_user_party_lv") && !fileParty.empty()) fileParty[0] = fileLv;
    std::vector<int> party = withGains(fileParty, partyLevels, launch_.partyLevels);
    playerLv = fileLv + playerGain;
    if (!party.empty()) party[0] = playerLv;
    store.setInt("ud_mv_user_lv", playerLv);
    store.setString("ud_mv_user_party_lv", MVSaveFormat::joinIntegersWithTrailingComma(party));

    std::vector<int> skillLevels;
    for (const MVSkillData& skill : skills)
        skillLevels.push_back(skill.level);
    skillLevels =
        withGains(MVSaveFormat::fitted(
                      MVSaveFormat::splitIntegers(store.getString("ud_mv_user_skill_lv", "")), skills.size()),
                  skillLevels, launch_.skillLevels);
    for (size_t i = 0; i < skills.size(); ++i)
        skills[i].level = skillLevels[i];  // a skill under way keeps its clock
    store.setString("ud_mv_user_skill_lv", MVSaveFormat::joinIntegers(skillLevels));

    std::vector<int> cuts =
        withGains(MVSaveFormat::fitted(
                      MVSaveFormat::splitIntegers(store.getString("ud_mv_wait_time_scale", "0,0,0,0,0,0")),
                      waitCutLevels.size()),
                  waitCutLevels, launch_.waitCutLevels);
    for (int& level : cuts)
        level = std::clamp(level, 0, kMaxShopLevel);
    store.setString("ud_mv_wait_time_scale", MVSaveFormat::joinIntegers(cuts));
    const int coinScale =
        std::clamp(store.getInt("ud_mv_get_coin_scale", 0) +
                       std::max(0, store.sessionInt("ud_mv_get_coin_scale", 0) - launch_.coinScale),
                   0, kMaxShopLevel);
    store.setInt("ud_mv_get_coin_scale", coinScale);

    // The stage the player reached: the file's, unless this session got further.
    const int fileStage = std::max(0, store.getInt("ud_mv_stage_num", 0));
    if (static_cast<unsigned>(fileStage) >= stage) {
        stageNum(static_cast<unsigned>(fileStage));
        isTrainingMode = store.getBool("ud_mv_training_mode", false);
    }
    store.setInt("ud_mv_stage_num", static_cast<int>(stage));
    store.setBool("ud_mv_training_mode", isTrainingMode);

    // Vegetables met: the file's, then the ones first met in this session.
    std::vector<int> opened = MVSaveFormat::splitIntegers(store.getString("ud_mv_enemy_open_list", ""));
    for (int id : openedEnemies) {
        if (std::find(opened.begin(), opened.end(), id) == opened.end()) opened.push_back(id);
    }
    openedEnemies = opened;
    store.setString("ud_mv_enemy_open_list", MVSaveFormat::joinIntegers(openedEnemies));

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
