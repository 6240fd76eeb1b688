// The pair and the friends: records, levelling and the pair's styles.
#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVSaveKeys.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"

namespace {

constexpr int kSquidId = 18;
// Added to the party index, so friend 1 has its description at 465.
constexpr int kTextFriendDescription = 464;

// The pair's level at which each style after the first unlocks.
constexpr int kStyleUnlockLevels[] = {50, 100, 200, 300};

// Needs the entry's id and both bases filled in first. A friend with atkBase 100 and costBase 800
// at level 3 gets attack 100 + 10 * 2 = 120 and cost 100 + 9 = 109. At level 0 the attack formula
// still gives 90, which does no harm because reloadParty() adds up hired friends only.
void applyLevel(MVPartyData& entry, int level) {
    entry.level = level;
    if (entry.id == 0) {
        entry.atk = MVGameManager::getPlayerAtk(level);
        entry.lvUpCost = MVGameManager::getPlayerLvUpCost(level);
    } else {
        entry.atk = MVGameManager::getPartyAtk(entry.atkBase, level);
        entry.lvUpCost = MVGameManager::getPartyLvUpCost(entry.costBase, level);
    }
}

}  // namespace

void MVGameManager::initPartyData() {
    auto& store = engine::Store::getInstance();
    std::string saved = store.getString(MVSaveKey::kUserPartyLv, "");
    if (saved.empty()) {
        // The pair at level 1, no friend hired.
        std::vector<int> firstLevels(partyTemplates.size(), 0);
        // Index 0 is the pair throughout the party code; the table must have at least that row.
        firstLevels[0] = 1;
        saved = MVSaveFormat::joinIntegers(firstLevels);
        store.setString(MVSaveKey::kUserPartyLv, saved);
    }
    partyLevels = MVSaveFormat::splitIntegers(saved);
    partyCount = static_cast<int>(partyTemplates.size());
    if (partyLevels.size() != partyTemplates.size()) {
        engine::logWarn(
            "MVGameManager: ud_mv_user_party_lv holds %zu levels instead of %d; missing ones read as 0",
            partyLevels.size(), partyCount);
        // From here on every index below partyCount is valid in partyLevels, which the loop below
        // and partyLvUp() rely on. The fitted list is not written back here; the next level-up
        // saves it.
        partyLevels = MVSaveFormat::fitted(partyLevels, partyTemplates.size());
    }
    partyList.clear();
    for (int i = 0; i < partyCount; ++i) {
        const MVPartyTemplate& row = partyTemplates[static_cast<size_t>(i)];
        MVPartyData entry;
        entry.id = i;
        entry.name = MVLang::lang(i);
        entry.costBase = row.costBase;
        entry.atkBase = row.atkBase;
        entry.atkScale = row.atkScale;
        entry.position = row.position;
        entry.row = row.row;
        entry.inFrontOfRope = row.inFrontOfRope;
        // Comes after the bases are copied, since the formulas read them from the entry.
        applyLevel(entry, partyLevels[static_cast<size_t>(i)]);
        entry.isSquid = i == kSquidId;
        if (i >= 1) entry.description = MVLang::lang(kTextFriendDescription + i);
        partyList.push_back(entry);
    }
    store.flush();
}

MVPartyData MVGameManager::getPartyData(int i) const {
    if (i < 0 || i >= partyCount || static_cast<size_t>(i) >= partyList.size()) return MVPartyData();
    return partyList[static_cast<size_t>(i)];
}

std::vector<MVPartyData> MVGameManager::getPartyList(bool all) const {
    if (all) return partyList;
    std::vector<MVPartyData> hired;
    // Starts at 1 to leave out the pair, so partyAtkTotal covers the friends alone and the pair's
    // attack stays in playerAtk.
    for (size_t i = 1; i < partyList.size(); ++i) {
        if (partyList[i].level > 0) hired.push_back(partyList[i]);
    }
    return hired;
}

void MVGameManager::reloadParty() {
    partyAtkTotal = 0.0;
    for (const MVPartyData& entry : getPartyList(false))
        partyAtkTotal += entry.atk;
}

void MVGameManager::partyLvUp(int i) {
    // The caller has paid; an index outside the party is ignored.
    if (i < 0 || i >= partyCount) return;
    const size_t at = static_cast<size_t>(i);
    const int level = partyLevels[at] + 1;
    // The level lives both in partyLevels, which is saved, and in partyList, which the getters
    // copy from; the two must change together.
    partyLevels[at] = level;
    applyLevel(partyList[at], level);

    auto& store = engine::Store::getInstance();
    store.setString(MVSaveKey::kUserPartyLv, MVSaveFormat::joinIntegersWithTrailingComma(partyLevels));

    if (i == 0) {
        // Read before playerLv changes, because the unlocked style is worked out from that field.
        // Going from level 49 to 50 turns style 0 into 1; from 50 to 51 it stays 1 and nothing is
        // announced.
        const int oldStyle = getUnlockedPlayerVisualLv();
        playerLv = level;
        const int newStyle = getUnlockedPlayerVisualLv();
        setPlayerLv();
        // The pair's level is saved twice, here and as the first entry of the party list;
        // loadFromStore() takes playerLv from this key and the pair's party record from the list.
        store.setInt(MVSaveKey::kUserLv, level);
        if (oldStyle != newStyle) {
            // A new look is put on at once, whatever style was chosen before.
            setPlayerVisualLv(newStyle);
            MVGameEvents::dispatch(MVEvent::kMorphingStart);
            MVPopupData morphing;
            morphing.type = MVPopupType::kMorphing;
            morphing.value = newStyle;
            MVGameEvents::showPopup(morphing);
        }
    }
    store.flush();
    // Refreshes the total before the event goes out, so a listener that reads partyAtkTotal gets
    // the new sum.
    reloadParty();
    MVGameEvents::dispatchInt(MVEvent::kAddParty, i);
}

// Counts the thresholds reached, giving 0 to 4: level 250 has passed 50, 100 and 200, so style 3.
int MVGameManager::getUnlockedPlayerVisualLv() const {
    int style = 0;
    for (int unlockLevel : kStyleUnlockLevels) {
        if (playerLv >= unlockLevel) ++style;
    }
    return style;
}

int MVGameManager::getPlayerVisualLv() const {
    // A saved choice wins, even if it is below the best unlocked style; without one the best
    // unlocked style is shown.
    return engine::Store::getInstance().getInt(MVSaveKey::kUserVisualLv, getUnlockedPlayerVisualLv());
}

void MVGameManager::setPlayerVisualLv(int style) {
    // Not flushed here: the caller's next flush writes it.
    engine::Store::getInstance().setInt(MVSaveKey::kUserVisualLv, style);
}

// Each row takes three consecutive depths: row 2 has 6 behind the rope, 7 for the rope and 8 in
// front. `n` is a row number when `rope` is true and a party index otherwise.
int MVGameManager::getPartyZPos(int n, bool rope) const {
    // Per row: friends behind the rope, the rope, friends in front of it.
    if (rope) return n * 3 + 1;
    if (n < 0 || static_cast<size_t>(n) >= partyTemplates.size()) return 0;
    const MVPartyTemplate& row = partyTemplates[static_cast<size_t>(n)];
    return row.inFrontOfRope ? row.row * 3 + 2 : row.row * 3;
}
