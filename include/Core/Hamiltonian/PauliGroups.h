#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vantor3 {

// The pairs (i, k), i < k, of letter strings ('I', 'X', 'Y', 'Z' per position) that do not commute, in
// lexicographic order. Two letters conflict when both are non-identity and differ; strings commute when the
// number of conflicting positions is even, or, qubit-wise, when there is none. Every string must be at least
// as long as the first; positions past the first string's length are not read.
std::vector<std::pair<int, int>> noncommutation_graph(std::vector<std::string>& strings, bool qubit_wise);

// A colour (0, 1, 2, ...) for every vertex of nodes, given greedily: vertices of more neighbours first, ties
// by ascending vertex, each taking the smallest colour none of its coloured neighbours has. Vertices, in
// nodes and in edges, must lie in 0 .. nodes.size() - 1.
std::map<int, int> graph_greedy_color(std::vector<std::pair<int, int>>& edges, std::vector<int>& nodes);

}  // namespace Vantor3
