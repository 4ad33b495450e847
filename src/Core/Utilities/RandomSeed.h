#pragma once

#include <cstdint>

namespace Vantor3 {

// The seed of a newly created random engine: the clock mixed with the engine's ordinal, taken from one
// process-wide counter. Engines created in the same clock tick, on one thread or on many, start apart.
std::uint64_t fresh_random_seed();

// The mixing itself, apart from the clock and the counter so that it can be tested: for one clock reading,
// distinct ordinals give distinct seeds.
std::uint64_t random_seed(std::uint64_t clock_ticks, std::uint64_t ordinal);

}  // namespace Vantor3
