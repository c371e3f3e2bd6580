/*
 * Draws all numbers from one shared generator, seeded by the system until Seed is called; each
 * draw advances it, so a repeatable run also needs the same order of calls.
 */
#include "engine/core/random.h"

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 gen(std::random_device{}());
    return gen;
}

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both bounds, hence the - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // 24 random bits mapped onto [0, 1] so that both ends can come out.
    uint32_t bits = static_cast<uint32_t>(Generator()() >> 40);
    // The divisor is the largest 24-bit value, so t can be exactly 1.
    float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    float v = minInclusive + (maxInclusive - minInclusive) * t;
    return v > maxInclusive ? maxInclusive : v;
}

}  // namespace engine
