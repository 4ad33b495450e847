#pragma once

#include <complex>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"

namespace Vantor3::HamiltonianPauli {

// What evolve_state_by_pauli_operator does, on a team of `team` threads (1: the calling thread) for every
// term, and with `caller` naming the entry in its errors.
void add_operator_product(const std::vector<std::complex<double>>& state, const PauliOperator& op,
                          std::vector<std::complex<double>>& out, int team, const char* caller);

}  // namespace Vantor3::HamiltonianPauli
