/*
 * Transpiles a program onto an edge-list topology with a chosen level and basis. Each plain run
 * gets a fresh DAG holding the initial mapping, runs the core passes and, when the basis is
 * non-empty, runs the merging translation. Without edges, Kraus operations and control flow are
 * kept through per-run splitting.
 */
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Transpiler/Driver/BasisGateNames.h"
#include "Transpiler/Driver/FrontEndSteps.h"
#include "Transpiler/Driver/ProgramSegments.h"
#include "Transpiler/Transpiler.h"

namespace Vantor3 {

QProg Transpiler::transpile(const QProg& prog, const std::vector<std::vector<int>>& edges,
                            const std::unordered_map<int, int>& init_mapping, const int& optimization_level,
                            const std::vector<std::string>& basic_gates) {
    // Basis names are checked before anything else, so an unknown name is refused even for a
    // program that would be refused anyway.
    const std::vector<GateType> basis = resolve_basic_gates(basic_gates);
    // Routed runs would each end on their own layout, which the next element would not know.
    if (!edges.empty()) {
        FrontEndSteps::require_transpilable(prog);
    }
    if (!init_mapping.empty()) {
        // The mapping is checked against the edges even when there are none, and then every
        // non-empty mapping is refused.
        FrontEndSteps::check_init_mapping(init_mapping, prog.qubits(), edges);
    }
    const auto transpile_run = [&](const QProg& run) {
        DAGQCircuit dag;
        // Each run starts from the same caller mapping, because the mapping is set on every new
        // DAG before the run is loaded.
        dag.mapping = init_mapping;
        dag.from_qprog(run, false, false);
        transpile(dag, edges, "default", "default", FrontEndSteps::routing_method_for(optimization_level),
                  "default", "default", "default", optimization_level, basis, BackendFidelityProfile());
        // No basis means the routed DAG is returned without translation.
        if (basis.empty()) {
            return dag.to_qprog();
        }
        const BasicTranslationPass translation("default", 1);
        FrontEndSteps::TranslationInput input = FrontEndSteps::prepare_translation(dag, translation);
        QProg translated;
        translation.merage_and_translation(input.gates, translated, input.types, input.max_qubit,
                                           input.heavy_count, optimization_level, basis);
        return translated;
    };
    return FrontEndSteps::transpile_by_runs(prog, transpile_run);
}

}  // namespace Vantor3
