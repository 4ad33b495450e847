#pragma once

#include <Eigen/Dense>
#include <complex>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/Hamiltonian/PauliTerm.h"
#include "Core/Hamiltonian/SequenceTree.h"

namespace Vantor3 {

// A sum of Pauli terms. Each term lives under a stable integer index (index order is the order every
// operation walks the terms in) and is found by its packed Pauli-string key. Terms with equal strings
// merge, and a term whose coefficient is exactly zero is never stored.
class PauliOperator {
  public:
    using Term = HamiltonianPauli::PauliTerm;
    using TermTuple = std::tuple<std::string, std::vector<size_t>, std::complex<double>>;

    PauliOperator() = default;
    // Exactly one of "I", "X", "Y", "Z", acting on qubit 0 with coefficient 1.
    explicit PauliOperator(const std::string& letter);
    // Compact term texts such as "X0 Z1" with their coefficients.
    explicit PauliOperator(const std::unordered_map<std::string, std::complex<double>>& terms);
    // texts[i] with coefs[i]; a text without a coefficient is parsed and then dropped.
    PauliOperator(const std::vector<std::string>& texts, const std::vector<std::complex<double>>& coefs);
    // Letter strings, character j on qubit j (on qubit size-1-j when reverse is true).
    PauliOperator(const std::vector<std::string>& strings, const std::vector<std::complex<double>>& coefs,
                  bool reverse);
    // (letters, qubits, coef): letters[j] acts on qubits[j].
    explicit PauliOperator(const std::vector<TermTuple>& terms);
    explicit PauliOperator(const Term& term);
    // A real 2^n x 2^n matrix (n >= 1), read so that the operator has <c|H|r> = matrix(r, c): the transpose
    // of the matrix in the state-vector sense, the same matrix for a symmetric one.
    explicit PauliOperator(const Eigen::MatrixXd& matrix);

    // The one path by which terms enter (and, by cancelling, leave) the operator.
    void push_back(const Term& term);

    size_t max_qbit_idx() const { return m_max_qbit_idx; }
    void set_max_qbit_idx(size_t n);
    // The stored terms by index.
    const std::map<size_t, Term>& indexed_terms() const { return m_terms; }

    bool is_equal_with(const PauliOperator& other) const;
    bool operator==(const PauliOperator& other) const { return is_equal_with(other); }

    PauliOperator& update_by_add(const Term& term);
    PauliOperator& update_by_sub(const Term& term);
    PauliOperator operator+(const Term& term) const;
    PauliOperator operator-(const Term& term) const;

    PauliOperator& update_by_add(const PauliOperator& other);
    PauliOperator& update_by_sub(const PauliOperator& other);
    PauliOperator& operator+=(const PauliOperator& other);
    PauliOperator& operator-=(const PauliOperator& other);
    PauliOperator operator+(const PauliOperator& other) const;
    PauliOperator operator-(const PauliOperator& other) const;

    PauliOperator operator*(const PauliOperator& other) const;
    PauliOperator& operator*=(const PauliOperator& other);
    // Tensor product: other's qubits move up by max_qbit_idx() + 1.
    PauliOperator operator^(const PauliOperator& other) const;
    PauliOperator& operator^=(const PauliOperator& other);
    // n-fold tensor power; n = 0 and n = 1 both give a copy. An n above PTRDIFF_MAX (a negative number
    // wrapped to a size_t) is refused with std::invalid_argument, as by the Hamiltonian's powers.
    PauliOperator operator^(size_t n) const;
    PauliOperator& operator^=(size_t n);

    PauliOperator& update_by_multiply(const std::complex<double>& c);
    PauliOperator& operator*=(const std::complex<double>& c);
    PauliOperator operator*(const std::complex<double>& c) const;
    PauliOperator operator-() const;
    PauliOperator& update_by_divide(const std::complex<double>& c);
    PauliOperator operator/(const std::complex<double>& c) const;
    // Adds c to the identity term.
    PauliOperator& operator+=(const std::complex<double>& c);
    PauliOperator operator+(const std::complex<double>& c) const;
    PauliOperator& operator-=(const std::complex<double>& c);
    PauliOperator operator-(const std::complex<double>& c) const;

    // Text and data forms.
    std::string to_string_with_I(bool reversed) const;
    std::string to_string_without_I(bool reversed) const;
    std::unordered_map<std::string, std::complex<double>> data_dict_complex_coeff() const;
    std::unordered_map<std::string, double> data_dict_float_coeff() const;
    std::string data_dict_str(bool complex_coef, bool double_quotes) const;
    std::vector<TermTuple> data_3tuple_list_complex_coeff() const;
    std::vector<std::tuple<std::string, std::vector<size_t>, double>> data_3tuple_list_float_coeff() const;
    std::vector<Term> terms() const;
    // Each term's circuit with its coefficient, in index order.
    std::vector<std::pair<QCircuit, std::complex<double>>> to_qcircuits() const;
    // First the qubits 0 .. max_qbit_idx() that no term acts on, then those that some term acts on.
    std::pair<std::vector<size_t>, std::vector<size_t>> qubits() const;
    std::vector<std::pair<std::map<size_t, char>, std::complex<double>>> vantor2_QHamiltonian() const;

    // The terms split into groups that commute pairwise (qubit by qubit when qubit_wise is true), each an
    // operator holding its members in this operator's index order, with their coefficients and this
    // operator's max qubit index.
    std::vector<PauliOperator> group_commuting(bool qubit_wise) const;

    // Reads data_dict_str's text, real parts only; stops quietly at the first entry it cannot read.
    static PauliOperator from_dict_str(const std::string& text);

  private:
    HamiltonianPauli::SequenceTree m_key_tree;
    size_t m_max_qbit_idx = 0;
    size_t m_index_counter = 0;
    std::deque<size_t> m_free_indices;
    std::map<size_t, Term> m_terms;
};

PauliOperator operator*(const std::complex<double>& c, const PauliOperator& op);

}  // namespace Vantor3
