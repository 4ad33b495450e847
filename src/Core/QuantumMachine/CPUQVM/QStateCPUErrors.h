#pragma once

// Every message the CPU state backend throws, in one place.
namespace Vantor3::qstate_cpu_errors {

inline constexpr const char* gate_type = "Error: gate type: ";
inline constexpr const char* init_state_size = "Error: init_state size.";
inline constexpr const char* init_state_qubits = "init_state qubits num error.";
inline constexpr const char* init_state_norm = "Error: init_state state.";
inline constexpr const char* cp_matrix_size = "_CP requires a 4x4 matrix (16 elements)";
inline constexpr const char* expectation_qubits = "get_expectation_value error";
inline constexpr const char* qubit_count_limit = "QStateCPU: the qubit count must be below 64";
inline constexpr const char* not_started =
    "QStateCPU: the state vector does not hold 2^n amplitudes for its qubit count n; start the state first";
inline constexpr const char* qubit_out_of_range = "QStateCPU: a qubit index is not below the qubit count";
inline constexpr const char* same_targets = "QStateCPU: the two target qubits are the same";
inline constexpr const char* matrix_too_small = "QStateCPU: the matrix holds too few entries";
inline constexpr const char* marginal_qubits =
    "QStateCPU: pmeasure takes fewer than 64 qubits, each below 64";
inline constexpr const char* insert_positions =
    "QStateCPU: insertion positions must be distinct and below 64";
// Followed by the count the kernel takes.
inline constexpr const char* fixed_target_count =
    "QStateCPU: the number of target qubits of this kernel must be ";

}  // namespace Vantor3::qstate_cpu_errors
