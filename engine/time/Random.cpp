#include "engine/time/Random.h"

#include <cstdlib>
#include <random>

namespace engine {
namespace {

// PCG32 (PCG-XSH-RR, M. E. O'Neill): a 64-bit linear congruential state, output by an xorshift and a
// data-dependent rotation. Small, fast and good enough for game draws; sequences are reproducible
// from the seed on every platform.
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;  // odd: the one stream the game uses

struct Pcg32 {
    uint64_t state = 0;

    uint32_t next() {
        uint64_t old = state;
        state = old * kMultiplier + kIncrement;
        auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    void seed(uint32_t s) {
        state = 0;
        next();
        state += s;
        next();
    }
};

Pcg32& generator() {
    // Unseeded runs draw differently each launch, as players expect; tests and scripts seed.
    static Pcg32 g = [] {
        Pcg32 p;
        p.seed(std::random_device{}());
        return p;
    }();
    return g;
}

}  // namespace

void Random::seed(uint32_t seed) {
    generator().seed(seed);
}

uint32_t Random::next() {
    return generator().next();
}

int Random::range(int lowInclusive, int highInclusive) {
    if (highInclusive <= lowInclusive) return lowInclusive;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(highInclusive) - lowInclusive) + 1;
    if (span > 0xffffffffULL) return static_cast<int>(static_cast<int64_t>(lowInclusive) + next());
    auto bound = static_cast<uint32_t>(span);
    // Rejecting the low remainder keeps every value equally likely.
    uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
    uint32_t r;
    do {
        r = next();
    } while (r < threshold);
    return static_cast<int>(static_cast<int64_t>(lowInclusive) + r % bound);
}

float Random::uniform01() {
    // 24 bits fill a float's mantissa exactly, so the result never rounds up to 1.
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

uint64_t Random::position() {
    return generator().state;
}

void Random::setPosition(uint64_t position) {
    generator().state = position;
}

int Random::rand() {
    return static_cast<int>(static_cast<uint64_t>(next()) % (static_cast<uint64_t>(RAND_MAX) + 1));
}

}  // namespace engine
