/*
 * Turns Pauli letters, terms and operators into gate circuits. Each letter becomes its
 * single-qubit gate, each term becomes a circuit with one gate per qubit, and an operator becomes
 * a list of such circuits paired with the terms' coefficients.
 */
#include <stdexcept>

#include "Core/Hamiltonian/PauliErrors.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Hamiltonian/PauliTerm.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"

namespace Vantor3::HamiltonianPauli {

QGate PauliWithQbit::to_qgate() const {
    switch (m_pauli.type()) {
        case BasePauli::I:
            return Vantor3::I(m_qbit);
        case BasePauli::X:
            return Vantor3::X(m_qbit);
        case BasePauli::Y:
            return Vantor3::Y(m_qbit);
        case BasePauli::Z:
            return Vantor3::Z(m_qbit);
    }
    // Reached only for a type outside the four cases.
    throw Errors::letter_without_gate();
}

QCircuit PauliTerm::to_qcircuit() const {
    QCircuit circuit;
    for (size_t q = 0;; ++q) {
        const auto letter = m_paulis.find(q);
        circuit << (letter == m_paulis.end() ? Vantor3::I(q) : PauliWithQbit(letter->second, q).to_qgate());
        if (q == m_max_qbit_idx) break;
    }
    return circuit;
}

std::pair<QCircuit, std::complex<double>> PauliTerm::to_qcircuit_with_coef() const {
    return {to_qcircuit(), m_coef};
}

}  // namespace Vantor3::HamiltonianPauli

namespace Vantor3 {

std::vector<std::pair<QCircuit, std::complex<double>>> PauliOperator::to_qcircuits() const {
    std::vector<std::pair<QCircuit, std::complex<double>>> circuits;
    circuits.reserve(m_terms.size());
    // Gives one pair per term, in the iteration order of m_terms.
    for (const auto& [index, term] : m_terms) circuits.push_back(term.to_qcircuit_with_coef());
    return circuits;
}

}  // namespace Vantor3
