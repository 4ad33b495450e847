#pragma once

#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Transpiler/CouplingGraph.h"
#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// Chooses where the logical qubits start on the chip: the calibration-aware layout when asked for and
// calibration is known, otherwise an embedding of the circuit's interaction graph into the coupling
// graph, marked complete when it places every qubit so that routing only renames. A DAG that already
// holds a mapping is left alone.
class LayoutPass : public TranspilationPass {
  public:
    using TranspilationPass::TranspilationPass;

    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    // A DAG of the circuit without any layout.
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;
};

// A placement that needs no SWAP, found by embedding the interaction graph (entry i: the logical qubits
// sharing a two-qubit gate with i), optionally on coupling graphs widened by edges between qubits up to
// a few hops apart.
struct SabrePreLayout {
    DAG coupling_graph;
    // Below 1 no search runs; 1 searches the coupling graph alone.
    int max_extra_edge_distance = 1;
    bool minimize_extra_edge_use = false;

    std::unordered_map<int, int> run(DAGQCircuit& dag);
    // A graph of adjacency lists only, joining every two nodes at most `distance` hops apart.
    DAG add_extra_edges(int distance) const;
    // The interactions (logical pairs, smaller first) that the layout places on physical qubits more
    // than one hop apart on `coupling_graph`, that is on extra edges. Refuses a layout that leaves out a
    // qubit with an interaction or places one off the coupling graph's distance table.
    std::set<std::pair<int, int>> get_extra_edges_used(const std::vector<std::set<int>>& graph,
                                                       const std::unordered_map<int, int>& layout) const;
    // The embedding of `graph` into the coupling graph made of `base_edges`, then `kept`, then
    // `candidates` (physical pairs), searched within the budget of `coupling_graph`.
    std::optional<std::unordered_map<int, int>> find_layout(
        const std::vector<std::set<int>>& graph, const std::vector<std::pair<int, int>>& base_edges,
        const std::set<std::pair<int, int>>& kept, const std::set<std::pair<int, int>>& candidates) const;
    // Returns the layout as it is: nothing in this library asks for fewer extra edges yet.
    std::unordered_map<int, int> minimize_extra_edges(const std::vector<std::set<int>>& graph,
                                                      const std::unordered_map<int, int>& layout) const;
};

}  // namespace Vantor3
