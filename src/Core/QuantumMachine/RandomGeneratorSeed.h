#pragma once

#include <cstdint>

namespace Vantor3 {

// Reseeds the calling thread's engine of random_generator19937, so that a test can replay the draws of
// measurements and Kraus choices made on that thread.
void seed_random_generator19937(std::uint64_t seed);

}  // namespace Vantor3
