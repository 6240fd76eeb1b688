// Animation files: any text is read or refused; what is read evaluates at every kind of frame,
// including ones that are not numbers.
#include <cmath>
#include <limits>

#include "Classes/ss/AnimationData.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    std::string error;
    auto pack = ss::parseDataPack(glimmora::fuzz::text(data, size), "fuzz.json", &error);
    if (!pack) return 0;
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -1.f, 1e30f};
    for (const ss::AnimationData& anim : pack->animations) {
        for (size_t part = 0; part < anim.parts.size(); ++part) {
            for (int f = 0; f < anim.frames && f < 64; ++f) {
                ss::PartState s = anim.evaluate(part, static_cast<float>(f) + 0.5f);
                if (s.image < -1 || s.image >= static_cast<int>(pack->images.size())) __builtin_trap();
            }
            for (float f : odd)
                anim.evaluate(part, f);
        }
    }
    return 0;
}
