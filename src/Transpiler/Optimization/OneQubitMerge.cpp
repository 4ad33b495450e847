/*
 * Merges each run of one-qubit unitary gates into a single U4 gate. merge_runs streams the gate
 * list through OneQubitRuns, which keeps a running 2×2 product per qubit and emits it when a gate
 * that cannot join touches that qubit, or at the end. The DAG overload rewrites the DAG and drops
 * runs equal to the identity. The list overload checks the qubit limit and keeps those runs.
 */
#include <algorithm>
#include <cstddef>
#include <vector>

#include <Eigen/Dense>

#include "Transpiler/Optimization/NodeRefill.h"
#include "Transpiler/Optimization/UnitaryGates.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// Below this distance from the identity a run's product is the identity up to a global phase.
constexpr double kIdentityDistance = 1e-12;

// The product of the pending one-qubit gates of every qubit, each emitted as one U4 gate when the run
// ends.
class OneQubitRuns {
  public:
    OneQubitRuns(size_t max_qubit, bool drop_identity_runs, size_t expected_gates)
        : m_products(max_qubit + 1, Eigen::Matrix2cd::Identity()),
          m_pending(max_qubit + 1, 0),
          m_drop_identity_runs(drop_identity_runs) {
        m_merged.reserve(expected_gates);
    }

    void add(const QGate& gate) {
        const std::vector<size_t> qubits = gate.qubits();
        if (qubits.size() == 1 && is_product_unitary(gate)) {
            const size_t q = qubits.front();
            // Later gates multiply on the left, so H then T gives T·H.
            m_products[q] = Eigen::Matrix2cd(gate.matrix(true)) * m_products[q];
            m_pending[q] = 1;
            return;
        }
        // Pending runs on the gate's qubits are emitted first, keeping their place before it; runs
        // on other qubits stay pending, since they act on different qubits.
        for (const size_t q : qubits) {
            flush(q);
        }
        m_merged.push_back(gate);
    }

    std::vector<QGate> finish() {
        // Remaining runs come out in qubit order, after every gate already emitted.
        for (size_t q = 0; q < m_pending.size(); ++q) {
            flush(q);
        }
        return std::move(m_merged);
    }

  private:
    void flush(size_t q) {
        if (m_pending[q] == 0) {
            return;
        }
        const bool identity =
            Utils::matrix_distance_squared(m_products[q], Eigen::Matrix2cd::Identity()).first < kIdentityDistance;
        // With dropping on, H followed by H gives the identity and emits nothing.
        if (!(m_drop_identity_runs && identity)) {
            m_merged.push_back(matrix_to_u4(q, m_products[q]));
        }
        m_products[q].setIdentity();
        m_pending[q] = 0;
    }

    std::vector<Eigen::Matrix2cd> m_products;
    std::vector<char> m_pending;
    bool m_drop_identity_runs;
    std::vector<QGate> m_merged;
};

// Returns 0 for an empty list, so the per-qubit vectors always have at least one entry.
size_t largest_qubit(const std::vector<QGate>& gates) {
    size_t largest = 0;
    for (const QGate& gate : gates) {
        for (const size_t q : gate.qubits()) {
            largest = std::max(largest, q);
        }
    }
    return largest;
}

std::vector<QGate> merge_runs(const std::vector<QGate>& gates, bool drop_identity_runs) {
    OneQubitRuns runs(largest_qubit(gates), drop_identity_runs, gates.size());
    for (const QGate& gate : gates) {
        runs.add(gate);
    }
    return runs.finish();
}

}  // namespace

void OptimizationPass::merge_q1_gate(DAGQCircuit& dag) const {
    std::vector<QGate> gates = dag.gate_list();
    if (gates.empty()) {
        return;
    }
    // Built aside, so that a gate whose matrix cannot be formed leaves the DAG as it was.
    std::vector<QGate> merged = merge_runs(gates, true);
    refill_nodes(dag, std::move(merged));
}

std::vector<QGate> OptimizationPass::merge_q1_gate(std::vector<QGate>& gates, unsigned long max_qubit) const {
    for (const QGate& gate : gates) {
        for (const size_t q : gate.qubits()) {
            // Any qubit above max_qubit is refused before anything is merged.
            if (q > max_qubit) {
                throw TranspilerErrors::merge_qubit_above_limit(q, max_qubit);
            }
        }
    }
    return merge_runs(gates, false);
}

}  // namespace Vantor3
