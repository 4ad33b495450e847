#pragma once

#include <cstddef>

namespace Vantor3 {

// Fills `draws[0, count)` with what `count` calls of random_generator19937(0.0, 1.0) on the calling thread
// would return, in the same order and leaving the engine in the same place, without a call per draw.
void fill_unit_draws(double* draws, std::size_t count);

}  // namespace Vantor3
