#pragma once
// An in-app product as the host delivers it.
#include <string>

struct MVShopData {
    std::string priceText;  // shown on the buy button, as the host localised it
    std::string productId;  // passed back to the host to buy
};
