#pragma once

#include <string>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/Optimization/MatrixFunctions.h"
#include "Transpiler/TranspilationParameter.h"
#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// Simplifies a circuit DAG by the parameter's optimisation level: 0 leaves it alone; 1 cancels
// adjacent identical CNOT gates and merges every run of one-qubit gates into one U4 gate; 2 resynthesises
// every two-qubit block that holds more than one two-qubit gate, again and again until nothing changes.
// The pass keeps no state between calls; every member is const.
class OptimizationPass : public TranspilationPass {
  public:
    // The pass named "pre" runs before layout; any other name marks a pass after routing.
    OptimizationPass(const std::string& name, int number);

    // Throws "optimization_level only supports 0,1,2" for any other level, before touching the DAG.
    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    // Always throws: the pass works on DAGs only.
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;

    // Removes CNOT gates that cancel in runs of directly consecutive identical CNOT gates: of n alike
    // in a row, all when n is even, all but the first when n is odd. Needs built edges; keeps them.
    void remove_cx(DAGQCircuit& dag) const;
    // Replaces every run of one-qubit unitary gates on a qubit by one U4 gate placed just before the
    // next gate that ends the run, or by nothing when the run's product is the identity up to a phase.
    // Runs still open at the end follow all other gates, in ascending qubit order. The DAG is left
    // without edges; the measure record, mapping and layout flag stay.
    void merge_q1_gate(DAGQCircuit& dag) const;
    // The same merge over a gate list whose qubits are at most max_qubit (a larger one is refused), into
    // a new list; every run becomes a U4 gate, an identity product included.
    std::vector<QGate> merge_q1_gate(std::vector<QGate>& gates, unsigned long max_qubit) const;

    // Peephole reductions outside the levels, on a built DAG that stays built. remove_h cancels
    // adjacent H gates on one qubit in pairs; merge_rx/ry/rz fold adjacent rotations of the kind on one
    // qubit into the first, summing the angles (a daggered rotation adds its negated angle). Gates
    // with controls take part in none of them.
    void remove_h(DAGQCircuit& dag) const;
    void merge_rx(DAGQCircuit& dag) const;
    void merge_ry(DAGQCircuit& dag) const;
    void merge_rz(DAGQCircuit& dag) const;

    // One round of two-qubit block resynthesis on a built DAG: every block with two or more two-qubit
    // gates and only unitary gates becomes at most two U4 gates (when its unitary is a product of
    // one-qubit unitaries) or one two-qubit ORACLE, its unitary kept with its global phase. True when a
    // block was replaced; the DAG is then rebuilt and renumbered. A failure leaves the DAG unchanged.
    bool unitary_synthesis(DAGQCircuit& dag) const;
    // Replaces every ORACLE gate by U4 and CZ gates of the shared two-qubit decomposer. The DAG is left
    // without edges; a failure leaves it unchanged.
    void decompose_oracle(DAGQCircuit& dag) const;

    // Whether the gates of nodes i and j commute up to a global phase; the last argument is not read.
    bool check_commutation(DAGQCircuit& dag, int i, int j, int qubit) const;
    // Cancels gates against their inverses across the gates they commute with. True when a node was
    // removed; the DAG is then rebuilt (node ids are kept).
    bool commutation_cancel(DAGQCircuit& dag) const;

    const bool is_pre;
};

}  // namespace Vantor3
