#pragma once

#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// Unrolling: every gate on three or more qubits becomes gates on at most two; the DAG ends with its
// edges rebuilt. The parameters are not read.
class InitPass : public TranspilationPass {
  public:
    using TranspilationPass::TranspilationPass;

    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    // A DAG of the unrolled circuit.
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;
};

}  // namespace Vantor3
