#pragma once

#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// Scheduling has no work of its own yet: a DAG passes through unchanged.
class SchedulingPass : public TranspilationPass {
  public:
    using TranspilationPass::TranspilationPass;

    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    // A new DAG of the circuit's gates; the parameters are not read.
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;
};

}  // namespace Vantor3
