#include "Core/QuantumMachine/RandomGenerator.h"

#include <random>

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

}  // namespace

void seed_random_generator19937(std::uint64_t seed) {
    thread_engine.engine.seed(seed);
    thread_engine.seeded = true;
}

double random_generator19937(double begin, double end) {
    constexpr double two_to_minus_64 = 0x1p-64;
    // Outputs within 2^10 of 2^64 round up to 1.0; they take the largest double below 1 instead.
    double unit = static_cast<double>(calling_thread_engine()()) * two_to_minus_64;
    if (unit >= 1.0) {
        unit = 0.9999999999999999;
    }
    return unit * (end - begin) + begin;
}

}  // namespace Vantor3
