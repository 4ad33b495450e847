/*
 * Wraps a Pauli operator held in `m_paulis` and forwards every arithmetic operation to it.
 * In-place forms return `*this`, so calls can be chained. Value forms build a new Hamiltonian from
 * the operator's result and leave both operands unchanged. Power exponents pass through
 * `checked_count` before the operator sees them.
 */
#include "Core/Hamiltonian/Hamiltonian.h"

#include "Core/Utilities/CountCheck.h"

namespace Vantor3 {

Hamiltonian& Hamiltonian::update_by_add(const Hamiltonian& other) {
    m_paulis.update_by_add(other.m_paulis);
    return *this;
}

// Same effect as `update_by_add`; returning the reference allows chaining such as `(a += b) += c`.
Hamiltonian& Hamiltonian::operator+=(const Hamiltonian& other) { return update_by_add(other); }

Hamiltonian& Hamiltonian::update_by_sub(const Hamiltonian& other) {
    m_paulis.update_by_sub(other.m_paulis);
    return *this;
}

Hamiltonian& Hamiltonian::operator-=(const Hamiltonian& other) { return update_by_sub(other); }

Hamiltonian& Hamiltonian::update_by_multiply(const std::complex<double>& c) {
    m_paulis.update_by_multiply(c);
    return *this;
}

Hamiltonian& Hamiltonian::operator*=(std::complex<double> c) { return update_by_multiply(c); }

Hamiltonian& Hamiltonian::update_by_divide(const std::complex<double>& c) {
    m_paulis.update_by_divide(c);
    return *this;
}

// Forwards the product to the operator, which keeps its own term order and coefficients.
Hamiltonian& Hamiltonian::operator*=(const Hamiltonian& other) {
    m_paulis *= other.m_paulis;
    return *this;
}

Hamiltonian& Hamiltonian::operator^=(const Hamiltonian& other) {
    m_paulis ^= other.m_paulis;
    return *this;
}

// The exponent is checked before the power is taken, so a refused n leaves this Hamiltonian
// unchanged.
Hamiltonian& Hamiltonian::operator^=(size_t n) {
    checked_count("Hamiltonian::operator^=", "n", n);
    m_paulis ^= n;
    return *this;
}

// Adding a scalar is forwarded to the operator's own scalar overload.
Hamiltonian& Hamiltonian::operator+=(std::complex<double> c) {
    m_paulis += c;
    return *this;
}

Hamiltonian& Hamiltonian::operator-=(std::complex<double> c) {
    m_paulis -= c;
    return *this;
}

Hamiltonian Hamiltonian::operator+(const Hamiltonian& other) const {
    return Hamiltonian(m_paulis + other.m_paulis);
}

Hamiltonian Hamiltonian::operator-(const Hamiltonian& other) const {
    return Hamiltonian(m_paulis - other.m_paulis);
}

Hamiltonian Hamiltonian::operator*(const Hamiltonian& other) const {
    return Hamiltonian(m_paulis * other.m_paulis);
}

Hamiltonian Hamiltonian::operator^(const Hamiltonian& other) const {
    return Hamiltonian(m_paulis ^ other.m_paulis);
}

// Checked under its own name so that a refusal names the value form, not the in-place one.
Hamiltonian Hamiltonian::operator^(size_t n) const {
    checked_count("Hamiltonian::operator^", "n", n);
    return Hamiltonian(m_paulis ^ n);
}

Hamiltonian Hamiltonian::operator*(const std::complex<double>& c) const { return Hamiltonian(m_paulis * c); }

// Lets a scalar appear on the left by reusing the member form `h * c`.
Hamiltonian operator*(std::complex<double> c, const Hamiltonian& h) { return h * c; }

Hamiltonian Hamiltonian::operator/(const std::complex<double>& c) const { return Hamiltonian(m_paulis / c); }

// Negation multiplies by -1 and returns a new Hamiltonian, leaving this one as it was.
Hamiltonian Hamiltonian::operator-() const { return *this * std::complex<double>(-1.0, 0.0); }

Hamiltonian Hamiltonian::operator+(std::complex<double> c) const { return Hamiltonian(m_paulis + c); }

// Returns a new Hamiltonian, leaving this one unchanged, like the other value forms.
Hamiltonian Hamiltonian::operator-(std::complex<double> c) const { return Hamiltonian(m_paulis - c); }

}  // namespace Vantor3
