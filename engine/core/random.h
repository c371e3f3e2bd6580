#pragma once
// The seedable random source of the game (--seed N makes a run repeatable).

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform integer in [min, max); min itself when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max], both ends included.
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float Value() { return Range(0.0f, 1.0f); }
    static std::mt19937_64& Generator();
};

}  // namespace engine
