#pragma once

#include <cstdint>

namespace Vantor3 {

// A uniform draw in [0, 1) from the calling thread's read-out engine, a 64-bit Mersenne Twister kept
// apart from the measurement engine so that read-out errors do not shift the measurement draws. Each
// thread's engine is seeded at its first draw from the clock mixed with a process-wide engine count.
double read_out_uniform();

// Reseeds the calling thread's read-out engine, so that a test can replay read-out draws.
void seed_read_out_engine(std::uint64_t seed);

}  // namespace Vantor3
