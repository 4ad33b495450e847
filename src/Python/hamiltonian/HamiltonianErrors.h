/*
 * Builds the messages that the hamiltonian bindings raise when a term list, term map, list of
 * texts, list of coefficients or matrix is refused. Each message names where the offending item
 * sits and shows its Python repr.
 */
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

// The texts of the errors the hamiltonian bindings throw of their own, in one place. Positions count from 0,
// as Python indexes; "given" is the Python repr of the refused value.
namespace Vantor3::Python::hamiltonian_errors {

// term is the item's position in the list. For example, term_not_a_tuple(1, "'XZ'") reads "Term 1
// of the list is 'XZ': expected a tuple ...".
inline std::string term_not_a_tuple(size_t term, std::string_view given) {
    return fmt::format(
        "Term {} of the list is {}: expected a tuple (Pauli letters, qubit indices, coefficient) such as "
        "('XZ', [0, 2], 0.5)",
        term, given);
}
inline std::string term_letters(size_t term, std::string_view given) {
    return fmt::format("Term {} of the list: the Pauli letters must be a text such as 'XZ', not {}", term,
                       given);
}
inline std::string term_qubits(size_t term, std::string_view given) {
    return fmt::format(
        "Term {} of the list: the qubit indices must be a list of non-negative integers, not {}", term,
        given);
}
// position is the index within the term's qubit list. One text serves both the out-of-range
// refusal and the wrong-kind refusal; the caller chooses between ValueError and TypeError.
inline std::string term_qubit(size_t term, size_t position, std::string_view given) {
    return fmt::format(
        "Term {} of the list: item {} of the qubit indices is {}; expected a non-negative integer below "
        "2**64",
        term, position, given);
}
inline std::string term_coefficient(size_t term, std::string_view given) {
    return fmt::format("Term {} of the list: the coefficient must be a number, not {}", term, given);
}

inline std::string map_key(std::string_view given) {
    return fmt::format("Key {} of the term map must be a text of Pauli terms such as 'X0 Z1'", given);
}
// key is passed as the repr of the map key, so a text key shows with its quotes.
inline std::string map_coefficient(std::string_view key, std::string_view given) {
    return fmt::format("The coefficient of {} in the term map must be a number, not {}", key, given);
}

inline std::string text_item(size_t position, std::string_view given) {
    return fmt::format("Item {} of texts is {}: expected a text of Pauli terms such as 'X0 Z1'", position,
                       given);
}
inline std::string coef_item(size_t position, std::string_view given) {
    return fmt::format("Item {} of coefs is {}: expected a number", position, given);
}

// Takes the array's ndim as given; a flat list such as [1, 2] produces "... 2 dimensions, not 1".
inline std::string matrix_dimensions(long dimensions) {
    return fmt::format("The input matrix must have 2 dimensions, not {}", dimensions);
}

}  // namespace Vantor3::Python::hamiltonian_errors
