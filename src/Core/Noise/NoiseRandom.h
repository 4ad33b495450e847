#pragma once

#include <random>

namespace Vantor3 {

// The engine behind the Pauli draws of error circuits: one per thread, seeded on its first use in that
// thread from the clock mixed with a process-wide engine count. Tests reseed it to make draws reproducible.
std::mt19937_64& noise_circuit_engine();

}  // namespace Vantor3
