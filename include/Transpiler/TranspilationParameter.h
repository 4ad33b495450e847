#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Transpiler/CouplingGraph.h"

namespace Vantor3 {

// Calibration errors of a chip, each rate in [0, 1].
struct BackendFidelityProfile {
    std::unordered_map<int, double> single_qubit_errors;
    std::unordered_map<int, double> readout_errors;
    // Keyed (smaller qubit, larger qubit).
    std::map<std::pair<int, int>, double> two_qubit_errors;
};

// The one read-only value every pass of a transpile call receives.
struct TranspilationParameter {
    // Builds the coupling graph from the edges and, when there is any edge, its distances, adjacency
    // lists and topology path.
    TranspilationParameter(const std::vector<std::vector<int>>& edges, const std::string& init_method,
                           const std::string& layout_method, const std::string& routing_method,
                           const std::string& translation_method, const std::string& optimization_method,
                           const std::string& scheduling_method, int optimization_level,
                           const std::vector<GateType>& basic_gates, const BackendFidelityProfile& profile);

    DAG coupling_graph;
    std::string init_method;
    // "fidelity" asks for the calibration-aware layout; any other name for the subgraph embedding.
    std::string layout_method;
    // "decay", "lookahead", or any other name for the basic swap cost.
    std::string routing_method;
    std::string translation_method;
    std::string optimization_method;
    std::string scheduling_method;
    int optimization_level;
    std::vector<GateType> basic_gates;
    std::unordered_map<int, double> single_qubit_errors;
    std::unordered_map<int, double> readout_errors;
    std::map<std::pair<int, int>, double> two_qubit_errors;
};

// A whole chip description, filled by its caller.
struct ChipBackend {
    std::vector<std::vector<int>> edges;
    std::vector<std::string> basic_gates;
    // Per qubit pair, the two phase-compensation angles that follow a CZ on that pair.
    std::map<std::pair<size_t, size_t>, std::pair<double, double>> compensation_angles;
    // Per qubit pair, the group used when two-qubit operations are placed in time layers.
    std::map<std::pair<size_t, size_t>, int> pair_groups;
    std::unordered_map<int, double> single_qubit_fidelity;
    std::unordered_map<int, double> readout_fidelity;
    std::map<std::pair<int, int>, double> two_qubit_fidelity;
    int echo_duration = 0;
    int single_gate_duration = 0;
    int double_gate_duration = 0;
};

}  // namespace Vantor3
