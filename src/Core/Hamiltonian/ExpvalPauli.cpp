/*
 * Computes one Pauli term's expectation on a state vector. The qubit count comes from the state's
 * size, and the term is turned into bit masks. The phase is adjusted for the term's Y letters, and
 * the amplitude pass uses a thread team sized from the state length and the request. The result is
 * scaled by the real part of the term's coefficient.
 */
#include "Core/Hamiltonian/Expval.h"
#include "Core/Hamiltonian/PauliEvolve.h"
#include "Core/Hamiltonian/PauliKernels.h"
#include "Core/Hamiltonian/PauliMasks.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3 {

double expval_pauli(const std::vector<std::complex<double>>& state, const HamiltonianPauli::PauliTerm& term,
                    size_t threads, std::complex<double> phase) {
    constexpr const char* caller = "expval_pauli";
    // Derived from the number of amplitudes; a length the helper does not accept is refused under
    // this caller's name.
    const size_t qubit_count = HamiltonianPauli::state_qubit_count(state.size(), caller);
    const HamiltonianPauli::PauliMasks masks = HamiltonianPauli::pauli_masks(term, qubit_count, caller);
    // An identity term needs no pass over the state; its expectation is its real coefficient.
    if (masks.is_identity()) return term.coef().real();
    // Each Y letter contributes a factor to the phase before the pass, so the kernel can work from
    // bit flips alone.
    add_y_phase(masks.y_count, phase);
    const auto amplitudes = static_cast<std::int64_t>(state.size());
    // The request is first bounded by the amplitude count, then fitted to the pass, so a small
    // state gets a smaller team.
    const int team =
        Kernels::pauli_pass_thread_count(amplitudes, Kernels::requested_thread_count(amplitudes, threads));
    return HamiltonianPauli::pauli_term_expectation(state.data(), state.size(), masks, phase, team) *
           term.coef().real();
}

}  // namespace Vantor3
