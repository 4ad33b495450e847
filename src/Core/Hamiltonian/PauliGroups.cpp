/*
 * Splits an operator's terms into groups whose members commute with one another, either fully or
 * letter by letter. group_commuting turns each term into a letter string and a coefficient.
 * noncommutation_graph joins every pair of strings that fail the chosen test, and
 * graph_greedy_color gives each string the smallest colour that none of its already coloured
 * neighbours holds. Strings of one colour share no edge, so each colour becomes one PauliOperator.
 * Vertices are the strings' positions in one list, so the graph, the colouring and the regrouping
 * all depend on that same order.
 */
#include "Core/Hamiltonian/PauliGroups.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Hamiltonian/PauliErrors.h"

namespace Vantor3 {

namespace {

// 'I' and anything that is not a letter code as 0, so that only two different letters conflict.
int letter_code(char c) {
    switch (c) {
        case 'Z':
            return 1;
        case 'X':
            return 2;
        case 'Y':
            return 3;
        default:
            return 0;
    }
}

void check_vertex(int vertex, size_t count) {
    if (vertex < 0 || static_cast<size_t>(vertex) >= count) {
        throw HamiltonianPauli::Errors::vertex_outside_graph(vertex, count);
    }
}

}  // namespace

// Checks each pair (i, k) with i < k over the first string's length: longer strings are cut to it
// and shorter ones throw. A position conflicts when both strings hold different non-identity
// letters. For "XZ" against "ZX" the codes are {2, 1} and {1, 2}, which gives two conflicts. That
// pair is an edge when qubit_wise is set and none otherwise, since an even count of conflicts
// means the strings commute. An empty list gives no edges.
std::vector<std::pair<int, int>> noncommutation_graph(std::vector<std::string>& strings, bool qubit_wise) {
    std::vector<std::pair<int, int>> edges;
    if (strings.empty()) return edges;
    const size_t length = strings.front().size();
    std::vector<std::vector<int>> codes;
    codes.reserve(strings.size());
    for (const std::string& text : strings) {
        if (text.size() < length) {
            throw HamiltonianPauli::Errors::string_shorter_than_first(text, strings.front());
        }
        std::vector<int> row(length);
        for (size_t l = 0; l < length; ++l) row[l] = letter_code(text[l]);
        codes.push_back(std::move(row));
    }
    const int count = static_cast<int>(codes.size());
    for (int i = 0; i < count; ++i) {
        for (int k = i + 1; k < count; ++k) {
            size_t conflicts = 0;
            for (size_t l = 0; l < length; ++l) {
                const int a = codes[i][l];
                const int b = codes[k][l];
                if (a != 0 && b != 0 && a != b) ++conflicts;
            }
            // Qubit-wise commuting needs no conflict at all; full commuting fails only on an odd
            // count.
            if (qubit_wise ? conflicts > 0 : conflicts % 2 == 1) edges.emplace_back(i, k);
        }
    }
    return edges;
}

// Every node and every edge end must lie in [0, nodes.size()), so nodes are the positions 0..n-1.
// Nodes are coloured in order of falling degree, ties going to the smaller index, and a repeated
// edge counts twice toward the degree. For the path 0-1-2, node 1 (degree 2) takes colour 0, then
// nodes 0 and 2 both take colour 1.
std::map<int, int> graph_greedy_color(std::vector<std::pair<int, int>>& edges, std::vector<int>& nodes) {
    const size_t count = nodes.size();
    for (const int node : nodes) check_vertex(node, count);
    std::vector<std::vector<int>> neighbours(count);
    for (const auto& [u, v] : edges) {
        check_vertex(u, count);
        check_vertex(v, count);
        neighbours[static_cast<size_t>(u)].push_back(v);
        neighbours[static_cast<size_t>(v)].push_back(u);
    }

    std::vector<int> order = nodes;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const size_t degree_a = neighbours[static_cast<size_t>(a)].size();
        const size_t degree_b = neighbours[static_cast<size_t>(b)].size();
        return degree_a != degree_b ? degree_a > degree_b : a < b;
    });

    std::map<int, int> colouring;
    for (const int u : order) {
        std::set<int> taken;
        for (const int v : neighbours[static_cast<size_t>(u)]) {
            const auto colour = colouring.find(v);
            if (colour != colouring.end()) taken.insert(colour->second);
        }
        int colour = 0;
        while (taken.contains(colour)) ++colour;
        colouring[u] = colour;
    }
    return colouring;
}

std::vector<PauliOperator> PauliOperator::group_commuting(bool qubit_wise) const {
    std::vector<std::string> strings;
    std::vector<std::complex<double>> coefs;
    strings.reserve(m_terms.size());
    coefs.reserve(m_terms.size());
    for (const auto& [index, term] : m_terms) {
        strings.push_back(term.paulis_str("", true, true));
        coefs.push_back(term.coef());
    }
    std::vector<std::pair<int, int>> edges = noncommutation_graph(strings, qubit_wise);
    std::vector<int> nodes(strings.size());
    for (size_t v = 0; v < nodes.size(); ++v) nodes[v] = static_cast<int>(v);

    // Groups in ascending colour, members in ascending vertex, that is in this operator's index order.
    std::map<int, std::vector<int>> members;
    for (const auto& [vertex, colour] : graph_greedy_color(edges, nodes)) members[colour].push_back(vertex);

    std::vector<PauliOperator> groups;
    groups.reserve(members.size());
    for (const auto& [colour, vertices] : members) {
        std::vector<std::string> group_strings;
        std::vector<std::complex<double>> group_coefs;
        for (const int v : vertices) {
            group_strings.push_back(strings[static_cast<size_t>(v)]);
            group_coefs.push_back(coefs[static_cast<size_t>(v)]);
        }
        // With reverse set, the constructor reverses each string again and puts its j-th letter on
        // qubit j.
        groups.emplace_back(group_strings, group_coefs, true);
    }
    return groups;
}

}  // namespace Vantor3
