// The ad-settings reader: any text is taken whole or refused whole without fault; taken settings
// give every share a percentage within 0–100, and a draw for any placement names a network of the
// settings or none.
#include <string>

#include "Classes/store/MVAdFunc.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    const std::string text = glimmora::fuzz::text(data, size);
    if (!MVAdFunc::parseAdJson(text)) return 0;
    for (const MVAdData& placement : MVAdFunc::getInstance()->settings()) {
        int sum = 0;
        for (const MVAdShare& share : placement.shares) {
            if (share.percent < 0 || share.percent > 100) __builtin_trap();
            sum += share.percent;
        }
        const int drawn = MVAdFunc::getSSPID(placement.placement);
        if (drawn == -1) continue;
        bool known = false;
        for (const MVAdShare& share : placement.shares)
            known = known || share.network == drawn;
        if (!known) __builtin_trap();
    }
    return 0;
}
