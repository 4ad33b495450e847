/*
 * Checks the coupling graph built from an edge list: its adjacency, distance and topology-path
 * tables, its VF2 embedding search and step budget, its refusal of malformed or too-large qubit
 * numbers, the edge lists from generate_topology, and the coupling_graph that
 * TranspilationParameter builds. Most cases go through prepared, which runs the table-building
 * calls in one fixed order before any table is read. The distance test recomputes every distance
 * from the raw edges with Floyd–Warshall and compares entry by entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "Support/ErrorCapture.h"
#include "Transpiler/CouplingGraph.h"
#include "Transpiler/TranspilationParameter.h"

namespace {

using namespace Vantor3;
using Edges = std::vector<std::vector<int>>;
using Pattern = std::vector<std::set<int>>;

// Runs dijkstra, generate_adj_mat and largest_connected_component in this order, then sets 200000
// as the budget's step limit (its second field). The spent-budget case below shows a limit of 1
// ending a search with no value.
DAG prepared(const Edges& edges) {
    DAG graph(edges);
    graph.dijkstra();
    graph.generate_adj_mat();
    graph.largest_connected_component();
    graph.embedding_budget = EmbeddingBudget{std::nullopt, 200000};
    return graph;
}

TEST(CouplingGraph, Tables) {
    struct Case {
        const char* name;
        Edges edges;
        Edges adjacency;
        std::vector<size_t> path;
    };
    // Worked cases: {2,3} alone still gives four adjacency rows, with 0 and 1 empty, while the
    // path covers only 2 and 3. With {0,1},{2,3} the two components tie and the path takes the
    // first. Edges {0,2},{0,1} put 2 before 1 in node 0's row, and the depth-first path follows
    // that row, giving 0,2,1.
    const std::vector<Case> cases = {
        {"line", {{0, 1}, {1, 2}}, {{1}, {0, 2}, {1}}, {0, 1, 2}},
        {"numbers below the largest get their own component", {{2, 3}}, {{}, {}, {3}, {2}}, {2, 3}},
        {"the first of equal components", {{0, 1}, {2, 3}}, {{1}, {0}, {3}, {2}}, {0, 1}},
        {"repeated edges repeat entries", {{0, 1}, {1, 0}}, {{1, 1}, {0, 0}}, {0, 1}},
        {"depth-first in adjacency order", {{0, 2}, {0, 1}}, {{2, 1}, {0}, {0}}, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        const DAG graph = prepared(c.edges);
        EXPECT_EQ(graph.adjacency, c.adjacency) << c.name;
        EXPECT_EQ(graph.topology_path, c.path) << c.name;
    }
    // Each hop counts 1; a repeated edge leaves the distance at 1, and a self-loop keeps the
    // diagonal at 0.
    EXPECT_EQ(prepared({{0, 1}, {1, 2}}).distance_matrix, (Edges{{0, 1, 2}, {1, 0, 1}, {2, 1, 0}}));
    EXPECT_EQ(prepared({{0, 1}, {1, 0}}).distance_matrix, (Edges{{0, 1}, {1, 0}}));
    EXPECT_EQ(prepared({{1, 1}}).distance_matrix[1][1], 0);
}

TEST(CouplingGraph, DistancesEqualFloydWarshallOnRandomGraphs) {
    std::mt19937_64 rng(17);
    for (int trial = 0; trial < 30; ++trial) {
        // Between 2 and 13 nodes with n random edges, self-loops and repeats included, so many
        // graphs are disconnected.
        const int n = 2 + static_cast<int>(rng() % 12);
        Edges edges;
        for (int k = 0; k < n; ++k) {
            edges.push_back({static_cast<int>(rng() % n), static_cast<int>(rng() % n)});
        }
        const DAG graph = prepared(edges);
        const auto size = graph.distance_matrix.size();
        // long keeps INT_MAX plus INT_MAX in the relaxation from overflowing. Pairs never joined
        // stay INT_MAX, the value the graph must also report for them.
        std::vector<std::vector<long>> reference(size, std::vector<long>(size, INT_MAX));
        for (size_t i = 0; i < size; ++i) {
            reference[i][i] = 0;
        }
        for (const auto& edge : edges) {
            // Self-loops are skipped, since setting them to 1 would put 1 on the diagonal.
            if (edge[0] != edge[1]) {
                reference[edge[0]][edge[1]] = reference[edge[1]][edge[0]] = 1;
            }
        }
        for (size_t k = 0; k < size; ++k) {
            for (size_t i = 0; i < size; ++i) {
                for (size_t j = 0; j < size; ++j) {
                    reference[i][j] = std::min(reference[i][j], reference[i][k] + reference[k][j]);
                }
            }
        }
        for (size_t i = 0; i < size; ++i) {
            for (size_t j = 0; j < size; ++j) {
                EXPECT_EQ(graph.distance_matrix[i][j], reference[i][j]);
            }
        }
    }
}

// Pattern nodes with no edges must be absent from the map. Every other node needs exactly one
// image, no image may repeat, and each pattern neighbour's image must appear in the adjacency row
// of the node's image. ASSERT_EQ returns only from this helper.
void expect_embedding(const Pattern& pattern, const std::unordered_map<int, int>& found, const DAG& graph) {
    std::set<int> images;
    for (size_t node = 0; node < pattern.size(); ++node) {
        if (pattern[node].empty()) {
            EXPECT_EQ(found.count(static_cast<int>(node)), 0u);
            continue;
        }
        ASSERT_EQ(found.count(static_cast<int>(node)), 1u);
        EXPECT_TRUE(images.insert(found.at(static_cast<int>(node))).second) << "not one-to-one";
        for (const int neighbour : pattern[node]) {
            const auto& coupled = graph.adjacency[static_cast<size_t>(found.at(static_cast<int>(node)))];
            EXPECT_NE(std::find(coupled.begin(), coupled.end(), found.at(neighbour)), coupled.end());
        }
    }
}

TEST(CouplingGraph, EmbeddingsPutEveryPatternEdgeOnACouplingEdge) {
    std::mt19937_64 rng(29);
    int found_count = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 4 + static_cast<int>(rng() % 6);
        Edges edges;
        for (int k = 0; k < 2 * n; ++k) {
            const int a = static_cast<int>(rng() % n);
            const int b = static_cast<int>(rng() % n);
            if (a != b) {
                edges.push_back({a, b});
            }
        }
        DAG graph = prepared(edges);
        // Three to five pattern nodes joined by up to three edges, each stored in both directions;
        // some nodes may stay isolated.
        Pattern pattern(3 + rng() % 3);
        for (int k = 0; k < 3; ++k) {
            const int a = static_cast<int>(rng() % pattern.size());
            const int b = static_cast<int>(rng() % pattern.size());
            if (a != b) {
                pattern[a].insert(b);
                pattern[b].insert(a);
            }
        }
        if (const auto found = graph.vf2_subgraph_isomorphism(pattern)) {
            ++found_count;
            expect_embedding(pattern, *found, graph);
        }
    }
    // Only embeddings that are found get checked, so at least 21 of 60 trials must find one; a
    // search that never succeeded would fail here.
    EXPECT_GT(found_count, 20);
}

TEST(CouplingGraph, EmbeddingEdgeCases) {
    DAG line = prepared({{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    const auto pair = line.vf2_subgraph_isomorphism({{1}, {0}});
    ASSERT_TRUE(pair.has_value());
    // On the line the mapping found is 0 to 0 and 1 to 1. A triangle cannot fit a line. The
    // isolated pattern node 1 gets no image, and a pattern with no edges gives an empty map rather
    // than no value.
    EXPECT_EQ(*pair, (std::unordered_map<int, int>{{0, 0}, {1, 1}}));
    EXPECT_FALSE(line.vf2_subgraph_isomorphism({{1, 2}, {0, 2}, {0, 1}}).has_value());
    const auto isolated = line.vf2_subgraph_isomorphism({{2}, {}, {0}});
    ASSERT_TRUE(isolated.has_value());
    EXPECT_EQ(isolated->count(1), 0u);
    EXPECT_TRUE(line.vf2_subgraph_isomorphism({{}, {}})->empty());

    // A spent step budget gives no value even where an embedding exists, on every machine alike.
    line.embedding_budget = EmbeddingBudget{std::nullopt, 1};
    EXPECT_FALSE(line.vf2_subgraph_isomorphism({{1}, {0}}).has_value());

    // Both numbers lie below the bound tested further down, so construction succeeds, yet the
    // embedding search on this graph throws std::out_of_range.
    DAG wide = prepared({{2047, 2048}});
    EXPECT_THROW(wide.vf2_subgraph_isomorphism({{1}, {0}}), std::out_of_range);
}

TEST(CouplingGraph, BadEdgesAreRefused) {
    // An edge needs two endpoints, and a negative qubit number is refused.
    EXPECT_THROW(DAG(Edges{{0}}), std::invalid_argument);
    EXPECT_THROW(DAG(Edges{{0, -1}}), std::invalid_argument);
}

// A qubit number past the bound would ask the distance table for N x N entries (a qubit named
// 2,000,000,000 for 16 exabytes): refused with the edge and the number before anything is allocated.
TEST(CouplingGraph, QubitNumbersAboveTheBoundAreRefused) {
    // Each message names the edge by its 0-based position in the list and gives the offending
    // qubit; INT_MAX is refused like any other number.
    const struct {
        Edges edges;
        std::string message;
    } cases[] = {
        {{{0, 1}, {1, 2000000000}},
         "DAG: coupling edge 1 names qubit 2000000000, above the largest supported qubit number 4095."},
        {{{4096, 3}},
         "DAG: coupling edge 0 names qubit 4096, above the largest supported qubit number 4095."},
        {{{0, 1}, {2, 3}, {INT_MAX, 0}},
         "DAG: coupling edge 2 names qubit 2147483647, above the largest supported qubit number 4095."},
    };
    for (const auto& c : cases) {
        // The DAG constructor and the TranspilationParameter constructor must give the same text
        // for the same edges.
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] { DAG graph(c.edges); }), c.message);
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] {
                      TranspilationParameter(c.edges, "default", "default", "decay", "default", "default",
                                             "default", 2, {}, {});
                  }),
                  c.message);
    }
    // The bound itself is accepted: the table has max_coupling_qubit + 1 rows, and the two
    // endpoints are one hop apart.
    const TranspilationParameter largest({{0, max_coupling_qubit}}, "default", "default", "decay", "default",
                                         "default", "default", 2, {}, {});
    EXPECT_EQ(largest.coupling_graph.distance_matrix.size(), size_t{max_coupling_qubit} + 1);
    EXPECT_EQ(largest.coupling_graph.distance_matrix[0][max_coupling_qubit], 1);
}

TEST(CouplingGraph, StandardTopologies) {
    EXPECT_EQ(generate_topology(4, "linear"), (Edges{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(generate_topology(3, "all-to-all"), (Edges{{0, 1}, {0, 2}, {1, 2}}));
    // Square with 1 gives a 2x2 grid and 4 gives 3x3, which is 9 nodes after prepared. With 9 it
    // gives 4x4: 16 nodes and 2·4·3 = 24 edges.
    EXPECT_EQ(generate_topology(1, "square"), (Edges{{0, 1}, {0, 2}, {1, 3}, {2, 3}}));
    const Edges grid = generate_topology(9, "square");
    EXPECT_EQ(grid.size(), 24u);
    EXPECT_EQ(DAG(grid).nodes.size(), 16u);
    EXPECT_EQ(prepared(generate_topology(4, "square")).nodes.size(), 9u);
    // Zero or negative counts give no edges for every type.
    for (const char* type : {"linear", "square", "all-to-all"}) {
        EXPECT_TRUE(generate_topology(0, type).empty());
        EXPECT_TRUE(generate_topology(-3, type).empty());
    }
    // Type names are case sensitive: "Linear" throws nothing, returns no edges and writes exactly
    // one line to standard error.
    const auto failure =
        test_support::failure_of([] { EXPECT_TRUE(generate_topology(5, "Linear").empty()); });
    EXPECT_FALSE(failure.thrown);
    EXPECT_EQ(failure.stderr_text, "Unknown topology type: Linear\n");
}

TEST(TranspilationParameter, CouplingTablesOnlyWithEdges) {
    // With no edges all four tables stay empty, and these placeholder strings do not throw at
    // construction.
    const TranspilationParameter none({}, "a", "b", "c", "d", "e", "f", 2, {}, {});
    EXPECT_TRUE(none.coupling_graph.nodes.empty());
    EXPECT_TRUE(none.coupling_graph.adjacency.empty());
    EXPECT_TRUE(none.coupling_graph.distance_matrix.empty());
    EXPECT_TRUE(none.coupling_graph.topology_path.empty());

    const TranspilationParameter apart({{0, 1}, {5, 6}}, "default", "default", "decay", "default", "default",
                                       "default", 1, {GateType::CZ}, {});
    // The table has one row per number up to the largest, 6. Qubit 3 is in no edge, so it is 0
    // from itself and INT_MAX from 4. The path keeps only the first of the two equal components.
    EXPECT_EQ(apart.coupling_graph.distance_matrix.size(), 7u);
    EXPECT_EQ(apart.coupling_graph.distance_matrix[3][3], 0);
    EXPECT_EQ(apart.coupling_graph.distance_matrix[3][4], INT_MAX);
    EXPECT_EQ(apart.coupling_graph.topology_path, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(apart.routing_method, "decay");
}

}  // namespace
