#include <omp.h>

#include <algorithm>

#include "Core/Hamiltonian/Expval.h"
#include "Core/Hamiltonian/PauliEvolve.h"
#include "Core/Hamiltonian/PauliKernels.h"
#include "Core/Hamiltonian/PauliMasks.h"

namespace Vantor3 {

double expval_pauli(const std::vector<std::complex<double>>& state, const HamiltonianPauli::PauliTerm& term,
                    size_t threads, std::complex<double> phase) {
    constexpr const char* caller = "expval_pauli";
    const size_t qubit_count = HamiltonianPauli::state_qubit_count(state.size(), caller);
    const HamiltonianPauli::PauliMasks masks = HamiltonianPauli::pauli_masks(term, qubit_count, caller);
    if (masks.is_identity()) return term.coef().real();
    add_y_phase(masks.y_count, phase);
    const size_t available = static_cast<size_t>(std::max(1, omp_get_max_threads()));
    const int team = static_cast<int>(threads <= 1 ? 1 : std::min(threads, available));
    return HamiltonianPauli::pauli_term_expectation(state.data(), state.size(), masks, phase, team) *
           term.coef().real();
}

}  // namespace Vantor3
