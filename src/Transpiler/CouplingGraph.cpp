/*
 * Models a device coupling graph for the transpiler. DAG keeps an undirected edge list and the set
 * of node numbers. generate_adj_mat builds adjacency lists, which largest_connected_component and
 * the VF2 matcher read, so it must run before either. dijkstra builds its own neighbour lists to
 * fill an all-pairs hop-distance table. vf2_subgraph_isomorphism maps each pattern node that has
 * neighbours to a distinct coupling node under a step and time budget. generate_topology produces
 * edge lists for named layouts.
 */
#include "Transpiler/CouplingGraph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <iostream>
#include <utility>

#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

constexpr int kUnreachable = INT_MAX;

}  // namespace

// Entries past the first two in an edge are ignored. Nodes are numbered by value, so gaps in the
// numbering become isolated nodes.
DAG::DAG(const std::vector<std::vector<int>>& edge_list) : edges(edge_list) {
    for (size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].size() < 2 || edges[e][0] < 0 || edges[e][1] < 0) {
            throw TranspilerErrors::bad_coupling_edge(e);
        }
        const int larger = std::max(edges[e][0], edges[e][1]);
        if (larger > max_coupling_qubit) {
            throw TranspilerErrors::coupling_qubit_too_large(e, larger, max_coupling_qubit);
        }
        nodes.insert(edges[e][0]);
        nodes.insert(edges[e][1]);
    }
}

// Example: edges {0,1} and {0,5} give 6 nodes, and nodes 2 to 4 have no neighbours.
size_t DAG::node_count() const { return nodes.empty() ? 0 : static_cast<size_t>(*nodes.rbegin()) + 1; }

void DAG::generate_adj_mat() {
    // The lists are reset on each call; a repeated edge still adds repeated entries.
    adjacency.assign(node_count(), {});
    for (const std::vector<int>& edge : edges) {
        adjacency[static_cast<size_t>(edge[0])].push_back(edge[1]);
        adjacency[static_cast<size_t>(edge[1])].push_back(edge[0]);
    }
}

void DAG::dijkstra() {
    // Unit weights: a breadth-first search per source gives the same distances as Dijkstra's algorithm.
    const size_t n = node_count();
    // The guard keeps each source index representable as int when it is queued.
    if (n > static_cast<size_t>(INT_MAX)) {
        throw TranspilerErrors::distance_table_too_large();
    }
    std::vector<std::vector<int>> neighbours(n);
    for (const std::vector<int>& edge : edges) {
        neighbours[static_cast<size_t>(edge[0])].push_back(edge[1]);
        neighbours[static_cast<size_t>(edge[1])].push_back(edge[0]);
    }
    // Pairs in different components keep INT_MAX.
    distance_matrix.assign(n, std::vector<int>(n, kUnreachable));
    std::deque<int> queue;
    for (size_t source = 0; source < n; ++source) {
        std::vector<int>& row = distance_matrix[source];
        row[source] = 0;
        queue.assign(1, static_cast<int>(source));
        while (!queue.empty()) {
            const int u = queue.front();
            queue.pop_front();
            for (const int v : neighbours[static_cast<size_t>(u)]) {
                if (row[static_cast<size_t>(v)] == kUnreachable) {
                    row[static_cast<size_t>(v)] = row[static_cast<size_t>(u)] + 1;
                    queue.push_back(v);
                }
            }
        }
    }
}

void DAG::largest_connected_component() {
    if (adjacency.empty()) {
        return;
    }
    std::vector<bool> seen(adjacency.size(), false);
    std::vector<size_t> largest;
    // Depth-first preorder with an explicit stack of (node, next neighbour position).
    std::vector<std::pair<size_t, size_t>> stack;
    // Each unseen node roots a new component, including isolated gap nodes of size 1. The strict >
    // keeps the earlier component on ties.
    for (size_t root = 0; root < adjacency.size(); ++root) {
        if (seen[root]) {
            continue;
        }
        std::vector<size_t> component{root};
        seen[root] = true;
        stack.assign(1, {root, 0});
        while (!stack.empty()) {
            // next++ is done before emplace_back, which may reallocate and invalidate this
            // reference.
            auto& [node, next] = stack.back();
            if (next == adjacency[node].size()) {
                stack.pop_back();
                continue;
            }
            const auto neighbour = static_cast<size_t>(adjacency[node][next++]);
            if (!seen[neighbour]) {
                seen[neighbour] = true;
                component.push_back(neighbour);
                stack.emplace_back(neighbour, 0);
            }
        }
        if (component.size() > largest.size()) {
            largest = std::move(component);
        }
    }
    // Holds the nodes of the largest component in preorder; an empty adjacency leaves it
    // unchanged.
    topology_path = std::move(largest);
}

// The step count is checked before it is incremented. With step_limit 3, the first three calls see
// 0, 1 and 2 and continue, and the fourth returns true. The time limit is checked on every call.
bool DAG::budget_spent() {
    const EmbeddingBudget& budget = embedding_budget;
    if (budget.step_limit && m_steps_taken >= *budget.step_limit) {
        return true;
    }
    ++m_steps_taken;
    return budget.time_limit && std::chrono::system_clock::now() - vf2_start_time >= *budget.time_limit;
}

std::optional<std::unordered_map<int, int>> DAG::vf2_subgraph_isomorphism(
    const std::vector<std::set<int>>& pattern) {
    MatchState state;
    // Only pattern nodes with neighbours are entered and counted, so isolated pattern nodes never
    // appear in the embedding.
    size_t with_neighbours = 0;
    for (size_t node = 0; node < pattern.size(); ++node) {
        if (!pattern[node].empty()) {
            state.mapping[node] = -1;
            ++with_neighbours;
        }
    }
    state.used.reset();
    vf2_start_time = std::chrono::system_clock::now();
    m_steps_taken = 0;
    return vf2_match(pattern, state, with_neighbours, 0);
}

std::optional<std::unordered_map<int, int>> DAG::vf2_match(const std::vector<std::set<int>>& pattern,
                                                           MatchState& state, size_t pattern_size,
                                                           int depth) {
    // A spent budget returns the same nullopt as a search that finds no embedding.
    if (budget_spent()) {
        return std::nullopt;
    }
    if (static_cast<size_t>(depth) == pattern_size) {
        std::unordered_map<int, int> embedding;
        for (const auto& [pattern_node, coupling_node] : state.mapping) {
            embedding[static_cast<int>(pattern_node)] = coupling_node;
        }
        return embedding;
    }
    size_t next = 0;
    // The empty() test comes first, so at() is never called for isolated nodes that have no
    // mapping entry. An unassigned node exists because depth is below pattern_size.
    while (pattern[next].empty() || state.mapping.at(next) != -1) {
        ++next;
    }
    if (adjacency.empty()) {
        return std::nullopt;
    }
    // Coupling nodes are tried in increasing order. A failed branch clears its mapping and used
    // bit before the next candidate is tried.
    for (size_t p = 0; p < adjacency.size(); ++p) {
        if (p < state.used.size() && state.used.test(p)) {
            continue;
        }
        if (!is_feasible(static_cast<int>(next), static_cast<int>(p), pattern, state)) {
            continue;
        }
        state.mapping[next] = static_cast<int>(p);
        state.used.set(p);
        if (auto found = vf2_match(pattern, state, pattern_size, depth + 1)) {
            return found;
        }
        state.mapping[next] = -1;
        state.used.reset(p);
    }
    return std::nullopt;
}

bool DAG::is_feasible(int pattern_node, int coupling_node, const std::vector<std::set<int>>& pattern,
                      const MatchState& state) const {
    const std::set<int>& neighbours = pattern[static_cast<size_t>(pattern_node)];
    const std::vector<int>& coupled = adjacency[static_cast<size_t>(coupling_node)];
    // Degree pruning: a coupling node with fewer neighbours than the pattern node cannot host it.
    if (neighbours.empty() || coupled.size() < neighbours.size()) {
        return false;
    }
    // Only neighbours already placed are tested. Each pattern edge is checked when its second
    // endpoint is placed.
    for (const int neighbour : neighbours) {
        const auto assigned = state.mapping.find(static_cast<size_t>(neighbour));
        if (assigned == state.mapping.end() || assigned->second == -1) {
            continue;
        }
        if (std::find(coupled.begin(), coupled.end(), assigned->second) == coupled.end()) {
            return false;
        }
    }
    return true;
}

std::vector<std::vector<int>> generate_topology(int n, const std::string& type) {
    std::vector<std::vector<int>> edges;
    // Example: n = 4 gives (0,1), (1,2), (2,3); n of 1 or less gives no edges.
    if (type == "linear") {
        for (int i = 0; i + 1 < n; ++i) {
            edges.push_back({i, i + 1});
        }
    } else if (type == "all-to-all") {
        // Yields n(n-1)/2 edges.
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                edges.push_back({i, j});
            }
        }
    } else if (type == "square") {
        // Returns early because the square root of a negative n would be NaN before the int cast.
        if (n < 0) {
            return edges;
        }
        // side = floor(sqrt n) + 1, so the grid has at least n nodes. Example: n = 4 gives d = 2
        // and side = 3, a 9-node grid with 6 horizontal and 6 vertical edges; n = 0 gives a single
        // node and no edges.
        const int d = static_cast<int>(std::sqrt(static_cast<double>(n)));
        const int side = d + 1;
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                const int e = row * side + column;
                if (column < d) {
                    edges.push_back({e, e + 1});
                }
                if (row < d) {
                    edges.push_back({e, e + side});
                }
            }
        }
    } else {
        // An unknown type is reported on stderr and returns an empty edge list instead of
        // throwing.
        std::cerr << TranspilerErrors::unknown_topology_line(type) << std::flush;
    }
    return edges;
}

}  // namespace Vantor3
