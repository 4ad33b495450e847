/*
 * Each function builds one std::runtime_error but does not throw it, so callers write throw
 * Errors::name(...). Those taking a number or string fold it into the message.
 */
#pragma once

// The error texts of the matrices and unitaries of circuits, in one place.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Vantor3::QuantumInformation::Errors {

// position_in throws this when the qubit is missing from the sorted block list.
inline std::runtime_error qubit_outside_block(size_t qubit) {
    return std::runtime_error("Error: qubit " + std::to_string(qubit) +
                              " of a gate is not among the block's qubits.");
}

inline std::runtime_error repeated_qubit_positions() {
    return std::runtime_error("Repeated qubit positions found.");
}

// Every refusal in Matrix::convert passes through convert_error to this one message shape.
inline std::runtime_error convert_failed(const std::string& requirement, const std::string& problem) {
    return std::runtime_error("Error: \t<Code Pos> : MatrixInterface Matrix::convert\n\t<Requirement>: " +
                              requirement + "\n\t<Problem>: " + problem + "\n");
}

inline std::runtime_error multiplied_shapes_differ() {
    return std::runtime_error(
        "Error.\n\t<Code Pos> MatrixInterface matrix_multply_on_left\n\t<Request> col_total() == "
        "other.row_total() \n\t<Problem>Here,col_total() != other.row_total()\n");
}

inline std::runtime_error subsystem_order_not_a_permutation() {
    return std::runtime_error(
        "Error: both subsystem orders must list each of the subsystems 0 .. dims.size()-1 once.");
}

inline std::runtime_error empty_subsystem() {
    return std::runtime_error("Error: every subsystem total must be at least 1.");
}

inline std::runtime_error empty_qubit_list_for_constructor() {
    return std::runtime_error(
        "\nError: \t<Code Pos> : Unitary Unitary::Unitary\n\t<Requirement>: The input "
        "all_qbits_with_order.size() shuldn't be 0.\n\t<Problem>:Here, all_qbits_with_order.size() == 0.\n");
}

// qubit_count here is the circuit's highest qubit index plus one, not the number of distinct
// qubits.
inline std::runtime_error circuit_too_large(size_t qubit_count) {
    return std::runtime_error("Unitary: a circuit on " + std::to_string(qubit_count) +
                              " qubits is too large for its unitary matrix");
}

inline std::runtime_error gate_qubit_not_listed() {
    return std::runtime_error(
        "\nError:\n\t<Code Pos>Unitary Unitary::from_gate\n\t<Requstment>qgate's qbits must be in "
        "all_qbits_with_order.\n\t<Problem>Here,some qbits of qgate aren't in all_qbits_with_order..\n");
}

inline std::runtime_error barrier_too_wide(size_t qubit_count) {
    return std::runtime_error("Unitary::from_gate: a barrier over " + std::to_string(qubit_count) +
                              " qubits is too wide for a matrix");
}

// The gate kind arrives as its enum value cast to int, so the message shows a number rather than a
// name.
inline std::runtime_error unsupported_gate_type(int type) {
    return std::runtime_error(
        "\nError: \t<Code Pos> : Unitary Unitary::from_gate\n\t<Problem>:Don't support the GateType with "
        "enum val :" +
        std::to_string(type) + "\n");
}

inline std::runtime_error empty_qubit_list_for_circuit() {
    return std::runtime_error(
        "\nError:\n\t<Code Pos>Unitary Unitary::from_circuit\n\t<Requstment>all_qbits_with_order.size() "
        "shuldn't be 0\n\t<Problem>Here,all_qbits_with_order.size() == 0.\n");
}

// This is used when a circuit has no gates and the identity over the listed qubits would exceed 31
// qubits.
inline std::runtime_error too_many_listed_qubits(size_t qubit_count) {
    return std::runtime_error("Unitary::from_circuit: " + std::to_string(qubit_count) +
                              " qubits are too many for a matrix");
}

}  // namespace Vantor3::QuantumInformation::Errors
