/*
 * Gathers the settings of one transpilation: a method name per stage, the optimization level, the
 * basis gates and the error rates copied from the fidelity profile, plus a coupling graph built
 * from the edge list.
 */
#include "Transpiler/TranspilationParameter.h"

namespace Vantor3 {

TranspilationParameter::TranspilationParameter(
    const std::vector<std::vector<int>>& edges, const std::string& init_method,
    const std::string& layout_method, const std::string& routing_method,
    const std::string& translation_method, const std::string& optimization_method,
    const std::string& scheduling_method, int optimization_level, const std::vector<GateType>& basic_gates,
    const BackendFidelityProfile& profile)
    : coupling_graph(edges),
      init_method(init_method),
      layout_method(layout_method),
      routing_method(routing_method),
      translation_method(translation_method),
      optimization_method(optimization_method),
      scheduling_method(scheduling_method),
      optimization_level(optimization_level),
      basic_gates(basic_gates),
      single_qubit_errors(profile.single_qubit_errors),
      readout_errors(profile.readout_errors),
      two_qubit_errors(profile.two_qubit_errors) {
    if (!edges.empty()) {
        // These graph computations run in this order, and only when edges exist. An empty edge
        // list leaves the graph unprocessed.
        coupling_graph.dijkstra();
        coupling_graph.generate_adj_mat();
        coupling_graph.largest_connected_component();
    }
}

}  // namespace Vantor3
