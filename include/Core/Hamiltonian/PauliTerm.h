#pragma once

#include <complex>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Core/Hamiltonian/BasePauli.h"
#include "Core/Hamiltonian/KeyType.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {
class PauliOperator;
}

namespace Vantor3::HamiltonianPauli {

// A Pauli letter together with the qubit it acts on.
class PauliWithQbit {
  public:
    PauliWithQbit(const BasePauli& pauli, size_t qbit) : m_pauli(pauli), m_qbit(qbit) {}

    size_t qbit() const { return m_qbit; }
    bool is_I() const { return m_pauli.is_I(); }
    bool is_X() const { return m_pauli.is_X(); }
    bool is_Y() const { return m_pauli.is_Y(); }
    bool is_Z() const { return m_pauli.is_Z(); }
    char pauli_char() const { return m_pauli.to_string()[0]; }
    // The single-qubit gate of the letter (I, X, Y or Z) on its qubit.
    QGate to_qgate() const;

  private:
    BasePauli m_pauli;
    size_t m_qbit;
};

// One Pauli string over qubit indices with a complex coefficient, e.g. 0.5 * X0 Z1.
class PauliTerm {
  public:
    PauliTerm();
    explicit PauliTerm(std::complex<double> coef);
    // Space-separated tokens, each a letter followed by its decimal qubit index: "X0 Z1".
    PauliTerm(const std::string& text, std::complex<double> coef);
    // Exactly one of "I", "X", "Y", "Z", on qubit 0.
    explicit PauliTerm(const std::string& letter);
    PauliTerm(BasePauli::Type type, size_t qubit, std::complex<double> coef);

    // Multiplies letter into the term on qubit (existing letter on the left) and factor into the coefficient.
    void push_back(size_t qubit, const BasePauli& letter, std::complex<double> factor);
    // 'I', 'X', 'Y', 'Z' are pushed with factor 1; ' ' and ',' are ignored.
    void push_back(char letter, size_t qubit);

    size_t get_max_qbit_idx() const { return m_max_qbit_idx; }
    void set_max_qbit_idx(size_t n);
    std::complex<double> coef() const { return m_coef; }
    const KeyType& key() const { return m_key; }

    PauliTerm& update_by_multiply(const std::complex<double>& c);
    PauliTerm& update_by_multiply(const PauliTerm& other);
    PauliTerm operator*(std::complex<double> c) const;
    PauliTerm operator*(const PauliTerm& other) const;

    // this (x) other: other's qubit i moves to qubit get_max_qbit_idx() + 1 + i.
    PauliTerm& update_by_tensor(const PauliTerm& other);
    // n times over, the term is tensored with its current self (2^n copies of the string). Every power
    // refuses an n above PTRDIFF_MAX (a negative number wrapped to a size_t) with std::invalid_argument.
    PauliTerm& update_by_tensor(size_t n);
    PauliTerm operator^(const PauliTerm& other) const;
    PauliTerm operator^(size_t n) const;

    // Equal keys and coefficient parts within 1e-4 of each other.
    bool is_equal_with(const PauliTerm& other) const;

    std::vector<PauliWithQbit> paulis() const;
    std::vector<size_t> qubits_XYZ() const;
    std::vector<size_t> qubits_I() const;
    std::pair<std::vector<size_t>, std::vector<size_t>> qubits() const;

    // One gate per qubit 0 .. get_max_qbit_idx(): the letter's gate, or I where the term has none.
    QCircuit to_qcircuit() const;
    std::pair<QCircuit, std::complex<double>> to_qcircuit_with_coef() const;

    // Text and data forms.
    std::string coef_str(const std::string& prefix) const;
    std::string paulis_str(const std::string& prefix, bool with_I, bool reversed) const;
    std::string to_string_with_I(bool reversed) const;
    std::string to_string_without_I(bool reversed) const;
    // The letters with their qubits, "X0 Z2": the input grammar of the text constructor.
    std::string compact_str() const;
    std::pair<std::string, std::complex<double>> data_2tuple_complex_coeff() const;
    std::pair<std::string, double> data_2tuple_float_coeff() const;
    std::tuple<std::string, std::vector<size_t>, std::complex<double>> data_3tuple_complex_coeff() const;
    std::tuple<std::string, std::vector<size_t>, double> data_3tuple_float_coeff() const;

  private:
    friend class Vantor3::PauliOperator;

    void parse(const std::string& text);

    std::map<size_t, BasePauli> m_paulis;  // never holds I
    KeyType m_key;
    std::complex<double> m_coef{1.0, 0.0};
    size_t m_max_qbit_idx = 0;
};

}  // namespace Vantor3::HamiltonianPauli
