/*
 * Produces a gate's matrix in one of three ways: a kind with its own matrix computes it from the
 * parameters, an oracle returns its stored matrix, and waits on given qubits give an identity.
 * matrix(false) returns that bare matrix, ignoring controls and the dagger flag. matrix(true) lays
 * the matrix out over the target order, adds the control qubits, and then applies the dagger.
 */
#include <new>
#include <string>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrix.h"
#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrixUtils.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

// The waits on given qubits; a barrier has no matrix of its own.
bool acts_as_identity(GateType type) { return is_wait(type) && type != GateType::BARRIER; }

}  // namespace

GateMatrix QGate::matrix_not_expanded() const {
    if (has_kind_matrix(m_gate_type)) {
        return get_unitary_matrix(m_gate_type, m_parameters);
    }
    if (m_gate_type == GateType::ORACLE) {
        return m_matrix;
    }
    if (acts_as_identity(m_gate_type)) {
        // The unexpanded form is 2×2 whatever the number of targets.
        return GateMatrix::Identity(2, 2);
    }
    VANTOR3_THROW(circuit_errors::matrix_gate_identifier(static_cast<int>(m_gate_type)));
}

GateMatrix QGate::matrix_expanded() const {
    if (has_kind_matrix(m_gate_type)) {
        return get_unitary_matrix_order(*this, m_parameters);
    }
    if (m_gate_type == GateType::ORACLE) {
        return get_unitary_matrix_order(*this, {});
    }
    if (acts_as_identity(m_gate_type)) {
        // Over all targets, so that a wait on several qubits still expands to a matrix of the right side.
        if (m_target_qubits.size() >= 32) {
            // Refuses before allocating, since a side of 2^32 or more could not be built. Below
            // that, for example, 3 targets give an 8×8 identity.
            throw std::bad_alloc();
        }
        const Eigen::Index side = Eigen::Index{1} << m_target_qubits.size();
        return GateMatrix::Identity(side, side);
    }
    VANTOR3_THROW(circuit_errors::matrix_gate_identifier_plain);
}

GateMatrix QGate::matrix(bool expanded) const {
    if (!expanded) {
        return matrix_not_expanded();
    }
    GateMatrix m = GateUnitaryMatrixUtils::get_multi_controlled_unitary(matrix_expanded(), m_control_qubits,
                                                                        m_target_qubits);
    // The adjoint is taken after the controls are added, so it applies to the full controlled
    // matrix.
    if (m_dagger) {
        m.adjointInPlace();
    }
    return m;
}

}  // namespace Vantor3
