/*
 * Holds the steps each basis translation shares. translate_by_chain expands a gate through its
 * type's rule chain. OneQubitRuns keeps one matrix product per qubit and a flag that marks an open
 * run. Callers absorb gates in circuit order and close runs with take, and pending_qubits finds
 * the runs still open. check_qubit_bound guards the indices those per-qubit vectors use, and
 * append_to_program writes the results into a QProg.
 */
#include "Transpiler/Translation/TranslationSteps.h"

#include <algorithm>

#include "Transpiler/Optimization/MatrixFunctions.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3::translation {

namespace {

// Below this distance from the identity a product is the identity up to a global phase.
constexpr double kIdentityDistance = 1e-12;

bool is_identity_up_to_phase(const Eigen::Matrix2cd& product) {
    const GateMatrix identity = GateMatrix::Identity(2, 2);
    // Only the first member of the pair that the distance returns is compared.
    return Utils::matrix_distance_squared(GateMatrix(product), identity).first < kIdentityDistance;
}

}  // namespace

std::vector<QGate> translate_by_chain(const QGate& gate, const ChainTable& chains) {
    const auto found = chains.find(gate.gate_type());
    if (found == chains.end() || found->second.empty()) {
        return {gate};
    }
    std::vector<QGate> pieces = apply_rule_chain(found->second, gate);
    // The inverse of a product is the product of the inverses in reverse order, so pieces [A, B]
    // of a daggered gate become [B†, A†].
    if (gate.is_dagger()) {
        for (QGate& piece : pieces) {
            piece.dagger_in_place();
        }
        std::reverse(pieces.begin(), pieces.end());
    }
    return pieces;
}

// Every qubit starts with the identity and no open run. absorb and take index with operator[], so
// a qubit must be below qubit_count.
OneQubitRuns::OneQubitRuns(size_t qubit_count)
    : m_products(qubit_count, Eigen::Matrix2cd::Identity()), m_pending(qubit_count, false) {}

void OneQubitRuns::absorb(size_t qubit, const Eigen::Matrix2cd& gate_matrix) {
    // Absorbing A and then B leaves B·A, which is the matrix of A followed by B.
    m_products[qubit] = gate_matrix * m_products[qubit];
    m_pending[qubit] = true;
}

std::optional<Eigen::Matrix2cd> OneQubitRuns::take(size_t qubit, bool keep_identity) {
    if (!m_pending[qubit]) {
        return std::nullopt;
    }
    const Eigen::Matrix2cd product = m_products[qubit];
    const bool identity = is_identity_up_to_phase(product);
    if (identity && keep_identity) {
        return std::nullopt;
    }
    // The reset comes before the identity test so that a dropped identity and a returned product
    // both close the run.
    m_products[qubit] = Eigen::Matrix2cd::Identity();
    m_pending[qubit] = false;
    if (identity) {
        return std::nullopt;
    }
    return product;
}

std::vector<size_t> OneQubitRuns::pending_qubits() const {
    std::vector<size_t> qubits;
    for (size_t q = 0; q < m_pending.size(); ++q) {
        if (m_pending[q]) {
            qubits.push_back(q);
        }
    }
    return qubits;
}

void check_qubit_bound(const std::vector<QGate>& gates, size_t max_qubit) {
    for (const QGate& gate : gates) {
        for (const size_t qubit : gate.qubits()) {
            // A qubit equal to max_qubit passes, so per-qubit state needs max_qubit + 1 entries.
            if (qubit > max_qubit) {
                throw TranspilerErrors::qubit_above_max_qubit(qubit, max_qubit);
            }
        }
    }
}

void append_to_program(QProg& prog, const QGate& gate) {
    if (gate.gate_type() == GateType::Measure) {
        prog << QMeasure(gate.target_qubits().at(0), static_cast<size_t>(gate.parameters().at(0)));
    } else {
        prog << gate;
    }
}

void append_to_program(QProg& prog, const std::vector<std::vector<QGate>>& chunks) {
    // Writing into a copy means that a throw part way, such as one from at() on a measurement with
    // no target or parameter, leaves prog as it was.
    QProg extended(prog);
    for (const std::vector<QGate>& chunk : chunks) {
        for (const QGate& gate : chunk) {
            append_to_program(extended, gate);
        }
    }
    prog = std::move(extended);
}

}  // namespace Vantor3::translation
