#pragma once

// The checks the kernel entries make once per call, before any amplitude is touched, and the texts of
// the errors they raise (std::runtime_error).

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

}  // namespace Vantor3::Kernels
