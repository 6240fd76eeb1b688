#pragma once
// The game's only random source: 32-bit, seedable, so tests and scripts fix the draws.
#include <cstdint>

namespace engine {

class Random {
  public:
    static void seed(uint32_t seed);
    static uint32_t next();  // uniform over 0 … 2^32 − 1
    static int range(int lowInclusive, int highInclusive);
    static float uniform01();  // [0, 1)
    static int rand();         // 0 … RAND_MAX, as the C library's rand()
    // Where the sequence stands: a look ahead at coming draws puts it back, so the same numbers follow.
    static uint64_t position();
    static void setPosition(uint64_t position);
};

}  // namespace engine
