#pragma once

#include <complex>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/Operation.h"

namespace Vantor3 {

using GateMatrix = Eigen::Matrix<std::complex<double>, Eigen::Dynamic, Eigen::Dynamic>;

// One gate: a type acting on target qubits, optionally controlled, with real parameters, a dagger
// flag and, for oracle gates, an explicit matrix. Gates are plain values.
class QGate : public Operation {
public:
    QGate() { m_name = "unknown"; }
    QGate(GateType type, std::vector<size_t> targets, const std::vector<double>& parameters);
    QGate(GateType type, std::vector<size_t> targets, std::vector<size_t> controls,
          const std::vector<double>& parameters);
    // Oracle gate: the matrix must be 2^n by 2^n over n >= 1 qubits.
    QGate(const GateMatrix& matrix, std::vector<size_t> qubits);

    QGate(const QGate&) = default;
    QGate(QGate&&) noexcept = default;
    QGate& operator=(const QGate&) = default;
    QGate& operator=(QGate&&) noexcept = default;
    ~QGate() override = default;

    bool is_dagger() const { return m_dagger; }
    GateType gate_type() const { return m_gate_type; }
    std::string name() const { return m_name; }
    std::vector<double> parameters() const { return m_parameters; }
    std::vector<size_t> target_qubits() const { return m_target_qubits; }
    std::vector<size_t> control_qubits() const { return m_control_qubits; }
    // Controls first, then targets, each in stored order.
    std::vector<size_t> qubits() const;
    size_t qubits_num() const { return m_control_qubits.size() + m_target_qubits.size(); }
    // The matrix an oracle gate was built from; empty for every other gate.
    const GateMatrix& oracle_matrix() const { return m_matrix; }

    QGate dagger() const;
    QGate& dagger_in_place();
    QGate& set_dagger(bool dagger);
    // Changes the kind alone: the name, qubit lists, parameters, dagger flag and matrix stay as they were.
    QGate& set_gate_type(GateType type) {
        m_gate_type = type;
        return *this;
    }

    // Replacing forms: the control list becomes exactly what is given.
    QGate control(size_t qubit) const;
    QGate control(const std::vector<size_t>& qubits) const;
    QGate& control_in_place(const std::vector<size_t>& qubits);
    // Adding forms: append each qubit unless the list already holds it.
    QGate add_control(size_t qubit);
    QGate add_control(const std::vector<size_t>& qubits);
    QGate& add_control_in_place(size_t qubit);
    QGate& add_control_in_place(const std::vector<size_t>& qubits);
    void clear_control() { m_control_qubits.clear(); }

    // expanded false: the stored form over the targets alone, without the dagger applied (the caller
    // carries the qubit lists and the dagger flag). expanded true: one matrix over controls and targets
    // in ascending qubit order, the lowest qubit on bit 0, with the dagger applied.
    GateMatrix matrix(bool expanded) const;
    // The matrix over the targets alone in ascending qubit order, without controls or dagger.
    GateMatrix matrix_expanded() const;
    // The stored form over the targets alone, without dagger.
    GateMatrix matrix_not_expanded() const;

    // This one-target gate raised to a real power, as a U4 gate on the same target with the same
    // controls (the dagger taken into the matrix). A gate with any other number of targets comes back
    // unchanged.
    QGate power(double exponent) const;

    // The gate as TamrelIR statements: its CONTROL and DAGGER lines around the gate line, parameters with
    // `precision` digits after the point. Every qubit written raises `max_qubit`. A barrier on no qubit
    // writes nothing; a parameter that is not finite is refused.
    std::string ir_str(size_t& max_qubit, unsigned int precision) const;

private:
    void check_controllable() const;

    bool m_dagger = false;
    GateType m_gate_type = GateType::GATE_UNDEFINED;
    std::vector<double> m_parameters;
    GateMatrix m_matrix;
};

}  // namespace Vantor3
