// The ad-settings reader: any text is taken whole or refused whole without fault; taken settings
// give every share a percentage within 0–100, and a draw for any placement picks what its first
// entry says (a repeated placement id is decided by its first entry, as the game reads it): the
// first share whose running sum of percentages passes the draw, or none when the sum stays at or
// below it.
#include <string>

#include "Classes/services/MVAdFunc.h"
#include "engine/time/Random.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// What a draw of `r` (0–99) must give for these shares.
int expectedNetwork(const MVAdData& placement, int r) {
    long sum = 0;
    for (const MVAdShare& share : placement.shares) {
        sum += share.percent;
        if (sum > r) return share.network;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    const std::string text = glimmora::fuzz::text(data, size);
    if (!MVAdFunc::parseAdJson(text)) return 0;
    const auto& settings = MVAdFunc::getInstance()->settings();
    for (size_t i = 0; i < settings.size(); ++i) {
        const MVAdData& placement = settings[i];
        long sum = 0;
        for (const MVAdShare& share : placement.shares) {
            if (share.percent < 0 || share.percent > 100) __builtin_trap();
            sum += share.percent;
        }
        bool first = true;
        for (size_t j = 0; j < i && first; ++j)
            first = settings[j].placement != placement.placement;
        if (!first) continue;  // a later entry of a repeated id is never drawn from
        // A few draws: three fixed seeds and one from the input.
        for (uint32_t seed : {1u, 2u, 3u, static_cast<uint32_t>(size)}) {
            engine::Random::seed(seed);
            const int r = static_cast<int>(engine::Random::next() % 100);
            engine::Random::seed(seed);
            const int drawn = MVAdFunc::getSSPID(placement.placement);
            if (drawn != expectedNetwork(placement, r)) __builtin_trap();
            // Shares summing to 100 or more always name a network; none at all never do.
            if (sum >= 100 && drawn == -1) __builtin_trap();
            if (sum == 0 && drawn != -1) __builtin_trap();
        }
    }
    return 0;
}
