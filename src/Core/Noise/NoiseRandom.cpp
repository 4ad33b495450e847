/*
 * Hands each thread its own Mersenne Twister, seeded from fresh_random_seed on first use.
 */
#include "Core/Noise/NoiseRandom.h"

#include "Core/Utilities/RandomSeed.h"

namespace Vantor3 {

std::mt19937_64& noise_circuit_engine() {
    thread_local std::mt19937_64 engine(fresh_random_seed());
    return engine;
}

}  // namespace Vantor3
