#include "Transpiler/InitPass.h"

#include <stdexcept>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"

namespace Vantor3 {

// Stand-in until the unrolling lands: gates on one or two qubits pass as they are.
void InitPass::operate(DAGQCircuit& dag, const TranspilationParameter&) const {
    for (const DAGNode& node : dag.node_list) {
        if (acts_on_state(node.gate.gate_type()) && node.gate.qubits_num() > 2) {
            throw std::runtime_error("InitPass: unrolling gates of three or more qubits is not built yet.");
        }
    }
    dag.build();
}

DAGQCircuit InitPass::operate(const QCircuit& circuit, const TranspilationParameter& param) const {
    DAGQCircuit dag;
    dag.from_circuit(circuit, false);
    operate(dag, param);
    return dag;
}

}  // namespace Vantor3
