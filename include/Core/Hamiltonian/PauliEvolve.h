#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Hamiltonian/PauliTerm.h"

// Applying a Pauli operator to a state vector of 2^n amplitudes, bit q of an index being qubit q. A letter
// on a qubit the state does not have acts on |0>: Z there reads +1, while X or Y there is refused with
// std::invalid_argument, since the result would leave the state's space.
namespace Vantor3 {

// value *= (-i)^(y_count mod 4), exactly: the parts are exchanged and negated, never multiplied.
void add_y_phase(size_t y_count, std::complex<double>& value);

// out += scale * coef * P * state for the term's Pauli string P. out must hold at least state.size()
// entries and be another vector than state. threads below 2 keep the work on the calling thread; otherwise
// states above 512 amplitudes run on half the OpenMP threads.
void evolve_state(const std::vector<std::complex<double>>& state, const HamiltonianPauli::PauliTerm& term,
                  std::vector<std::complex<double>>& out, size_t threads, std::complex<double> scale);

// Resizes out to state.size() (keeping what it held) and adds H * state into it, term by term in index
// order. out must be another vector than state. An interruption (Core/Utilities/Interruption.h) between
// two terms leaves out partly summed.
void evolve_state_by_pauli_operator(const std::vector<std::complex<double>>& state, const PauliOperator& op,
                                    std::vector<std::complex<double>>& out);

// H * state through the operator's dense matrix, printing the operator, the state and the matrices to
// standard output for inspection. The state must span exactly the operator's qubits 0 .. max_qbit_idx().
std::vector<std::complex<double>> evolve_state_by_pauli_operator_v1(
    const std::vector<std::complex<double>>& state, const PauliOperator& op);

}  // namespace Vantor3

// One Pauli letter on qubit of a state of 2^qubit_count amplitudes, in place.
void X_evolove(std::vector<std::complex<double>>& state, const size_t& qubit_count, size_t qubit);
void Y_evolove(std::vector<std::complex<double>>& state, const size_t& qubit_count, size_t qubit);
void Z_evolove(std::vector<std::complex<double>>& state, const size_t& qubit_count, size_t qubit);
