/*
 * Tests splitting a Pauli operator into groups of terms that commute with each other, either as
 * matrices or qubit-wise (on every qubit the two letters match or one is I). Small cases pin the
 * exact groups, coefficients and qubit range. Random operators check that the groups partition the
 * terms and that the members of a group commute. The last two tests call the graph helpers
 * noncommutation_graph and graph_greedy_color directly, including the input they refuse.
 */
#include <gtest/gtest.h>

#include <random>

#include "Core/Hamiltonian/PauliGroups.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "DensePauliOracle.h"

using Vantor3::graph_greedy_color;
using Vantor3::noncommutation_graph;
using Vantor3::PauliOperator;
using Complex = std::complex<double>;

namespace {

using Texts = std::vector<std::string>;

// Each group as the compact texts of its terms in index order.
std::vector<Texts> group_texts(const std::vector<PauliOperator>& groups) {
    std::vector<Texts> texts;
    for (const PauliOperator& group : groups) {
        Texts members;
        // indexed_terms visits terms by index, so each group's texts come out in index order.
        for (const auto& [index, term] : group.indexed_terms()) members.push_back(term.compact_str());
        texts.push_back(members);
    }
    return texts;
}

PauliOperator operator_of(const Texts& texts) {
    // Every term gets coefficient 1.
    return PauliOperator(texts, std::vector<Complex>(texts.size(), 1.0));
}

}  // namespace

TEST(PauliCommutingGroups, SmallOperators) {
    struct Case {
        const char* name;
        Texts terms;
        bool qubit_wise;
        std::vector<Texts> expected;
    };
    // "X0 X1" and "Z0 Z1" anticommute on two qubits, so as matrices they commute and share a
    // group, but qubit-wise they clash and split. The identity commutes with everything and lands
    // in the first group beside X0.
    const std::vector<Case> cases = {
        {"empty", {}, false, {}},
        {"one term", {"X0 Y2"}, false, {{"X0 Y2"}}},
        {"all commute", {"Z0", "Z1", "Z0 Z1"}, true, {{"Z0", "Z1", "Z0 Z1"}}},
        {"X and Z on one qubit", {"X0", "Z0"}, false, {{"X0"}, {"Z0"}}},
        {"two conflicts commute", {"X0 X1", "Z0 Z1"}, false, {{"X0 X1", "Z0 Z1"}}},
        {"two conflicts, qubit-wise", {"X0 X1", "Z0 Z1"}, true, {{"X0 X1"}, {"Z0 Z1"}}},
        {"identity joins the first colour", {"X0", "Z0", ""}, false, {{"X0", ""}, {"Z0"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(group_texts(operator_of(c.terms).group_commuting(c.qubit_wise)), c.expected) << c.name;
    }
}

TEST(PauliCommutingGroups, GroupsKeepCoefficientsAndTheQubitRange) {
    const PauliOperator op(std::vector<std::string>{"X0", "Z0", "Y3"}, {Complex(0.5, -1.0), 2.0, 3.0});
    const std::vector<PauliOperator> groups = op.group_commuting(false);
    ASSERT_EQ(groups.size(), 2u);
    // Y3 acts on a different qubit from X0 and joins it; the coefficients come through exactly.
    EXPECT_EQ(groups[0], PauliOperator(std::vector<std::string>{"X0", "Y3"}, {Complex(0.5, -1.0), 3.0}));
    // The second group holds only Z0 yet keeps the operator's top index 3, and Z0 keeps its
    // original index 1.
    EXPECT_EQ(groups[1].max_qbit_idx(), 3u);
    EXPECT_EQ(groups[1].indexed_terms().at(1).coef(), Complex(2.0));
    EXPECT_EQ(groups[1].indexed_terms().at(1).compact_str(), "Z0");
}

// Random operators: the groups partition the terms, and members commute (as dense matrices, or letter by
// letter for the qubit-wise grouping).
TEST(PauliCommutingGroups, RandomOperatorsSplitIntoCommutingPartitions) {
    std::mt19937_64 rng(77);
    for (const bool qubit_wise : {false, true}) {
        for (const size_t n : {2, 3, 4}) {
            const PauliOperator op = DensePauliOracle::build(DensePauliOracle::random_terms(rng, n, 14), n);
            const std::vector<PauliOperator> groups = op.group_commuting(qubit_wise);

            PauliOperator sum;
            size_t term_count = 0;
            for (const PauliOperator& group : groups) {
                // Summing the groups must rebuild op, coefficients included, and the term counts
                // must match, so no term is lost or repeated.
                sum += group;
                term_count += group.indexed_terms().size();
                const auto terms = group.terms();
                for (size_t a = 0; a < terms.size(); ++a) {
                    for (size_t b = a + 1; b < terms.size(); ++b) {
                        const Eigen::MatrixXcd ma = DensePauliOracle::dense(PauliOperator(terms[a]), n);
                        const Eigen::MatrixXcd mb = DensePauliOracle::dense(PauliOperator(terms[b]), n);
                        EXPECT_LT((ma * mb - mb * ma).norm(), 1e-12)
                            << terms[a].compact_str() << " and " << terms[b].compact_str();
                        if (!qubit_wise) continue;
                        // This gives one character per qubit, indexed by q below.
                        const std::string sa = terms[a].paulis_str("", true, false);
                        const std::string sb = terms[b].paulis_str("", true, false);
                        for (size_t q = 0; q < n; ++q) {
                            EXPECT_TRUE(sa[q] == 'I' || sb[q] == 'I' || sa[q] == sb[q])
                                << sa << " and " << sb;
                        }
                    }
                }
            }
            EXPECT_EQ(term_count, op.indexed_terms().size());
            EXPECT_EQ(sum, op) << "n = " << n << ", qubit_wise = " << qubit_wise;
        }
    }
}

TEST(PauliCommutingGroups, GreedyColouringOrder) {
    std::vector<std::pair<int, int>> path = {{0, 1}, {1, 2}, {2, 3}};
    std::vector<int> four = {0, 1, 2, 3};
    // The expected colours fit visiting nodes by falling degree, with ties in list order. On the
    // path, nodes 1 and 2 take colours 0 and 1, then node 0 beside node 1 takes 1 and node 3
    // beside node 2 takes 0. In the star, hub 0 takes 0 and both leaves take 1.
    EXPECT_EQ(graph_greedy_color(path, four), (std::map<int, int>{{0, 1}, {1, 0}, {2, 1}, {3, 0}}));

    std::vector<std::pair<int, int>> star = {{0, 1}, {0, 2}};
    std::vector<int> three = {0, 1, 2};
    EXPECT_EQ(graph_greedy_color(star, three), (std::map<int, int>{{0, 0}, {1, 1}, {2, 1}}));

    std::vector<std::string> strings = {"XX", "ZZ", "XI", "IY"};
    // Edges join strings that anticommute. XX and IY have one anticommuting letter (X against Y on
    // the second position), as do ZZ with XI and ZZ with IY. XX and ZZ clash on two positions and
    // so commute; qubit-wise, that pair also becomes an edge (0, 1).
    EXPECT_EQ(noncommutation_graph(strings, false),
              (std::vector<std::pair<int, int>>{{0, 3}, {1, 2}, {1, 3}}));
    EXPECT_EQ(noncommutation_graph(strings, true),
              (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {1, 2}, {1, 3}}));
}

TEST(PauliCommutingGroups, ForeignGraphInputIsRefused) {
    std::vector<std::string> strings = {"XYZ", "XY"};
    // Strings of different lengths are refused.
    EXPECT_THROW(noncommutation_graph(strings, false), std::invalid_argument);

    std::vector<std::pair<int, int>> edges = {{0, 5}};
    std::vector<int> nodes = {0, 1};
    // An edge naming node 5, which is absent from the node list, is refused, and so is a negative
    // node.
    EXPECT_THROW(graph_greedy_color(edges, nodes), std::invalid_argument);
    edges = {{0, 1}};
    nodes = {0, -1};
    EXPECT_THROW(graph_greedy_color(edges, nodes), std::invalid_argument);
}
