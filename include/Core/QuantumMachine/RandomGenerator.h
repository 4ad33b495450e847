#pragma once

namespace Vantor3 {

// A uniform draw in [begin, end) from the calling thread's own 64-bit Mersenne Twister. Each thread's
// engine is seeded at that thread's first draw from the clock mixed with a process-wide engine count; one
// draw takes one engine output.
double random_generator19937(double begin, double end);

}  // namespace Vantor3
