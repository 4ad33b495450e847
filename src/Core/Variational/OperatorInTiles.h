#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/Hamiltonian/PauliMasks.h"
#include "Core/Hamiltonian/PauliOperator.h"

namespace Vantor3::adjoint_kernels {

// out += sum over the terms of factor * P * state, P given by its masks and factor holding the coefficient
// and the phase of its Y letters. The terms are gathered into groups whose flipped qubits fit a tile of
// tile_qubits qubits (every term without flips joins the first), and each group costs one pass over state
// and out instead of one per term. out and state have the same power-of-two length; every mask lies
// inside it.
void add_operator_in_tiles(const std::vector<std::complex<double>>& state,
                           const std::vector<HamiltonianPauli::PauliMasks>& masks,
                           const std::vector<std::complex<double>>& factors, std::vector<std::complex<double>>& out,
                           size_t tile_qubits);

// Re<state| sum of factor * P |state>, with the terms grouped as add_operator_in_tiles groups them: each
// group costs one read of state, and nothing is written to a second vector.
double expectation_in_tiles(const std::vector<std::complex<double>>& state,
                            const std::vector<HamiltonianPauli::PauliMasks>& masks,
                            const std::vector<std::complex<double>>& factors, size_t tile_qubits);

// lambda = H psi for the Hermitian part H of op, the operator with the real parts of its coefficients:
// E = Re<psi|op psi> reads nothing else, and an imaginary part left in lambda would add a term to the
// gradient that E does not have. Every term is checked, as evolve_state_by_pauli_operator checks it,
// before anything is written; the terms are applied in groups that share a pass.
void operator_times_state(const PauliOperator& op, const std::vector<std::complex<double>>& psi,
                          std::vector<std::complex<double>>& lambda);

// Re<psi|H psi> = <psi|H|psi> for the Hermitian part H of op, each term checked first; every letter of op
// must lie on a qubit of psi.
double hermitian_expectation(const PauliOperator& op, const std::vector<std::complex<double>>& psi);

}  // namespace Vantor3::adjoint_kernels
