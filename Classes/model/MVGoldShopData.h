#pragma once
// A seed-shop item. Texts are filled by MVGameManager::getGoldShopData.
#include <string>

struct MVGoldShopData {
    enum Type {
        kConvertToCoin = 0,
        kResetWait = 1,
        kCoinGain = 2,
        kWaitCut = 3,
        kFreeGold = 4,
        kBuyGold = 5,
    };

    std::string title;
    int price = 0;  // golden seeds
    int type = 0;
    int target = 0;  // skill index for kResetWait and kWaitCut
    std::string label;
};
