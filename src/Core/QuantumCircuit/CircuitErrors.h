/*
 * Fixed messages are constant C strings. Messages that name a gate, qubit, size or value are
 * inline functions that return a std::string, built with fmt::format or by concatenating
 * std::to_string, so a caller passes only the values. Being inline, the header can be included
 * from every source that throws them.
 */
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

// The texts of the errors the circuit model throws (gates, circuits, programs, registers and their
// matrices), in one place.
namespace Vantor3::circuit_errors {

// Gates
inline std::string invalid_gate_type(int type) { return "invalid gate type : " + std::to_string(type); }
// too_few_matrix_parameters("U3", 1, 3) gives "too few parameters for gate U3: 1 of 3".
inline std::string too_few_matrix_parameters(std::string_view gate, size_t given, size_t needed) {
    return fmt::format("too few parameters for gate {}: {} of {}", gate, given, needed);
}
inline std::string wrong_matrix_target_count(std::string_view gate, size_t given, size_t needed) {
    return fmt::format("wrong number of target qubits for gate {}: {}, not {}", gate, given, needed);
}
inline constexpr const char* matrix_not_square = "matrix U not square";
inline constexpr const char* no_qubits_given = "no control or target qubits given";
// qubit_given_twice_among_all(3) gives "qubit 3 is given more than once among controls and
// targets".
inline std::string qubit_given_twice_among_all(size_t qubit) {
    return fmt::format("qubit {} is given more than once among controls and targets", qubit);
}
// The side is signed, like a matrix row count: matrix_side_mismatch(4, 1) gives "matrix U of side
// 4 does not act on 1 target qubits".
inline std::string matrix_side_mismatch(long side, size_t targets) {
    return fmt::format("matrix U of side {} does not act on {} target qubits", side, targets);
}
// The depth is a signed int, so a negative depth can be reported; the text names the allowed range
// as 0 to positions.
inline std::string combination_depth(int depth, size_t positions) {
    return fmt::format("generateCombinations: depth {} outside 0 to {}", depth, positions);
}
inline std::string combination_position(int position, size_t length) {
    return fmt::format("generateCombinations: position {} outside a string of length {}", position, length);
}
// fmt prints the shortest form of the double, so 0.5 appears as 0.5 and a NaN as nan.
inline std::string idle_duration(double duration) {
    return fmt::format("Gate IDLE: invalid duration {}.", duration);
}
inline std::string too_few_qubits(std::string_view gate, size_t given, size_t needed) {
    return fmt::format("Too few qubits for gate {}: {} given, {} needed.", gate, given, needed);
}
inline std::string too_few_parameters(std::string_view gate, size_t given, size_t needed) {
    return fmt::format("Too few parameters for gate {}: {} given, {} needed.", gate, given, needed);
}
// A non-finite angle prints as inf, -inf or nan.
inline std::string angle_not_finite(std::string_view gate, double value) {
    return fmt::format("Gate {}: the angles of a gate must be finite numbers, not {}.", gate, value);
}
// owner: "Gate H", "QMeasure", "QProg"...; what: "qubit" or "classical bit".
inline std::string index_too_large(std::string_view owner, std::string_view what, size_t index, size_t largest) {
    // largest is the highest allowed index, not a count: ("QProg", "qubit", 5, 3) gives "QProg:
    // qubit index 5 is out of range (at most 3).".
    return fmt::format("{}: {} index {} is out of range (at most {}).", owner, what, index, largest);
}
inline constexpr const char* oracle_arguments = "Oracle gate arg error.";
inline std::string control_not_supported(std::string_view gate) {
    return fmt::format("Gate {} not support control.", gate);
}
inline constexpr const char* control_error = "Control error!!!!";
// Built by concatenation, with no closing full stop: control_is_target(2) gives "You have set same
// control and target qubit 2".
inline std::string control_is_target(size_t qubit) {
    return "You have set same control and target qubit " + std::to_string(qubit);
}
// wrong_target_count("CNOT", 1, 2) gives "Gate CNOT: wrong number of target qubits (1 given, 2
// expected).".
inline std::string wrong_target_count(std::string_view gate, size_t given, size_t expected) {
    return fmt::format("Gate {}: wrong number of target qubits ({} given, {} expected).", gate, given,
                       expected);
}
inline std::string wrong_parameter_count(std::string_view gate, size_t given, size_t expected) {
    return fmt::format("Gate {}: wrong number of parameters ({} given, {} expected).", gate, given, expected);
}
inline std::string target_given_twice(std::string_view gate, size_t qubit) {
    return fmt::format("Gate {}: target qubit {} given twice.", gate, qubit);
}
// The number is the gate type's integer value; matrix_gate_identifier_plain below has the same
// text without it.
inline std::string matrix_gate_identifier(int type) {
    return "QGate::matrix() error gate identifier : " + std::to_string(type);
}
inline constexpr const char* matrix_gate_identifier_plain = "QGate::matrix() error gate identifier.";
// rows and columns are signed, as matrix dimensions are: a 4 by 4 matrix gives "not 4 by 4".
inline std::string power_matrix_shape(std::string_view gate, long rows, long columns) {
    return fmt::format("power of gate {} needs a 2 by 2 matrix, not {} by {}", gate, rows, columns);
}
inline std::string power_exponent(std::string_view gate, double exponent) {
    return fmt::format("power of gate {} needs a finite exponent, got {}", gate, exponent);
}
inline std::string power_not_unitary(std::string_view gate) {
    return fmt::format("power of gate {} needs a unitary matrix", gate);
}
// The read-out matrix has two texts: one for a matrix that is not 2 by 2, and one for rows that
// are not probability pairs.
inline constexpr const char* read_out_shape =
    "QMeasure::set_read_out_error: the read-out matrix must be 2 by 2.";
inline constexpr const char* read_out_not_probabilities =
    "QMeasure::set_read_out_error: each row of the read-out matrix must hold two non-negative "
    "probabilities that sum to 1.";
inline constexpr const char* oracle_not_unitary = "Non-unitary matrix for QOracle-gate.";
inline constexpr const char* oracle_matrix_size = "Error: QOracle matrix size";
inline constexpr const char* oracle_duplicate_qubits = "the QOracle qubit_vector has duplicate members";

// Circuits and programs
inline constexpr const char* circuit_too_large = "QCircuit: qubit count too large.";
inline constexpr const char* program_too_large = "QProg: qubit count too large.";
inline constexpr const char* gate_qubits_beyond_two =
    "QCircuit::get_qubits_of_gates not support circuits with more than two qubits";
// illegal_control(7) gives "You have set an illegal control qubit 7.".
inline std::string illegal_control(size_t qubit) {
    return fmt::format("You have set an illegal control qubit {}.", qubit);
}
inline std::string remap_duplicate_bits(size_t bit) {
    return "remap map contains duplicate bits: " + std::to_string(bit);
}
// The text only appends a fixed phrase: remap_negative("qubits") gives "qubits contains negative
// values.".
inline std::string remap_negative(std::string_view what) {
    return std::string(what) + " contains negative values.";
}
inline std::string remap_duplicates(std::string_view what) {
    return std::string(what) + " contains duplicate values.";
}
// operation: "gate CNOT on qubits 0, 1", "Kraus operation on qubits 0, 1".
inline std::string remap_repeats_qubit(size_t from, size_t to, std::string_view operation) {
    // to appears twice, as the map target and as the qubit acted on twice: (3, 1, "gate CNOT on
    // qubits 0, 1") ends "act on qubit 1 twice.".
    return fmt::format("remap map entry {} -> {} would make the {} act on qubit {} twice.", from, to,
                       operation, to);
}
inline constexpr const char* remap_qubits_size = "remap qubits size error.";
inline constexpr const char* remap_cbits_size = "remap cbits size error.";
inline constexpr const char* program_type = "QProg::get_prog : QProgType is error";
inline constexpr const char* add_branch_not_branch =
    "The prog is not branch qprog, shouldn't add_condition_branch";
inline constexpr const char* same_condition = "Shouldn't use same CBitConditionExpression";
inline constexpr const char* finish_branch_not_branch =
    "The prog is not branch qprog, shouldn't finished_branch()";
inline constexpr const char* branch_exps_not_branch =
    "The prog is not branch qprog. Shouldn't use branch_exps()";
// oracle_block_too_large(30) gives "QProg::generate_operation_oracle: a block of 30 qubits is too
// large for a dense matrix".
inline std::string oracle_block_too_large(size_t qubits) {
    return "QProg::generate_operation_oracle: a block of " + std::to_string(qubits) +
           " qubits is too large for a dense matrix";
}
inline std::string block_size_too_small(size_t n) {
    return "QProg::collect_nq_blocks needs blocks of at least two qubits, not " + std::to_string(n);
}
inline constexpr const char* oracle_without_qubits =
    "QProg::generate_operation_oracle needs at least one qubit";
// The text is the failed condition written as code.
inline constexpr const char* circuit_state_size = "init_state.size() != std::pow(2, qubits.size())";
inline std::string circuit_state_qubit(size_t qubit) {
    return "QProg::get_circuit_state: qubit " + std::to_string(qubit) + " of a gate has no bit position";
}
inline constexpr const char* from_nodes = "QProg::from_qprog_nodes";
inline constexpr const char* subclass_must_implement = "must be implemented by subclass.";
inline constexpr const char* loop_without_condition = "The loop program carries no loop condition.";
// loop_limit(100) ends "max_loop_times(100).", with the spelling kept as it stands.
inline std::string loop_limit(size_t max_loop_times) {
    return fmt::format("Warrning: The loop body of qwhile node has been processed max_loop_times({}).",
                       max_loop_times);
}
inline constexpr const char* register_negative_size = "QuantumRegister: negative size.";

// TamrelIR writer
inline std::string ir_non_finite_parameter(std::string_view gate) {
    // ir_non_finite_parameter("RX") names the gate whose parameter is not finite.
    return fmt::format("ir_str: gate {} has a parameter that is not finite, which TamrelIR text cannot hold.",
                       gate);
}
inline std::string ir_gate_without_statement(std::string_view gate) {
    return fmt::format(
        "ir_str: TamrelIR has no statement for gate {}: text written for it would not read back.", gate);
}
inline constexpr const char* register_qubit_count = "error number of qubits provided.";

}  // namespace Vantor3::circuit_errors
