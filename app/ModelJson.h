#pragma once
// The game manager's public state and its records as JSON, described once: the dump's "manager"
// section is written from these, and tests read it back with the same names.
#include <nlohmann/json.hpp>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPartyData.h"
#include "Classes/model/MVShopData.h"
#include "Classes/model/MVSkillData.h"

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MVSkillData, index, level, state, time, duration, recovery, cost,
                                   isFreeStart)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MVPartyData, id, level, atk, lvUpCost, row, isSquid)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MVShopData, productId, priceText)
// isNowPause() is not a field: the dump adds it beside these.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MVGameManager, coin, gold, stage, map, index, playerLv, playerAtk,
                                   criticalRate, skillCount, cloneTimer, skills, waitCutLevels, partyList,
                                   partyLevels, partyCount, partyAtkTotal, enemyMaxHp, enemyHp, isBossStage,
                                   isSettled, bossTimeLeft, bossTimeLimit, isTrainingMode, trainingCount,
                                   openedEnemies, shopItems, bonusCharaShown, isDebugMode, transitionPause,
                                   popupPause, tutorialPause, adPause, dialogPause)
