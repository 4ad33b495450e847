#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The texts of the errors the machine layer throws of its own (the program walk, Kraus operations,
// read-out, results), in one place. The backends keep theirs beside them: QStateCPUErrors.h,
// MPSErrors.h, GPUQVMErrors.h.
namespace Vantor3::machine_errors {

inline constexpr const char* repeated_qubits = "Repeated qubit positions found.";
inline constexpr const char* no_targets = "gate.qubits_num() == 0.";
inline constexpr const char* control_beyond_state =
    "process_gate: a control qubit is not below the qubit count.";
inline std::string kraus_without_weight(const std::vector<size_t>& qubits) {
    std::string listed;
    for (size_t qubit : qubits) {
        listed += (listed.empty() ? "" : ", ") + std::to_string(qubit);
    }
    return "Karus on qubits [" + listed +
           "]: every Kraus operator has weight zero on the state, so no branch can be drawn.";
}
inline constexpr const char* kraus_qubits =
    "Karus: a Kraus operation acts on one qubit or on two distinct qubits.";
inline constexpr const char* kraus_matrices =
    "Karus: a Kraus operation needs at least one matrix of 4^qubits entries.";
inline constexpr const char* kraus_not_finite =
    "Karus: the entries of a Kraus operation must be finite numbers.";
inline constexpr const char* read_out_row_weight =
    "The read-out matrix row of the measured outcome has no positive weight.";
inline constexpr const char* read_out_row_missing =
    "The read-out matrix has no row for the measured outcome.";
inline constexpr const char* shots_without_weight = "The final state has no weight to draw shots from.";
inline constexpr const char* evolve_without_state =
    "CPUQVM::evolve: there is no state to evolve; start one with init_state first.";
inline constexpr const char* evolve_initial_state =
    "CPUQVM::evolve: the initial state holds more amplitudes than the current state.";
// The texts the standard library gives for the same faults.
inline constexpr const char* not_a_bit_string = "stoull";
inline constexpr const char* vector_too_large = "cannot create std::vector larger than max_size()";
inline constexpr const char* qubits_list = "qubits_list arg error.";
inline std::string qubit_listed_twice(const char* function, size_t qubit) {
    return std::string(function) + ": qubit " + std::to_string(qubit) + " is listed twice.";
}

}  // namespace Vantor3::machine_errors
