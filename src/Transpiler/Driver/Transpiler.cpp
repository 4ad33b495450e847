/*
 * Holds the transpiler's pass list and the core run that applies it to a DAG. The run builds one
 * parameter set from the methods, level, basis and profile, and tells any routing pass whether the
 * topology is empty. It then calls each pass's `operate` in list order on the same DAG. The
 * circuit and program overloads load a DAG, run the core with an empty fidelity profile and
 * convert back, and the program overload transpiles each plain run on its own.
 */
#include "Transpiler/Transpiler.h"

#include <utility>

#include "Transpiler/Driver/FrontEndSteps.h"
#include "Transpiler/Driver/ProgramSegments.h"

namespace Vantor3 {

namespace {

constexpr int default_pass_number = 1;

}  // namespace

// Every default pass uses pass number 1, and the two optimisation passes differ only by "pre" and
// "post".
DefaultTranspilationPasses::DefaultTranspilationPasses()
    : init_pass("default", default_pass_number),
      layout_pass("default", default_pass_number),
      routing_pass("default", default_pass_number),
      translation_pass("default", default_pass_number),
      pre_optimization_pass("pre", default_pass_number),
      post_optimization_pass("post", default_pass_number),
      scheduling_pass("default", default_pass_number) {}

TranspilationPassList DefaultTranspilationPasses::get_transpilation_passes() {
    // The default order is init, pre-optimisation, layout, routing and post-optimisation;
    // translation and scheduling are built but left out of the list.
    return {init_pass, pre_optimization_pass, layout_pass, routing_pass, post_optimization_pass};
}

Transpiler::Transpiler() : passes(default_passes.get_transpilation_passes()) {}

Transpiler::Transpiler(const TranspilationPassList& passes) : passes(passes) {}

void Transpiler::mark_routing_topology(bool topology_is_empty) {
    for (TranspilationPass& pass : passes) {
        // Only passes whose dynamic type is RoutingPass get the flag; the others are skipped.
        if (auto* routing = dynamic_cast<RoutingPass*>(&pass)) {
            routing->topology_is_empty = topology_is_empty;
        }
    }
}

void Transpiler::transpile(DAGQCircuit& dag, const std::vector<std::vector<int>>& edges,
                           const std::string& init_method, const std::string& layout_method,
                           const std::string& routing_method, const std::string& translation_method,
                           const std::string& optimization_method, const std::string& scheduling_method,
                           int optimization_level, const std::vector<GateType>& basic_gates,
                           const BackendFidelityProfile& profile) {
    const TranspilationParameter parameter(edges, init_method, layout_method, routing_method, translation_method,
                                           optimization_method, scheduling_method, optimization_level,
                                           basic_gates, profile);
    // With no passes the DAG is left unchanged.
    if (passes.empty()) {
        return;
    }
    // The flag is set again on every call, because the same passes may run with and without edges.
    mark_routing_topology(edges.empty());
    for (const TranspilationPass& pass : passes) {
        pass.operate(dag, parameter);
    }
}

DAGQCircuit Transpiler::transpile(const QCircuit& circuit, std::vector<std::vector<int>> edges,
                                  std::string init_method, std::string layout_method, std::string routing_method,
                                  std::string translation_method, std::string optimization_method,
                                  std::string scheduling_method, int optimization_level,
                                  std::vector<GateType> basic_gates) {
    DAGQCircuit dag;
    dag.from_circuit(circuit, false);
    // The circuit overload always passes an empty fidelity profile, so no calibration data reaches
    // the passes.
    transpile(dag, edges, init_method, layout_method, routing_method, translation_method, optimization_method,
              scheduling_method, optimization_level, basic_gates, BackendFidelityProfile());
    return dag;
}

QProg Transpiler::transpile(const QProg& prog, std::vector<std::vector<int>> edges, std::string init_method,
                            std::string layout_method, std::string routing_method, std::string translation_method,
                            std::string optimization_method, std::string scheduling_method,
                            int optimization_level, std::vector<GateType> basic_gates) {
    // Routed runs would each end on their own layout, which the next element would not know.
    if (!edges.empty()) {
        FrontEndSteps::require_transpilable(prog);
    }
    // The edges and methods are captured by reference, so every run shares the same settings, and
    // each run gets a fresh DAG.
    return FrontEndSteps::transpile_by_runs(prog, [&](const QProg& run) {
        DAGQCircuit dag;
        dag.from_qprog(run, false, false);
        transpile(dag, edges, init_method, layout_method, routing_method, translation_method,
                  optimization_method, scheduling_method, optimization_level, basic_gates,
                  BackendFidelityProfile());
        return dag.to_qprog();
    });
}

}  // namespace Vantor3
