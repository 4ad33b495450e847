/*
 * Builds gates and edits their control qubits and dagger flag. A gate is built from a kind and its
 * targets (optionally controls), taking its name from the kind, or from a square matrix as an
 * oracle. Most edits come in two forms: one returns a changed copy, the other changes the gate in
 * place and returns it for chaining. Dagger only toggles a flag, leaving the matrix to whoever
 * reads it.
 */
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {
bool is_power_of_two_side(Eigen::Index side, size_t qubit_count) {
    // The count must be at least 1 and below 63, which keeps the shift within a 64-bit Index. For
    // example, a 4×4 matrix passes with 2 qubits but not with 3, and a 1×1 matrix never passes.
    return qubit_count >= 1 && qubit_count < 63 && side == (Eigen::Index{1} << qubit_count);
}
}  // namespace

QGate::QGate(GateType type, std::vector<size_t> targets, const std::vector<double>& parameters)
    : m_gate_type(type), m_parameters(parameters) {
    m_target_qubits = std::move(targets);
    m_name = gate_type_to_name.at(type);
}

QGate::QGate(GateType type, std::vector<size_t> targets, std::vector<size_t> controls,
             const std::vector<double>& parameters)
    : QGate(type, std::move(targets), parameters) {
    m_control_qubits = std::move(controls);
}

// The name is set before the size check, and the targets are stored only once the check passes.
QGate::QGate(const GateMatrix& matrix, std::vector<size_t> qubits)
    : m_gate_type(GateType::ORACLE), m_matrix(matrix) {
    m_name = "ORACLE";
    // A side that is not 2^n for exactly the given n qubits would later be read past its end.
    if (matrix.rows() != matrix.cols() || !is_power_of_two_side(matrix.rows(), qubits.size())) {
        VANTOR3_THROW(circuit_errors::oracle_arguments);
    }
    m_target_qubits = std::move(qubits);
}

// Controls come first, then targets: controls {0} and targets {2} give {0, 2}.
std::vector<size_t> QGate::qubits() const {
    std::vector<size_t> all = m_control_qubits;
    all.insert(all.end(), m_target_qubits.begin(), m_target_qubits.end());
    return all;
}

QGate QGate::dagger() const {
    QGate copy(*this);
    // Toggling means that calling dagger twice returns the original flag.
    copy.m_dagger = !m_dagger;
    return copy;
}

QGate& QGate::dagger_in_place() {
    m_dagger = !m_dagger;
    return *this;
}

QGate& QGate::set_dagger(bool dagger) {
    m_dagger = dagger;
    return *this;
}

void QGate::check_controllable() const {
    if (!acts_on_state(m_gate_type)) {
        throw std::runtime_error(circuit_errors::control_not_supported(gate_type_to_name.at(m_gate_type)));
    }
}

// Replaces any existing controls with this single qubit. It refuses the qubit only when it equals
// the first target.
QGate QGate::control(size_t qubit) const {
    if (!m_target_qubits.empty() && m_target_qubits.front() == qubit) {
        throw std::runtime_error(circuit_errors::control_error);
    }
    QGate copy(*this);
    copy.m_control_qubits = {qubit};
    return copy;
}

// Replaces the controls as a whole once the kind passes check_controllable.
QGate QGate::control(const std::vector<size_t>& qubits) const {
    check_controllable();
    QGate copy(*this);
    copy.m_control_qubits = qubits;
    return copy;
}

QGate& QGate::control_in_place(const std::vector<size_t>& qubits) {
    check_controllable();
    m_control_qubits = qubits;
    return *this;
}

QGate QGate::add_control(size_t qubit) {
    QGate copy(*this);
    copy.add_control_in_place(qubit);
    return copy;
}

QGate QGate::add_control(const std::vector<size_t>& qubits) {
    QGate copy(*this);
    copy.add_control_in_place(qubits);
    return copy;
}

QGate& QGate::add_control_in_place(size_t qubit) {
    // A qubit already among the controls is skipped, so repeats are never added and the order of
    // first appearance is kept.
    if (std::find(m_control_qubits.begin(), m_control_qubits.end(), qubit) == m_control_qubits.end()) {
        m_control_qubits.push_back(qubit);
    }
    return *this;
}

QGate& QGate::add_control_in_place(const std::vector<size_t>& qubits) {
    for (size_t qubit : qubits) {
        add_control_in_place(qubit);
    }
    return *this;
}

}  // namespace Vantor3
