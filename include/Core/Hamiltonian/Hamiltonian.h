/*
 * Declares Hamiltonian, an observable that holds a single PauliOperator and hands construction,
 * comparison and text output straight to it. A free operator lets a scalar stand on the left of a
 * product. The compound forms return a reference to this object, so updates can chain on one
 * Hamiltonian; the binary forms return new values.
 */
#pragma once

#include <complex>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"

namespace Vantor3 {

// The observable type beside PauliOperator: a value wrapper of exactly one operator, to which every
// operation forwards.
class Hamiltonian {
  public:
    Hamiltonian() = default;
    // Each constructor passes its arguments unchanged to the PauliOperator constructor with the
    // same parameters, so that constructor's rules apply: a single letter only, or a real 2^n x
    // 2^n matrix read so that <c|H|r> = matrix(r, c).
    explicit Hamiltonian(const PauliOperator& op) : m_paulis(op) {}
    explicit Hamiltonian(const std::string& letter) : m_paulis(letter) {}
    explicit Hamiltonian(const std::unordered_map<std::string, std::complex<double>>& terms)
        : m_paulis(terms) {}
    Hamiltonian(const std::vector<std::string>& texts, const std::vector<std::complex<double>>& coefs)
        : m_paulis(texts, coefs) {}
    // With reverse true, character j of each string acts on qubit size-1-j instead of qubit j.
    Hamiltonian(const std::vector<std::string>& strings, const std::vector<std::complex<double>>& coefs,
                bool reverse)
        : m_paulis(strings, coefs, reverse) {}
    explicit Hamiltonian(const std::vector<PauliOperator::TermTuple>& terms) : m_paulis(terms) {}
    explicit Hamiltonian(const Eigen::MatrixXd& matrix) : m_paulis(matrix) {}

    // The only way to reach the wrapped terms, their index order and the max qubit index.
    const PauliOperator& paulis() const { return m_paulis; }

    Hamiltonian& update_by_add(const Hamiltonian& other);
    Hamiltonian& operator+=(const Hamiltonian& other);
    Hamiltonian& update_by_sub(const Hamiltonian& other);
    Hamiltonian& operator-=(const Hamiltonian& other);
    Hamiltonian& update_by_multiply(const std::complex<double>& c);
    Hamiltonian& operator*=(std::complex<double> c);
    Hamiltonian& update_by_divide(const std::complex<double>& c);
    Hamiltonian& operator*=(const Hamiltonian& other);
    Hamiltonian& operator^=(const Hamiltonian& other);
    // n = 0 and n = 1 both give a copy; an n above PTRDIFF_MAX is refused with
    // std::invalid_argument.
    Hamiltonian& operator^=(size_t n);
    // A scalar added or subtracted changes only the identity term.
    Hamiltonian& operator+=(std::complex<double> c);
    Hamiltonian& operator-=(std::complex<double> c);

    Hamiltonian operator+(const Hamiltonian& other) const;
    Hamiltonian operator-(const Hamiltonian& other) const;
    Hamiltonian operator*(const Hamiltonian& other) const;
    Hamiltonian operator^(const Hamiltonian& other) const;
    Hamiltonian operator^(size_t n) const;
    Hamiltonian operator*(const std::complex<double>& c) const;
    Hamiltonian operator/(const std::complex<double>& c) const;
    Hamiltonian operator-() const;
    Hamiltonian operator+(std::complex<double> c) const;
    Hamiltonian operator-(std::complex<double> c) const;

    bool is_equal_with(const Hamiltonian& other) const { return m_paulis.is_equal_with(other.m_paulis); }
    bool operator==(const Hamiltonian& other) const { return is_equal_with(other); }

    std::string to_string_with_I(bool reversed) const { return m_paulis.to_string_with_I(reversed); }
    std::string to_string_without_I(bool reversed) const { return m_paulis.to_string_without_I(reversed); }
    std::vector<std::pair<std::map<size_t, char>, std::complex<double>>> vantor2_QHamiltonian() const {
        return m_paulis.vantor2_QHamiltonian();
    }

  private:
    // All of the object's state; the implicit copy copies this operator whole.
    PauliOperator m_paulis;
};

// Lets a scalar stand on the left, as in 2.0 * h.
Hamiltonian operator*(std::complex<double> c, const Hamiltonian& h);

}  // namespace Vantor3
