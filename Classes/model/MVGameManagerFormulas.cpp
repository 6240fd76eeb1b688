// The economy: pure functions of a level or a stage number. Integer steps truncate as 32-bit int
// division does; products that could pass the int range are taken in double (or 64-bit) instead.
#include <cmath>
#include <cstdint>
#include <iterator>

#include "Classes/model/MVGameManager.h"

namespace {

constexpr double kSkillPowers[] = {3.0, 4.0, 0.5, 0.05, 4.0, 60.0};
constexpr double kSecondsPerDay = 86400.0;
constexpr double kAverageHarvestsPerDay = 96.0;

}  // namespace

double MVGameManager::getPlayerLvUpCost(int lv) {
    return std::pow(lv, 2.2) / 18.0 + 10.0;
}

double MVGameManager::getPartyLvUpCost(double base, int lv) {
    if (lv <= 0) return base;
    return base * 0.125 + static_cast<double>(lv) * lv;
}

double MVGameManager::getPlayerAtk(int lv) {
    // The factor lv / 100 + 1 steps at every hundred levels; level 50 adds a flat 500.
    int64_t atk = static_cast<int64_t>(lv) * (lv / 100 + 1) * 10;
    return static_cast<double>(atk) + (lv >= 50 ? 500.0 : 0.0);
}

double MVGameManager::getPartyAtk(double base, int lv) {
    // In double: a damaged save's level of INT_MIN must not overflow the step below level 1.
    return base + base / 10.0 * (static_cast<double>(lv) - 1.0);
}

double MVGameManager::getEnemyHp(int s) {
    // 64-bit: the last stages of int would pass the int range by the step of ten.
    const int64_t x = static_cast<int64_t>(s / 10) * 10 + 10;
    const int field = s / 40;
    double multiplier = 1.0;
    if (field > 9) {
        // From the eleventh field on the vegetables toughen by 40 % a field, up to five times.
        multiplier = 1.0 + 0.4 * (field - 9);
        if (multiplier >= 5.0) multiplier = 5.0;
    }
    return static_cast<double>(x) * x * multiplier;
}

double MVGameManager::getEnemyAverageEen(int s) {
    int q = s / 10;
    return static_cast<double>(q) * q + 100.0;
}

double MVGameManager::getEnemyEen(int s, bool boss) {
    return getEnemyAverageEen(s) * (boss ? 5.5 : 0.5);
}

double MVGameManager::getSkillLvUpCost(double base, int lv) {
    if (lv <= 1) return base;
    return base / 10.0 + static_cast<double>(lv) * lv;
}

double MVGameManager::getSkillPower(int i, int /*lv*/) {
    if (static_cast<unsigned>(i) >= std::size(kSkillPowers)) return 0.0;
    return kSkillPowers[i];
}

double MVGameManager::getBossHpRate() {
    return 8.0;
}

double MVGameManager::getBigBossHpRate() {
    return 12.0;
}

double MVGameManager::getBackgroundCoin(double seconds) const {
    return getBackgroundCoinAt(static_cast<int>(stageNum()), seconds);
}

double MVGameManager::getBackgroundCoinAt(int s, double seconds) {
    return getEnemyAverageEen(s) * kAverageHarvestsPerDay * (seconds / kSecondsPerDay);
}

void MVGameManager::setPlayerLv() {
    playerAtk = getPlayerAtk(playerLv);
}
