#include "Core/QuantumMachine/RandomGenerator.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "Core/QuantumMachine/RandomGeneratorBlock.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/Utilities/RandomSeed.h"

namespace Vantor3 {
namespace {

struct ThreadEngine {
    std::mt19937_64 engine;
    bool seeded = false;
};

thread_local ThreadEngine thread_engine;

std::mt19937_64& calling_thread_engine() {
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

// One engine output as a draw in [0, 1). Outputs within 2^10 of 2^64 round up to 1.0; they take the
// largest double below 1 instead.
double unit_draw(std::mt19937_64& engine) {
    constexpr double two_to_minus_64 = 0x1p-64;
    return std::min(as_double(engine()) * two_to_minus_64, 0.9999999999999999);
}

}  // namespace

void seed_random_generator19937(std::uint64_t seed) {
    thread_engine.engine.seed(seed);
    thread_engine.seeded = true;
}

double random_generator19937(double begin, double end) {
    return unit_draw(calling_thread_engine()) * (end - begin) + begin;
}

void fill_unit_draws(double* draws, std::size_t count) {
    std::mt19937_64& engine = calling_thread_engine();
    for (std::size_t i = 0; i < count; ++i) {
        draws[i] = unit_draw(engine);
    }
}

}  // namespace Vantor3
