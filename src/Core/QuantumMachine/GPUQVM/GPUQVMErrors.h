#pragma once

// The fixed texts the GPU machine throws; failures of the device runtime carry the runtime's own text.

namespace gpuqvm_errors {

inline constexpr const char* gate_type = "gate type";
inline constexpr const char* matrix_too_large = "gate matrix is too large for GPUQVM";
inline constexpr const char* memory_out_of_range = "memory out of range";
inline constexpr const char* qubit_measure = "qubit measure error.";
inline constexpr const char* init_state_size = "Error: init_state size.";
inline constexpr const char* no_device = "can't find gpu.";
inline constexpr const char* no_state = "GPUQVM: no state has been prepared on the devices";
inline constexpr const char* amplitude_count = "GPUQVM: an initial state needs a power of two amplitudes, at least 2";
inline constexpr const char* no_qubits = "GPUQVM: a state needs at least one qubit";

}  // namespace gpuqvm_errors
