/*
 * Sets dag.mapping, leaving it alone when it is already set or the coupling graph has no nodes.
 * When layout_method is "fidelity" and any calibration table has data, FidelityLayout is tried
 * first. Otherwise, or if that gives nothing, SabrePreLayout is used, and its layout is kept only
 * if it places every qubit of every gate; only then is layout_complete set.
 */
#include "Transpiler/LayoutPass.h"

#include <set>

#include "Transpiler/FidelityLayout.h"

namespace Vantor3 {

namespace {

bool has_calibration(const TranspilationParameter& param) {
    return !param.single_qubit_errors.empty() || !param.readout_errors.empty() ||
           !param.two_qubit_errors.empty();
}

// Checks the qubits of every gate, not just interacting ones, so a layout that leaves out a
// single-qubit-only qubit fails.
bool places_every_qubit(const std::unordered_map<int, int>& layout, const std::vector<QGate>& gates) {
    for (const QGate& gate : gates) {
        for (const size_t qubit : gate.qubits()) {
            if (layout.count(static_cast<int>(qubit)) == 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void LayoutPass::operate(DAGQCircuit& dag, const TranspilationParameter& param) const {
    if (!dag.mapping.empty() || param.coupling_graph.nodes.empty()) {
        return;
    }
    if (param.layout_method == "fidelity" && has_calibration(param)) {
        const FidelityLayout fidelity(param, FidelityLayoutOptions{32, 256, 1.0, 1000.0});
        std::unordered_map<int, int> layout = fidelity.run(dag);
        if (!layout.empty()) {
            dag.mapping = std::move(layout);
            return;
        }
    }
    SabrePreLayout pre_layout{param.coupling_graph, 1, false};
    std::unordered_map<int, int> layout = pre_layout.run(dag);
    if (!layout.empty()) {
        if (places_every_qubit(layout, dag.gate_list())) {
            dag.layout_complete = true;
        } else {
            // A partial layout is cleared, so the mapping ends empty instead of half-filled.
            layout.clear();
        }
    }
    dag.mapping = std::move(layout);
}

// Only builds the DAG from the circuit; it ignores the parameter and assigns no mapping.
DAGQCircuit LayoutPass::operate(const QCircuit& circuit, const TranspilationParameter&) const {
    DAGQCircuit dag;
    dag.from_circuit(circuit, false);
    return dag;
}

}  // namespace Vantor3
