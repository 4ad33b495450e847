#pragma once

// The error texts of the Pauli letters, terms and operators, in one place.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Vantor3::HamiltonianPauli::Errors {

inline std::runtime_error bad_letter_text(const std::string& text) {
    return std::runtime_error(std::string("\nError.\n") + "\t<Code Pos>BasePauli\n" +
                              "\t<Request>pauli char must be \"X\" or \"Y\" or \"Z\" or \"I\"\n" +
                              "\t<Problem>Here,the char is " + text + "\n");
}

inline std::invalid_argument bad_letter_type(int type) {
    return std::invalid_argument(std::string("\nError.\n") + "\t<Code Pos>BasePauli\n" +
                                 "\t<Request>pauli type must be 0 (I), 1 (X), 2 (Y) or 3 (Z)\n" +
                                 "\t<Problem>Here,the type is " + std::to_string(type) + "\n");
}

inline std::logic_error no_pending_slot() {
    return std::logic_error("SequenceTree::set_data: no entry is waiting for its value");
}

inline std::runtime_error missing_qubit_index() {
    return std::runtime_error(
        std::string("\nError:\n") + "\t<Code Pos>PauliOperator PauliTerm\n" +
        "\t<Requstment>vantor2 style construst function request that there must be integer chars as "
        "pauli's qbit idx in input string.Like \"X0 Z1\" \n" +
        "\t<Problem>Here,some pauli without their qbit idx.\n");
}

inline std::runtime_error qubit_index_too_large(const std::string& digits) {
    return std::runtime_error(std::string("\nError:\n") + "\t<Code Pos>PauliOperator PauliTerm\n" +
                              "\t<Requirement>a pauli's qbit idx must fit in 64 bits.\n" +
                              "\t<Problem>Here,the qbit idx " + digits + " is too large.\n");
}

// A term's key holds two bits for every qubit up to its highest, so the highest qubit index is bounded:
// an index of eight million makes a key of 2 MB, and a short text must not ask for more.
inline constexpr size_t max_qubit_index = (size_t{1} << 23) - 1;

inline std::runtime_error qubit_index_beyond_limit(size_t qubit) {
    return std::runtime_error(std::string("\nError:\n") + "\t<Code Pos>PauliOperator PauliTerm\n" +
                              "\t<Requirement>a pauli's qbit idx must be at most " +
                              std::to_string(max_qubit_index) + ".\n" + "\t<Problem>Here,the qbit idx is " +
                              std::to_string(qubit) + ".\n");
}

inline std::runtime_error single_letter_length() {
    return std::runtime_error(std::string("\nError.\n") + "\t<Code Pos>PauliTerm\n" +
                              "\t<Request>input must be \"X\" or \"Y\" or \"Z\" or \"I\"\n" +
                              "\t<Problem>Here,the input contains more than a char\n");
}

inline std::runtime_error single_letter_char(char c) {
    return std::runtime_error(std::string("\nError.\n") + "\t<Code Pos>PauliOperator\n" +
                              "\t<Request>input must be \"X\" or \"Y\" or \"Z\" or \"I\"\n" +
                              "\t<Problem>Here,the input contains the invalid char:" + c + "\n");
}

inline std::runtime_error bad_push_back_char(char c) {
    return std::runtime_error(
        std::string("\nError: ") + "\t<Code Pos> : PauliOperator PauliOperator\n" +
        "\t<Requirement>:Valid pauli char are 'X' 'Y' 'Z' 'I',and the char ' 'and ',' will ignore.\n" +
        "\t<Problem>:Here, exist invalid char:" + c + "\n");
}

inline std::runtime_error max_qbit_idx_decreased() {
    return std::runtime_error(std::string("\nError: ") +
                              "\t<Code Pos> PauliOperator PauliTerm::set_max_qbit_idx\n" +
                              "\t<Requestment>new max_qbit_idx must larger than old.\n" +
                              "\t<Problem> Here new max_qbit_idx small than old.\n");
}

inline std::runtime_error divide_by_zero() {
    return std::runtime_error(std::string("\nError: ") + "\t<Code Pos> : PauliOperator::update_by_divide\n" +
                              "\t<Requirement>: Can't divide 0. The scalar must be no zero.\n" +
                              "\t<Problem>:Here, The scalar equals 0.\n");
}

inline std::runtime_error not_a_pauli_matrix() {
    return std::runtime_error("The input matrix is not a 2^n-dimensional square matrix!");
}

inline std::runtime_error non_finite_matrix_entry() {
    return std::runtime_error("The input matrix has an entry that is NaN or infinite!");
}

}  // namespace Vantor3::HamiltonianPauli::Errors
