#pragma once

#include "Core/QuantumCircuit/QCircuit.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/TranspilationParameter.h"
#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// The first pass: every gate on three or more qubits, controls included, becomes gates on one and two
// qubits, so that the later passes meet nothing wider. Barriers stay as they are.
class InitPass : public TranspilationPass {
  public:
    InitPass(const std::string& name, int number) : TranspilationPass(name, number) {}

    // Unrolls the DAG in place and leaves it renumbered with its edges rebuilt; the parameter is not read.
    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    // A DAG of the unrolled circuit; barriers and other markers are not carried.
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;
};

// Replaces every node of three or more qubits by its synthesis, the gate's controls attached piece by
// piece, then renumbers the nodes and rebuilds the edges. Every replacement is made before the DAG is
// touched, so a synthesis that throws leaves the DAG as it was.
void unroll_quantum_circuit(DAGQCircuit& dag);

// A new circuit, with the input's name, whose multi-qubit gates are decomposed as whole matrices: the
// linear-depth scheme for controlled gates, the Shannon decomposition for oracles, the fixed network
// for an uncontrolled Toffoli. The input is not changed.
QCircuit unroll_quantum_circuit(const QCircuit& circuit);

}  // namespace Vantor3
