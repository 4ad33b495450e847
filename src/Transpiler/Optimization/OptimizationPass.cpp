#include "Transpiler/OptimizationPass.h"

#include <stdexcept>

namespace Vantor3 {

// Stand-in until the optimisation lands: levels are checked and the DAG is left as it is.
void OptimizationPass::operate(DAGQCircuit& dag, const TranspilationParameter& param) const {
    if (param.optimization_level < 0 || param.optimization_level > 2) {
        throw std::runtime_error("optimization_level only supports 0,1,2");
    }
    if (!is_pre && param.optimization_level == 2) {
        dag.build();
    }
}

DAGQCircuit OptimizationPass::operate(const QCircuit&, const TranspilationParameter&) const {
    throw std::runtime_error(
        "OptimizationPass::operate(const QCircuit& circuit, const TranspilationParameter& param) is an "
        "unimplemented function");
}

}  // namespace Vantor3
