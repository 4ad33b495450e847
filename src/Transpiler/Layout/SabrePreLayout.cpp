/*
 * Places the circuit's two-qubit interaction graph onto the coupling graph by VF2 subgraph
 * isomorphism. run first tries the coupling graph itself. It then tries graphs in which any two
 * physical qubits within distance d are joined, with d doubling from 2 up to
 * max_extra_edge_distance. An empty result means there is no interaction or no embedding was
 * found. get_extra_edges_used reports the interacting pairs a layout places more than one hop
 * apart, and find_layout searches an explicit edge list.
 */
#include <algorithm>
#include <climits>

#include "Transpiler/LayoutPass.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// Entry i: the logical qubits that share a two-qubit gate with i; no entries when no qubit is used.
std::vector<std::set<int>> interaction_graph(DAGQCircuit& dag) {
    const QCircuit& circuit = dag.circuit();
    const std::vector<size_t> used = circuit.qubits();
    std::vector<std::set<int>> graph;
    if (!used.empty()) {
        // The graph is sized by the highest used qubit plus one, so unused lower indices get empty
        // entries.
        graph.resize(*std::max_element(used.begin(), used.end()) + 1);
    }
    for (const QGate& gate : circuit.gate_operations(true)) {
        const std::vector<size_t> qubits = gate.qubits();
        // Each gate returned by gate_operations(true) is read as a pair, and both directions are
        // inserted.
        graph[qubits[0]].insert(static_cast<int>(qubits[1]));
        graph[qubits[1]].insert(static_cast<int>(qubits[0]));
    }
    return graph;
}

bool has_interaction(const std::vector<std::set<int>>& graph) {
    return std::any_of(graph.begin(), graph.end(), [](const std::set<int>& entry) { return !entry.empty(); });
}

}  // namespace

std::unordered_map<int, int> SabrePreLayout::run(DAGQCircuit& dag) {
    const std::vector<std::set<int>> graph = interaction_graph(dag);
    // With no two-qubit interaction there is nothing to embed, so the empty result sends
    // LayoutPass to its empty mapping.
    if (!has_interaction(graph) || max_extra_edge_distance < 1) {
        return {};
    }
    if (auto layout = coupling_graph.vf2_subgraph_isomorphism(graph)) {
        return *layout;
    }
    std::unordered_map<int, int> layout;
    // d takes the values 2, 4, 8 and so on. For example, with a maximum of 5 the search tries 2
    // and 4, and it stops at the first distance that embeds.
    for (int d = 2; d <= max_extra_edge_distance; d *= 2) {
        DAG extended = add_extra_edges(d);
        extended.embedding_budget = coupling_graph.embedding_budget;
        if (auto found = extended.vf2_subgraph_isomorphism(graph)) {
            layout = *found;
            break;
        }
        // Stops doubling before d could overflow int.
        if (d > INT_MAX / 2) {
            break;
        }
    }
    if (!layout.empty() && minimize_extra_edge_use) {
        layout = minimize_extra_edges(graph, layout);
    }
    return layout;
}

// Joins every pair of physical qubits within the given distance, including the original distance-1
// couplings. The node count comes from the highest node id plus one.
DAG SabrePreLayout::add_extra_edges(int distance) const {
    DAG extended;
    const size_t n =
        coupling_graph.nodes.empty() ? 0 : static_cast<size_t>(*coupling_graph.nodes.rbegin()) + 1;
    extended.adjacency.assign(n, {});
    const auto& distances = coupling_graph.distance_matrix;
    for (size_t i = 0; i < distances.size(); ++i) {
        for (size_t j = i + 1; j < distances.size(); ++j) {
            if (distances[i][j] <= distance) {
                extended.adjacency[i].push_back(static_cast<int>(j));
                extended.adjacency[j].push_back(static_cast<int>(i));
            }
        }
    }
    return extended;
}

std::set<std::pair<int, int>> SabrePreLayout::get_extra_edges_used(
    const std::vector<std::set<int>>& graph, const std::unordered_map<int, int>& layout) const {
    const auto& distances = coupling_graph.distance_matrix;
    const auto physical_of = [&](int logical) {
        const auto placed = layout.find(logical);
        if (placed == layout.end()) {
            throw TranspilerErrors::layout_misses_interacting_qubit(logical);
        }
        if (placed->second < 0 || static_cast<size_t>(placed->second) >= distances.size()) {
            throw TranspilerErrors::layout_off_coupling_graph(logical, placed->second);
        }
        return static_cast<size_t>(placed->second);
    };
    std::set<std::pair<int, int>> used;
    for (size_t i = 0; i < graph.size(); ++i) {
        const int logical = static_cast<int>(i);
        for (const int neighbour : graph[i]) {
            if (distances[physical_of(logical)][physical_of(neighbour)] > 1) {
                used.insert({std::min(logical, neighbour), std::max(logical, neighbour)});
            }
        }
    }
    return used;
}

std::optional<std::unordered_map<int, int>> SabrePreLayout::find_layout(
    const std::vector<std::set<int>>& graph, const std::vector<std::pair<int, int>>& base_edges,
    const std::set<std::pair<int, int>>& kept, const std::set<std::pair<int, int>>& candidates) const {
    // Edges come from base_edges, then kept, then candidates; generate_adj_mat must run before the
    // search, and the coupling graph's embedding budget is carried over.
    std::vector<std::vector<int>> edges;
    edges.reserve(base_edges.size() + kept.size() + candidates.size());
    const auto append = [&edges](const auto& pairs) {
        for (const auto& [a, b] : pairs) {
            edges.push_back({a, b});
        }
    };
    append(base_edges);
    append(kept);
    append(candidates);
    DAG searched(edges);
    searched.generate_adj_mat();
    searched.embedding_budget = coupling_graph.embedding_budget;
    return searched.vf2_subgraph_isomorphism(graph);
}

std::unordered_map<int, int> SabrePreLayout::minimize_extra_edges(
    const std::vector<std::set<int>>&, const std::unordered_map<int, int>& layout) const {
    return layout;
}

}  // namespace Vantor3
