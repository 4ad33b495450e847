#pragma once

// The checks a public entry makes once per call before it hands a gate to the kernel entries of
// KernelDispatch.h, which trust their arguments, and the texts of the errors they raise
// (std::runtime_error).

#include <cstddef>
#include <vector>

namespace Vantor3::Kernels {

// The state must hold exactly 2^qubit_num amplitudes (a state moved out or never started holds none).
void check_state_size(std::size_t amplitudes, std::size_t qubit_num);

void check_qubit(std::size_t qubit, std::size_t qubit_num);

// At least one target, all distinct and below qubit_num.
void check_targets(const std::vector<std::size_t>& targets, std::size_t qubit_num);

// Fused kernels read the first `needed` entries of their matrix.
void check_matrix_entries(std::size_t entries, std::size_t needed);

// After check_state_size. check_targets; controls below qubit_num; a matrix of 4^k entries.
void check_dense_gate(std::size_t qubit_num, const std::vector<std::size_t>& targets,
                      const std::vector<std::size_t>& controls, std::size_t matrix_entries);

// Everything apply_dense_gate relies on: check_state_size, then check_dense_gate.
void check_dense_gate_call(std::size_t amplitudes, std::size_t qubit_num,
                           const std::vector<std::size_t>& targets, const std::vector<std::size_t>& controls,
                           std::size_t matrix_entries);

// Everything single_qubit_gate_fusion relies on.
void check_one_qubit_fusion(std::size_t amplitudes, std::size_t qubit_num, std::size_t qubit,
                            std::size_t matrix_entries);

// Everything double_ and triple_qubit_gate_fusion rely on. With fewer than 2 qubits those do nothing, and
// there is nothing to check.
void check_two_qubit_fusion(std::size_t amplitudes, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                            std::size_t matrix_entries);

}  // namespace Vantor3::Kernels
