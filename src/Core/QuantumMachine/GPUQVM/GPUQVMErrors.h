/*
 * Holds the messages the GPU machine throws, so every throw site shares one wording. Fixed texts
 * are constants, and the messages that name numbers are built by small functions from the values
 * they are given.
 */
#pragma once

#include <cstddef>
#include <string>

// The fixed texts the GPU machine throws; failures of the device runtime carry the runtime's own text.

namespace gpuqvm_errors {

inline constexpr const char* gate_type = "gate type";
inline constexpr const char* matrix_too_large = "gate matrix is too large for GPUQVM";
inline constexpr const char* memory_out_of_range = "memory out of range";
inline constexpr const char* qubit_measure = "qubit measure error.";
inline constexpr const char* no_device = "can't find gpu.";
inline constexpr const char* no_state = "GPUQVM: no state has been prepared on the devices";
inline constexpr const char* amplitude_count =
    "GPUQVM: an initial state needs a power of two amplitudes, at least 2";
inline constexpr const char* no_qubits = "GPUQVM: a state needs at least one qubit";

inline std::string devices_unreachable(int a, int b) {
    return "GPUQVM: devices " + std::to_string(a) + " and " + std::to_string(b) +
           " cannot reach each other's memory";
}
inline std::string gate_qubits(size_t qubit_count) {
    return "GPUQVM: the qubits of a gate must be distinct and below the qubit count " +
           std::to_string(qubit_count);
}
// The size named is 2^(2k) for k targets, the entry count of a 2^k x 2^k matrix:
// gate_matrix_size(2, 9) reads "a gate on 2 target qubit(s) needs a matrix of 16 entries, not 9".
inline std::string gate_matrix_size(size_t targets, size_t entries) {
    return "GPUQVM: a gate on " + std::to_string(targets) + " target qubit(s) needs a matrix of " +
           std::to_string(size_t{1} << (2 * targets)) + " entries, not " + std::to_string(entries);
}
// Reports a qubit list whose length does not match the target count: gate_qubit_count(2, 3) reads
// "a gate on 2 target(s) was given 3 qubit(s)".
inline std::string gate_qubit_count(size_t targets, size_t qubits) {
    return "GPUQVM: a gate on " + std::to_string(targets) + " target(s) was given " + std::to_string(qubits) +
           " qubit(s)";
}

}  // namespace gpuqvm_errors
