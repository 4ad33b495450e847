/*
 * Both overloads unroll with unroll_quantum_circuit and ignore the parameters. The circuit
 * overload wraps the unrolled circuit in a new DAG.
 */
#include "Transpiler/InitPass.h"

namespace Vantor3 {

void InitPass::operate(DAGQCircuit& dag, const TranspilationParameter&) const { unroll_quantum_circuit(dag); }

DAGQCircuit InitPass::operate(const QCircuit& circuit, const TranspilationParameter&) const {
    DAGQCircuit dag;
    dag.from_circuit(unroll_quantum_circuit(circuit), false);
    return dag;
}

}  // namespace Vantor3
