#pragma once

#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantor3 {

// How long one embedding search may run. The wall-clock limit is the production default; a step
// limit (levels entered) gives the same answer on every machine, which tests rely on.
struct EmbeddingBudget {
    std::optional<std::chrono::nanoseconds> time_limit = std::chrono::milliseconds(2);
    std::optional<std::uint64_t> step_limit;
};

// The largest physical qubit number a coupling edge may name. A transpile call keeps a handful of
// N x N distance tables at once (N = largest number + 1: the parameters', the routing pass's and each
// trial's, the layouts'), 64 MiB each at this bound, so a chip stays within some 400 MB; a larger number
// is refused instead of exhausting memory.
inline constexpr int max_coupling_qubit = 4095;

// The state of one embedding search: pattern node to coupling node (-1 while unassigned), for the
// pattern nodes that have a neighbour, and the coupling nodes already taken.
struct MatchState {
    std::unordered_map<size_t, int> mapping;
    std::bitset<2048> used;
};

// A chip's coupling graph: physical qubits numbered from 0 and the undirected edges on which a
// two-qubit gate may act, with the tables that layout and routing read.
class DAG {
  public:
    // Every edge needs two numbers from 0 to `max_coupling_qubit`; entries after the second are ignored.
    explicit DAG(const std::vector<std::vector<int>>& edges);
    DAG() = default;

    // One list per number 0..largest node, neighbours in the order the edges name them.
    void generate_adj_mat();
    // All-pairs hop distances; 2147483647 for an unreachable pair.
    void dijkstra();
    // The first largest connected component, in depth-first preorder from its smallest node.
    void largest_connected_component();

    // An embedding of the pattern (entry i: the neighbours of pattern node i) that puts every pattern
    // edge on a coupling edge, for the pattern nodes that have a neighbour; no value when none was
    // found within the budget.
    std::optional<std::unordered_map<int, int>> vf2_subgraph_isomorphism(
        const std::vector<std::set<int>>& pattern);
    std::optional<std::unordered_map<int, int>> vf2_match(const std::vector<std::set<int>>& pattern,
                                                          MatchState& state, size_t pattern_size, int depth);
    bool is_feasible(int pattern_node, int coupling_node, const std::vector<std::set<int>>& pattern,
                     const MatchState& state) const;

    std::vector<std::vector<int>> adjacency;
    std::set<int> nodes;
    std::vector<std::vector<int>> edges;
    std::vector<std::vector<int>> distance_matrix;
    std::vector<size_t> topology_path;
    std::chrono::system_clock::time_point vf2_start_time{};
    EmbeddingBudget embedding_budget;

  private:
    bool budget_spent();
    size_t node_count() const;

    std::uint64_t m_steps_taken = 0;
};

// Edge lists of standard chip shapes: "linear", "square" (a grid of side floor(sqrt(n)) + 1) and
// "all-to-all". Any other type gives no edges and a line on standard error.
std::vector<std::vector<int>> generate_topology(int n, const std::string& type);

}  // namespace Vantor3
