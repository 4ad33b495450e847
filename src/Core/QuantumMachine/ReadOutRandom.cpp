/*
 * Keeps one lazily seeded 64-bit Mersenne Twister per thread and maps each output to a double in
 * [0, 1).
 */
#include "Core/QuantumMachine/ReadOutRandom.h"

#include <random>

#include "Core/Utilities/RandomSeed.h"

namespace Vantor3 {

namespace {

struct ReadOutEngine {
    std::mt19937_64 engine;
    bool seeded = false;
};

thread_local ReadOutEngine read_out_engine;

}  // namespace

double read_out_uniform() {
    if (!read_out_engine.seeded) {
        read_out_engine.engine.seed(fresh_random_seed());
        read_out_engine.seeded = true;
    }
    // Outputs within 2^10 of 2^64 convert to 2^64 and scale to exactly 1.0, so they are held to
    // the largest double below 1.
    double unit = static_cast<double>(read_out_engine.engine()) * 0x1p-64;
    if (unit >= 1.0) {
        unit = 0.9999999999999999;
    }
    return unit;
}

void seed_read_out_engine(std::uint64_t seed) {
    read_out_engine.engine.seed(seed);
    read_out_engine.seeded = true;
}

}  // namespace Vantor3
