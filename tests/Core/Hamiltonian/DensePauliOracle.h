#pragma once

// Dense reference for Pauli algebra, written from the textbook 2x2 matrices and Kronecker products.
// Bit q of a basis index is qubit q, so the highest qubit is the leftmost Kronecker factor.

#include <Eigen/Dense>
#include <complex>
#include <map>
#include <random>
#include <string>
#include <unsupported/Eigen/KroneckerProduct>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"
#include "Support/DenseReference.h"

namespace DensePauliOracle {

using Matrix = Eigen::MatrixXcd;
using Complex = std::complex<double>;

// One Pauli string as the test describes it: letters by qubit (absent means I) and a coefficient.
struct TermSpec {
    std::map<size_t, char> letters;
    Complex coef;
};

inline Matrix dense(const std::vector<TermSpec>& terms, size_t qubit_count) {
    const Eigen::Index dim = Eigen::Index{1} << qubit_count;
    Matrix sum = Matrix::Zero(dim, dim);
    for (const TermSpec& term : terms) {
        Matrix product = Matrix::Identity(1, 1);
        for (size_t q = qubit_count; q-- > 0;) {
            const auto letter = term.letters.find(q);
            product = Eigen::kroneckerProduct(
                          product, test_support::pauli(letter == term.letters.end() ? 'I' : letter->second))
                          .eval();
        }
        sum += term.coef * product;
    }
    return sum;
}

// The terms an operator reports through its (letters, qubits, coefficient) data form.
inline std::vector<TermSpec> reported_terms(const Vantor3::PauliOperator& op) {
    std::vector<TermSpec> terms;
    for (const auto& [letters, qubits, coef] : op.data_3tuple_list_complex_coeff()) {
        TermSpec term{{}, coef};
        for (size_t j = 0; j < letters.size(); ++j) term.letters[qubits[j]] = letters[j];
        terms.push_back(term);
    }
    return terms;
}

inline Matrix dense(const Vantor3::PauliOperator& op, size_t qubit_count) {
    return dense(reported_terms(op), qubit_count);
}

// The compact text of a term, with an identity letter on the top qubit so that the term spans qubit_count
// qubits.
inline std::string term_text(const TermSpec& term, size_t qubit_count) {
    std::string text;
    for (const auto& [qubit, letter] : term.letters) {
        text += letter;
        text += std::to_string(qubit);
        text += ' ';
    }
    text += 'I';
    text += std::to_string(qubit_count - 1);
    return text;
}

// Random terms over qubit_count qubits with small Gaussian-integer coefficients, so that sums and products
// cancel exactly now and then.
inline std::vector<TermSpec> random_terms(std::mt19937_64& rng, size_t qubit_count, size_t term_count) {
    std::uniform_int_distribution<int> letter_pick(0, 3);
    std::uniform_int_distribution<int> part(-2, 2);
    std::vector<TermSpec> terms;
    for (size_t t = 0; t < term_count; ++t) {
        TermSpec term{{}, Complex(part(rng), part(rng))};
        if (term.coef == Complex(0.0, 0.0)) term.coef = 1.0;
        for (size_t q = 0; q < qubit_count; ++q) {
            const char letter = "IXYZ"[letter_pick(rng)];
            if (letter != 'I') term.letters[q] = letter;
        }
        terms.push_back(term);
    }
    return terms;
}

inline Vantor3::PauliOperator build(const std::vector<TermSpec>& terms, size_t qubit_count) {
    Vantor3::PauliOperator op;
    for (const TermSpec& term : terms)
        op.push_back(Vantor3::HamiltonianPauli::PauliTerm(term_text(term, qubit_count), term.coef));
    return op;
}

}  // namespace DensePauliOracle
