#pragma once

#include <random>

namespace Vantor3 {

// The engine behind the Pauli draws of error circuits: one per thread, seeded from the system clock
// on its first use in that thread. Tests reseed it to make draws reproducible.
std::mt19937_64& noise_circuit_engine();

}  // namespace Vantor3
