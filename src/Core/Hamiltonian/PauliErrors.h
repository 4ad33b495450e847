/*
 * Factory functions that build, but do not throw, the exceptions of the Pauli code; callers write
 * throw Errors::name(...). Each returns its exception by value, with text assembled from fixed
 * parts and the offending values. The type is one of std::runtime_error, std::invalid_argument
 * and, once, std::logic_error.
 */
#pragma once

// The error texts of the Pauli letters, terms and operators, in one place.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Vantor3::HamiltonianPauli::Errors {

// text is spliced in as given, so the caller chooses how the offending input appears in the
// message.
inline std::runtime_error bad_letter_text(const std::string& text) {
    return std::runtime_error(std::string("\nError.\n") + "\t<Code Pos>BasePauli\n" +
                              "\t<Request>pauli char must be \"X\" or \"Y\" or \"Z\" or \"I\"\n" +
                              "\t<Problem>Here,the char is " + text + "\n");
}

// The integer code is printed with std::to_string, and the message lists the accepted codes 0 to 3
// with their letters.
inline std::invalid_argument bad_letter_type(int type) {
    return std::invalid_argument(std::string("\nError.\n") + "\t<Code Pos>BasePauli\n" +
                                 "\t<Request>pauli type must be 0 (I), 1 (X), 2 (Y) or 3 (Z)\n" +
                                 "\t<Problem>Here,the type is " + std::to_string(type) + "\n");
}

// This is the only std::logic_error here, with a fixed message naming SequenceTree::set_data.
inline std::logic_error no_pending_slot() {
    return std::logic_error("SequenceTree::set_data: no entry is waiting for its value");
}

// It takes no parameter, so the message cannot say which letter lacks its index.
inline std::runtime_error missing_qubit_index() {
    return std::runtime_error(
        std::string("\nError:\n") + "\t<Code Pos>PauliOperator PauliTerm\n" +
        "\t<Requstment>vantor2 style construst function request that there must be integer chars as "
        "pauli's qbit idx in input string.Like \"X0 Z1\" \n" +
        "\t<Problem>Here,some pauli without their qbit idx.\n");
}

// The qubit index arrives as its digit string because a value too large for 64 bits cannot be
// passed as a number.
inline std::runtime_error qubit_index_too_large(const std::string& digits) {
    return std::runtime_error(std::string("\nError:\n") + "\t<Code Pos>PauliOperator PauliTerm\n" +
                              "\t<Requirement>a pauli's qbit idx must fit in 64 bits.\n" +
                              "\t<Problem>Here,the qbit idx " + digits + " is too large.\n");
}

// A term's key holds two bits for every qubit up to its highest, so the highest qubit index is bounded:
// an index of eight million makes a key of 2 MB, and a short text must not ask for more.
inline constexpr size_t max_qubit_index = (size_t{1} << 23) - 1;

// The limit is printed from max_qubit_index itself, so the message stays in step with the
// constant. Index 8388608 is the first one refused.
inline std::runtime_error qubit_index_beyond_limit(size_t qubit) {
    return std::runtime_error(std::string("\nError:\n") + "\t<Code Pos>PauliOperator PauliTerm\n" +
                              "\t<Requirement>a pauli's qbit idx must be at most " +
                              std::to_string(max_qubit_index) + ".\n" + "\t<Problem>Here,the qbit idx is " +
                              std::to_string(qubit) + ".\n");
}

// It takes no parameter, so the message does not echo the overlong input.
inline std::runtime_error single_letter_length() {
    return std::runtime_error(std::string("\nError.\n") + "\t<Code Pos>PauliTerm\n" +
                              "\t<Request>input must be \"X\" or \"Y\" or \"Z\" or \"I\"\n" +
                              "\t<Problem>Here,the input contains more than a char\n");
}

// c is appended as a single raw character after the fixed text.
inline std::runtime_error single_letter_char(char c) {
    return std::runtime_error(std::string("\nError.\n") + "\t<Code Pos>PauliOperator\n" +
                              "\t<Request>input must be \"X\" or \"Y\" or \"Z\" or \"I\"\n" +
                              "\t<Problem>Here,the input contains the invalid char:" + c + "\n");
}

// Only the one character c is reported; the message also states that space and comma are skipped.
inline std::runtime_error bad_push_back_char(char c) {
    return std::runtime_error(
        std::string("\nError: ") + "\t<Code Pos> : PauliOperator PauliOperator\n" +
        "\t<Requirement>:Valid pauli char are 'X' 'Y' 'Z' 'I',and the char ' 'and ',' will ignore.\n" +
        "\t<Problem>:Here, exist invalid char:" + c + "\n");
}

// A fixed message that carries neither the old nor the new index.
inline std::runtime_error max_qbit_idx_decreased() {
    return std::runtime_error(std::string("\nError: ") +
                              "\t<Code Pos> PauliOperator PauliTerm::set_max_qbit_idx\n" +
                              "\t<Requestment>new max_qbit_idx must larger than old.\n" +
                              "\t<Problem> Here new max_qbit_idx small than old.\n");
}

// A fixed message that reports only that the scalar equals 0.
inline std::runtime_error divide_by_zero() {
    return std::runtime_error(std::string("\nError: ") + "\t<Code Pos> : PauliOperator::update_by_divide\n" +
                              "\t<Requirement>: Can't divide 0. The scalar must be no zero.\n" +
                              "\t<Problem>:Here, The scalar equals 0.\n");
}

// qubit_count_of in MatrixToPauli raises this one for a matrix that is not square, has fewer than
// 2 rows, or has a row count that is not a power of two.
inline std::runtime_error not_a_pauli_matrix() {
    return std::runtime_error("The input matrix is not a 2^n-dimensional square matrix!");
}

// qubit_count_of raises this one when Eigen's allFinite check fails, which happens only after the
// shape passed.
inline std::runtime_error non_finite_matrix_entry() {
    return std::runtime_error("The input matrix has an entry that is NaN or infinite!");
}

// Applying terms and operators to state vectors, measuring and grouping them.

inline std::invalid_argument letter_beyond_state(const char* caller, const std::string& term, char letter, size_t qubit,
                                                 size_t qubit_count) {
    // The message names the caller, the term's compact text, the letter and both numbers, for
    // example qubit 3 on a state of only 2 qubits.
    return std::invalid_argument(std::string(caller) + ": the term '" + term + "' has " + letter + " on qubit " +
                                 std::to_string(qubit) + ", but the state has only " + std::to_string(qubit_count) +
                                 " qubits");
}

// The amplitude count is reported as given, for example 6.
inline std::invalid_argument state_size_not_power_of_two(const char* caller, size_t size) {
    return std::invalid_argument(std::string(caller) + ": a state must hold 2^n amplitudes, not " +
                                 std::to_string(size));
}

// check_distinct in PauliEvolve raises this when state and out are the same vector object.
inline std::invalid_argument out_aliases_state(const char* caller) {
    return std::invalid_argument(std::string(caller) + ": out must be another vector than state");
}

// check_single_letter raises this for any of its four failed conditions, so the message reports
// the qubit, the amplitude count and the qubit count together.
inline std::invalid_argument qubit_outside_state(const char* caller, size_t qubit, size_t state_size,
                                                 size_t qubit_count) {
    return std::invalid_argument(std::string(caller) + ": qubit " + std::to_string(qubit) + " on a state of " +
                                 std::to_string(state_size) + " amplitudes for " + std::to_string(qubit_count) +
                                 " qubits");
}

// evolve_state raises this when out has fewer entries than state; the message gives both sizes.
inline std::invalid_argument out_shorter_than_state(const char* caller, size_t out_size, size_t state_size) {
    return std::invalid_argument(std::string(caller) + ": out holds " + std::to_string(out_size) +
                                 " entries, fewer than the state's " + std::to_string(state_size));
}

// matrix_rows is signed so that it can take Eigen's row count directly, and the caller name is
// fixed in the text.
inline std::invalid_argument state_and_operator_matrix_differ(size_t state_size, std::ptrdiff_t matrix_rows) {
    return std::invalid_argument("evolve_state_by_pauli_operator_v1: the state holds " + std::to_string(state_size) +
                                 " amplitudes, the operator's matrix " + std::to_string(matrix_rows));
}

// PauliWithQbit::to_qgate raises this when the letter's type matches none of I, X, Y and Z.
inline std::runtime_error letter_without_gate() { return std::runtime_error("Error in PauliTerm::to_qgate"); }

// MeasuredOutcomeBits::parity_mask raises this for a letter whose qubit no classical bit keeps.
inline std::invalid_argument letter_not_measured(const char* caller, const std::string& term, char letter,
                                                 size_t qubit) {
    return std::invalid_argument(std::string(caller) + ": the term '" + term + "' has " + letter + " on qubit " +
                                 std::to_string(qubit) + ", but no classical bit keeps a measurement of that qubit");
}

// bit_number is the classical bit's rank among the bits in use, which is its outcome index bit and
// is 64 or more here.
inline std::invalid_argument measured_bit_beyond_outcome(const char* caller, size_t qubit, size_t bit_number) {
    return std::invalid_argument(std::string(caller) + ": qubit " + std::to_string(qubit) +
                                 " is kept by classical bit number " + std::to_string(bit_number) +
                                 " in use, beyond the 64 bits of an outcome index");
}

// The message shows the range as 0 .. count - 1 in text, so a count of 0 reads 0 .. 0 - 1.
inline std::invalid_argument vertex_outside_graph(int vertex, size_t count) {
    return std::invalid_argument("graph_greedy_color: vertex " + std::to_string(vertex) + " lies outside 0 .. " +
                                 std::to_string(count) + " - 1");
}

// Both strings are quoted in full, the offending one first.
inline std::invalid_argument string_shorter_than_first(const std::string& text, const std::string& first) {
    return std::invalid_argument("noncommutation_graph: the string '" + text + "' is shorter than the first, '" +
                                 first + "'");
}

// The message reports the operator's qubit span and the largest span a dense matrix allows.
inline std::invalid_argument operator_too_wide_for_matrix(size_t qubit_count, size_t max_qubits) {
    return std::invalid_argument("transPauliOperatorToMatrix: the operator spans " + std::to_string(qubit_count) +
                                 " qubits; a dense matrix holds at most " + std::to_string(max_qubits));
}

// service names the entry point in the message, which states that shots was 0.
inline std::invalid_argument noisy_estimate_without_shots(const char* service) {
    return std::invalid_argument(std::string(service) + ": a noisy estimate needs at least one shot, and shots is 0");
}

// Unlike the other runtime_error texts, this one has no leading Error line; it starts at its Code
// Pos line.
inline std::runtime_error reversed_matrix_not_square_power_of_two() {
    return std::runtime_error(
        "<Code Pos>Vantor3::reverse_qbit_order\n"
        "<Requirement>The input matrix src'shape should be (2^N,2^N),where N>=1 and N<=sizeof(size_t) \n"
        "<Problem>The input matrix src'shape isn't (2^N,2^N).\n");
}

// MatrixToPauli::convert2PauliOperator raises this when row, column and qubits differ in size.
inline std::invalid_argument entry_lists_differ_in_length() {
    return std::invalid_argument(
        "MatrixToPauli::convert2PauliOperator: row, column and qubits must have the same length");
}

}  // namespace Vantor3::HamiltonianPauli::Errors
