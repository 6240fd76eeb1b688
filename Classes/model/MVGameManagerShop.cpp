// Seed-shop items and the values of the two permanent upgrades.
#include <algorithm>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "engine/store/Store.h"

namespace {

// Each upgrade level is worth 10 percentage points, so five levels come to exactly kMaxPercentage.
// The two constants have to change together, or the shop would show a different figure from the
// one the last level gives.
constexpr int kMaxUpgradeLevel = 5;
constexpr int kMaxPercentage = 50;
constexpr double kConversionHarvests = 50.0;

constexpr int kTextConvert = 247;
constexpr int kTextResetWait = 248;
constexpr int kTextCoinGain = 249;
constexpr int kTextWaitCut = 250;
constexpr int kTextFreeGold = 245;
constexpr int kTextBuyGold = 246;
constexpr int kLabelResetWait = 547;
constexpr int kLabelCoinGain = 548;
constexpr int kLabelWaitCut = 549;

const std::string kPercentMark = "◯";

// The texts carry the mark where the number belongs, so a translation may put it anywhere in the
// sentence.
std::string withPercentage(int text, int percentage) {
    return MVUtil::replace(MVLang::lang(text), kPercentMark, std::to_string(percentage));
}

}  // namespace

std::vector<MVGoldShopData> MVGameManager::getGoldShopList() const {
    return shopTemplates;
}

// Read from the store on each call, with no copy kept in a member, so a level just bought or
// merged from the save counts from the next call on.
int MVGameManager::getCoinScaleLevel() const {
    return engine::Store::getInstance().getInt(MVSaveKey::kGetCoinScale, 0);
}

// Fills the texts into a copy, so the shared templates stay without text. An index outside the
// list gives a default item whose title and label are empty.
MVGoldShopData MVGameManager::getGoldShopData(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= shopTemplates.size()) return MVGoldShopData();
    MVGoldShopData item = shopTemplates[static_cast<size_t>(i)];
    switch (item.type) {
        case MVGoldShopData::kConvertToCoin:
            item.title = MVLang::lang(kTextConvert);
            break;
        case MVGoldShopData::kResetWait:
            item.title = MVLang::lang(kTextResetWait);
            item.label = MVLang::lang(kLabelResetWait);
            break;
        // At level 2 the item shows 30, the figure of level 3. At the top level there is no next
        // step, so it shows 50.
        case MVGoldShopData::kCoinGain: {
            // The number shown is what the next purchase reaches.
            const int p = isGoldShopMax(MVGoldShopData::kCoinGain, 0)
                              ? kMaxPercentage
                              : getGoldShopValueInteger(MVGoldShopData::kCoinGain, getCoinScaleLevel() + 1);
            item.title = withPercentage(kTextCoinGain, p);
            // When the text table has no label for this item, the finished title stands in, with
            // its number already filled in.
            item.label =
                MVLang::lang(kLabelCoinGain).empty() ? item.title : withPercentage(kLabelCoinGain, p);
            break;
        }
        case MVGoldShopData::kWaitCut: {
            // A target that fits no skill reads as level 0. isGoldShopMax answers false for it
            // too, so such an item shows 10.
            const bool inRange = item.target >= 0 && static_cast<size_t>(item.target) < waitCutLevels.size();
            const int level = inRange ? waitCutLevels[static_cast<size_t>(item.target)] : 0;
            const int p = isGoldShopMax(MVGoldShopData::kWaitCut, item.target)
                              ? kMaxPercentage
                              : getGoldShopValueInteger(MVGoldShopData::kWaitCut, level + 1);
            item.title = withPercentage(kTextWaitCut, p);
            item.label = withPercentage(kLabelWaitCut, p);
            break;
        }
        case MVGoldShopData::kFreeGold:
            item.title = MVLang::lang(kTextFreeGold);
            break;
        case MVGoldShopData::kBuyGold:
            item.title = MVLang::lang(kTextBuyGold);
            break;
        default:
            break;
    }
    // The seed conversion and both gold items set no label above, so their title serves as the
    // label.
    if (item.label.empty()) item.label = item.title;
    return item;
}

// For the two upgrades n is the level, and the result is a factor: level 5 gives 1.5 for coins and
// 0.5 for recovery times. The conversion ignores n and goes by the current stage, so its amount
// can differ between two calls.
double MVGameManager::getGoldShopValue(int type, int n) const {
    // The factors are single-precision numbers, as the coins and the skill clock use them.
    const float level = static_cast<float>(n);
    switch (type) {
        case MVGoldShopData::kConvertToCoin:
            return getEnemyAverageEen(static_cast<int>(stageNum())) * kConversionHarvests;
        case MVGoldShopData::kCoinGain:
            return static_cast<double>(1.0f + 0.1f * level);
        case MVGoldShopData::kWaitCut:
            return static_cast<double>(1.0f - 0.1f * level);
        default:
            return 0.0;
    }
}

int MVGameManager::getGoldShopValueInteger(int type, int n) const {
    switch (type) {
        case MVGoldShopData::kConvertToCoin: {
            const double amount = getGoldShopValue(type, n);
            // Converting a double beyond the int range is undefined in C++, so larger amounts stop
            // at the highest int.
            return amount < 2147483647.0 ? static_cast<int>(amount) : 2147483647;
        }
        case MVGoldShopData::kCoinGain:
        case MVGoldShopData::kWaitCut:
            return std::min(10 * n, kMaxPercentage);
        default:
            return 0;
    }
}

// Only the two permanent upgrades can be full; any other type, or a target without a skill,
// answers false. The test is "at least", so a stored level above five counts as full too.
bool MVGameManager::isGoldShopMax(int type, int target) const {
    if (type == MVGoldShopData::kCoinGain) return getCoinScaleLevel() >= kMaxUpgradeLevel;
    if (type == MVGoldShopData::kWaitCut) {
        if (target < 0 || static_cast<size_t>(target) >= waitCutLevels.size()) return false;
        return waitCutLevels[static_cast<size_t>(target)] >= kMaxUpgradeLevel;
    }
    return false;
}
