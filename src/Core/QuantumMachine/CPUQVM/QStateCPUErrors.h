#pragma once

// Every message the CPU state backend throws of its own, in one place. The faults it shares with the
// kernel entries (a state not started, a qubit out of range, a repeated target, a matrix too small) read
// as Core/Kernels/GateArgumentChecks words them, whatever the number of targets.
namespace Vantor3::qstate_cpu_errors {

inline constexpr const char* gate_type = "Error: gate type: ";
inline constexpr const char* init_state_size = "Error: init_state size.";
inline constexpr const char* init_state_qubits = "init_state qubits num error.";
inline constexpr const char* init_state_norm = "Error: init_state state.";
inline constexpr const char* cp_matrix_size = "_CP requires a 4x4 matrix (16 elements)";
inline constexpr const char* expectation_qubits = "get_expectation_value error";
inline constexpr const char* qubit_count_limit = "QStateCPU: the qubit count must be below 64";
inline constexpr const char* marginal_qubits =
    "QStateCPU: pmeasure takes fewer than 64 qubits, each below 64";
inline constexpr const char* insert_positions =
    "QStateCPU: insertion positions must be distinct and below 64";
// Followed by the count the kernel takes.
inline constexpr const char* fixed_target_count =
    "QStateCPU: the number of target qubits of this kernel must be ";

}  // namespace Vantor3::qstate_cpu_errors
