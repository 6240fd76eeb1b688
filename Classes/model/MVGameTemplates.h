#pragma once
// The game's fixed content: six constant tables built when the program loads. They hold no text;
// records built from them fetch their texts from the text table at that moment.
#include <vector>

#include "Classes/model/MVEnemyTemplete.h"
#include "Classes/model/MVGoldShopData.h"
#include "Classes/model/MVMapData.h"
#include "Classes/model/MVPartyTemplate.h"
#include "Classes/model/MVSkillTemplete.h"
#include "Classes/model/MVStoryData.h"

extern const std::vector<MVPartyTemplate> partyTemplates;  // 31: the pair, then the friends
extern const std::vector<MVEnemyTemplete> enemyTempletes;  // 55 vegetables
extern const std::vector<MVSkillTemplete> skillTempletes;  // 6 skills
extern const std::vector<MVMapData> mapTemplates;          // 20 fields
extern const std::vector<MVGoldShopData> shopTemplates;    // 16 seed-shop items
extern const std::vector<MVStoryData> storyTemplete;       // 128 story pages
