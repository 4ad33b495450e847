/*
 * Transpiles a program for a chip backend. The backend's basis names become gate types, the
 * program must hold no Kraus operation or control flow, and any initial mapping is checked against
 * the backend's edges before it is set on the DAG. The core passes then run with a routing method
 * picked by level and an error profile built from the backend's fidelities. If the basis is
 * non-empty, a final merge-and-translate step emits the program, passing the backend's
 * compensation angles when there are any.
 */
#include <cmath>

#include "Transpiler/Driver/BasisGateNames.h"
#include "Transpiler/Driver/FrontEndSteps.h"
#include "Transpiler/Transpiler.h"

namespace Vantor3 {

namespace {

// A calibration fidelity as an error rate in [0, 1]; an unknown (NaN) fidelity counts as no error.
double error_of(double fidelity) {
    // Clamps into [0, 1]: fidelity 0.97 gives about 0.03, 1.2 gives 0, and -0.5 gives 1.
    if (std::isnan(fidelity) || fidelity >= 1.0) {
        return 0.0;
    }
    if (fidelity <= 0.0) {
        return 1.0;
    }
    return 1.0 - fidelity;
}

BackendFidelityProfile profile_of(const ChipBackend& backend) {
    BackendFidelityProfile profile;
    for (const auto& [qubit, fidelity] : backend.single_qubit_fidelity) {
        profile.single_qubit_errors[qubit] = error_of(fidelity);
    }
    for (const auto& [qubit, fidelity] : backend.readout_fidelity) {
        profile.readout_errors[qubit] = error_of(fidelity);
    }
    // In key order, so of (a, b) and (b, a) the later one decides.
    for (const auto& [pair, fidelity] : backend.two_qubit_fidelity) {
        // Keys are stored with the smaller qubit first, so both directions of a coupler share one
        // entry.
        profile.two_qubit_errors[{std::min(pair.first, pair.second), std::max(pair.first, pair.second)}] =
            error_of(fidelity);
    }
    return profile;
}

}  // namespace

QProg Transpiler::transpile(const QProg& prog, const ChipBackend& backend,
                            const std::unordered_map<int, int>& init_mapping, const int& optimization_level,
                            const std::string& layout_method) {
    const std::vector<GateType> basis = resolve_basic_gates(backend.basic_gates);
    // Unlike the edge-list front end, this one refuses Kraus operations and control flow even
    // before looking at the topology, and it has no per-run path.
    FrontEndSteps::require_transpilable(prog);
    DAGQCircuit dag;
    dag.from_qprog(prog, false, false);
    // An empty mapping leaves the choice to the layout pass.
    if (!init_mapping.empty()) {
        FrontEndSteps::check_init_mapping(init_mapping, prog.qubits(), backend.edges);
        dag.mapping = init_mapping;
    }
    // Levels 0 and 1 use "default"; level 2 and above use "decay".
    const std::string routing_method = optimization_level >= 2 ? "decay" : "default";
    transpile(dag, backend.edges, "default", layout_method, routing_method, "default", "default", "default",
              optimization_level, basis, profile_of(backend));
    // With no basis the routed DAG is returned as it is, and no translation runs.
    if (basis.empty()) {
        return dag.to_qprog();
    }
    const BasicTranslationPass translation("default", 1);
    FrontEndSteps::TranslationInput input = FrontEndSteps::prepare_translation(dag, translation);
    QProg translated;
    // The flag is true only when the backend lists at least one compensation angle.
    const bool has_compensation = !backend.compensation_angles.empty();
    translation.merage_and_translation(input.gates, translated, input.types, input.max_qubit, input.heavy_count,
                                       optimization_level, basis, backend.compensation_angles, has_compensation);
    return translated;
}

QProg Transpiler::transpile(const QProg& prog, const ChipBackend& backend,
                            const std::unordered_map<int, int>& init_mapping, const int& optimization_level) {
    // This overload is the five-argument one with the layout method "default".
    return transpile(prog, backend, init_mapping, optimization_level, "default");
}

}  // namespace Vantor3
