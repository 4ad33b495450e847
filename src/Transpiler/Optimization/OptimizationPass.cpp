/*
 * Chooses the optimisation steps by level. Level 1 cancels CNOT pairs, then merges one-qubit runs.
 * Level 2 resynthesises two-qubit blocks until a round changes nothing.
 */
#include "Transpiler/OptimizationPass.h"

#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

OptimizationPass::OptimizationPass(const std::string& name, int number)
    : TranspilationPass(name, number), is_pre(name == "pre") {}

void OptimizationPass::operate(DAGQCircuit& dag, const TranspilationParameter& param) const {
    switch (param.optimization_level) {
        case 0:
            return;
        case 1:
            remove_cx(dag);
            merge_q1_gate(dag);
            return;
        case 2:
            if (!is_pre) {
                // A complete layout without a mapping leaves nothing that routing could have changed.
                if (dag.layout_complete && dag.mapping.empty()) {
                    return;
                }
                dag.build();
            }
            while (unitary_synthesis(dag)) {
            }
            return;
        default:
            // Any level other than 0, 1 or 2 throws, negative ones included.
            throw TranspilerErrors::optimization_level_unsupported();
    }
}

DAGQCircuit OptimizationPass::operate(const QCircuit&, const TranspilationParameter&) const {
    throw TranspilerErrors::optimization_on_circuit_unimplemented();
}

}  // namespace Vantor3
