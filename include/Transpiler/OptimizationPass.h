#pragma once

#include <string>

#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// Optimisation by `optimization_level`: 0 leaves the DAG, 1 cancels and merges runs, 2 resynthesises
// two-qubit blocks; the "pre" object runs before layout, any other name after routing.
class OptimizationPass : public TranspilationPass {
  public:
    OptimizationPass(const std::string& name, int number) : TranspilationPass(name, number), is_pre(name == "pre") {}

    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    // Not offered for circuits: always throws.
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;

    bool is_pre;
};

}  // namespace Vantor3
