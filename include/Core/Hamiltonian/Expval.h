#pragma once

#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "Core/Hamiltonian/Hamiltonian.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Hamiltonian/PauliTerm.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

// Re(coef) * Re(<state| phase * P |state>) for the term's Pauli string P, on threads OpenMP threads (at
// most the available ones; 0 or 1 keep the work on the calling thread). The state's missing qubits are |0>:
// a Z letter there reads +1, an X or Y letter there is refused with std::invalid_argument. A term without
// letters gives Re(coef) whatever the state.
double expval_pauli(const std::vector<std::complex<double>>& state, const HamiltonianPauli::PauliTerm& term,
                    size_t threads, std::complex<double> phase);

// <psi|H|psi> for the state psi that prog prepares, with only the real parts of the coefficients counted.
//
// Without an enabled noise model the program's gates run once and every term is evaluated exactly on the
// final state, on min(used_threads, available) threads; shots are not used.
//
// With one, every term with letters is estimated from `shots` noisy runs of the program's gates followed by
// a change into the term's basis and the program's measurements (one per used qubit, qubit q into bit q,
// with a warning on standard error, when it has none). Each letter's qubit must be kept by a classical bit
// (measured into a bit that no later measurement of another qubit overwrites), and shots must be at least 1
// when a term has letters; otherwise std::invalid_argument, before anything runs. On the CPU machine the
// runs share min(used_threads, available) threads, and a seeded estimate is the same on any thread count.
//
// backend "CPU" simulates on CPUQVM<double>; "GPU" on GPUQVM, falling back to the CPU with a message on
// standard error when the GPU machine fails. Any other text is reported and the CPU machine used.
//
// Whatever the model, a shot count above PTRDIFF_MAX (a negative number wrapped to a size_t) is refused
// with std::invalid_argument naming the function, before anything runs; so are the other entries below.
template <typename T>
double expval_pauli_operator(const QProg& prog, const PauliOperator& op, size_t shots, NoiseModel model,
                             size_t used_threads, std::string backend);

// expval_pauli_operator with the Hamiltonian's operator.
template <typename T>
double expval_hamiltonian(const QProg& prog, const Hamiltonian& hamiltonian, size_t shots, NoiseModel model,
                          size_t used_threads, std::string backend);

// The computation behind expval_pauli_operator on a fresh machine of type Machine (CPUQVM<double> or
// GPUQVM), without a fallback: whatever the machine throws passes to the caller.
template <typename Machine>
double expval_pauli_operator_core(const QProg& prog, const PauliOperator& op, size_t shots, NoiseModel model,
                                  size_t used_threads);

extern template double expval_pauli_operator<double>(const QProg&, const PauliOperator&, size_t, NoiseModel,
                                                     size_t, std::string);
extern template double expval_hamiltonian<double>(const QProg&, const Hamiltonian&, size_t, NoiseModel,
                                                  size_t, std::string);

}  // namespace Vantor3
