#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/Hamiltonian/PauliTerm.h"

namespace Vantor3 {

// Re(coef) * Re(<state| phase * P |state>) for the term's Pauli string P, on threads OpenMP threads (at
// most the available ones; 0 or 1 keep the work on the calling thread). The state's missing qubits are |0>:
// a Z letter there reads +1, an X or Y letter there is refused with std::invalid_argument. A term without
// letters gives Re(coef) whatever the state.
double expval_pauli(const std::vector<std::complex<double>>& state, const HamiltonianPauli::PauliTerm& term,
                    size_t threads, std::complex<double> phase);

}  // namespace Vantor3
