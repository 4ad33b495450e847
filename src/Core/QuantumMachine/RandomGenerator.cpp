#include "Core/QuantumMachine/RandomGenerator.h"

#include <algorithm>
#include <cstdint>

#include "Core/QuantumMachine/MersenneTwister64.h"
#include "Core/QuantumMachine/RandomGeneratorBlock.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/Utilities/RandomSeed.h"

namespace Vantor3 {
namespace {

struct ThreadEngine {
    MersenneTwister64 engine;
    bool seeded = false;
};

thread_local ThreadEngine thread_engine;

MersenneTwister64& calling_thread_engine() {
    if (!thread_engine.seeded) {
        thread_engine.engine.seed(fresh_random_seed());
        thread_engine.seeded = true;
    }
    return thread_engine.engine;
}

// The output as a double, rounded to nearest as a plain conversion rounds it. Both halves convert exactly
// and the sum rounds once, so the result is the same; it spares the branch on the top bit that the
// conversion of an unsigned 64-bit integer takes, which half of all outputs would mispredict.
double as_double(std::uint64_t output) {
    return static_cast<double>(static_cast<std::int64_t>(output >> 32)) * 0x1p32 +
           static_cast<double>(static_cast<std::int64_t>(output & 0xffffffffU));
}

// An engine output as a draw in [0, 1). Outputs within 2^10 of 2^64 round up to 1.0; they take the
// largest double below 1 instead.
double unit_draw(std::uint64_t output) {
    constexpr double two_to_minus_64 = 0x1p-64;
    return std::min(as_double(output) * two_to_minus_64, 0.9999999999999999);
}

}  // namespace

void seed_random_generator19937(std::uint64_t seed) {
    thread_engine.engine.seed(seed);
    thread_engine.seeded = true;
}

double random_generator19937(double begin, double end) {
    return unit_draw(calling_thread_engine()()) * (end - begin) + begin;
}

void fill_unit_draws(double* draws, std::size_t count) {
    calling_thread_engine().generate(draws, count, unit_draw);
}

}  // namespace Vantor3
