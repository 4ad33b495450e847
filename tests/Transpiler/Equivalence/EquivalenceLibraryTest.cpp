/*
 * Tests the standard equivalence library and its search for chains of rewrite rules from a gate
 * type to a basis. numbered_rules lists the 64 built-in rules in registration order, and
 * rule_number maps a planned RuleStep back to its 1-based row, so chains can be written as lists
 * of numbers. The tests check the library's contents and its concurrent first use, and the chains
 * planned for many type and basis pairs. They also check the errors and their order when a type
 * cannot be reached, and that a search leaves the library unchanged. The helpers are covered too:
 * type-set hashing and equality, rule scoring, and depth-first search over a cycle.
 */
#include "Transpiler/EquivalenceLibrary.h"

#include <algorithm>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/Equivalence/BasisSearch.h"
#include "Transpiler/Equivalence/OneQubitRules.h"
#include "Transpiler/Equivalence/TwoQubitRules.h"

namespace {

using namespace Vantor3;
using T = GateType;
using RawRule = std::vector<QGate> (*)(const QGate&);

// One table row: the source type, its targets in listed order, and the rewrite function.
struct NumberedRule {
    GateType source;
    std::vector<GateType> targets;
    RawRule function;
};

// The built-in rules by number, 1 to 64; the chains below are written in these numbers.
// clang-format off
const std::vector<NumberedRule> numbered_rules = {
    {T::U3, {T::RX, T::RZ}, translate_u3_to_rx_rz},
    {T::U3, {T::X1, T::RZ}, translate_u3_to_rz_x1_strict},
    {T::U3, {T::U4}, translate_u3_to_u4},
    {T::H, {T::X1, T::RZ}, translate_h_to_RZ_X1},
    {T::S, {T::RZ}, translate_s_to_RZ},
    {T::T, {T::RZ}, translate_t_to_RZ},
    {T::P, {T::RZ}, translate_p_to_RZ},
    {T::X, {T::X1}, translate_x_to_x1},
    {T::Y, {T::X1, T::RZ}, translate_y_to_x1_rz},
    {T::Z, {T::RZ}, translate_z_to_rz},
    {T::I, {T::U1}, translate_i_to_u1},
    {T::U3, {T::RZ, T::RPHI}, translate_u3_to_rphi_rz},
    {T::Y1, {T::X1, T::RZ}, translate_y1_to_rz_x1},
    {T::Z1, {T::RZ}, translate_z1_to_rz},
    {T::RX, {T::X1, T::RZ}, translate_rx_to_rz_x1},
    {T::RY, {T::X1, T::RZ}, translate_ry_to_rz_x1},
    {T::RPHI, {T::U3}, translate_rphi_to_u3},
    {T::RZ, {T::U1}, translate_rz_to_u1},
    {T::Z, {T::U1}, translate_z_to_u1},
    {T::T, {T::U1}, translate_t_to_u1},
    {T::P, {T::U1}, translate_p_to_u1},
    {T::S, {T::U1}, translate_s_to_u1},
    {T::U1, {T::U3}, translate_u1_to_u3},
    {T::U2, {T::U3}, translate_u2_to_u3},
    {T::U4, {T::U3}, translate_u4_to_u3},
    {T::Y, {T::U3}, translate_y_to_u3},
    {T::RY, {T::U3}, translate_ry_to_u3},
    {T::X, {T::U3}, translate_x_to_u3},
    {T::RX, {T::U3}, translate_rx_to_u3},
    {T::H, {T::U2}, translate_h_to_u2},
    {T::X, {T::RX}, translate_x_to_rx},
    {T::X1, {T::RX}, translate_x1_to_rx},
    {T::Y, {T::RY}, translate_y_to_ry},
    {T::H, {T::RY, T::RX}, translate_h_to_rx_ry},
    {T::CH, {T::P, T::H, T::CNOT}, translate_ch_to_cx_h_p},
    {T::CU1, {T::U1, T::CNOT}, translate_cu1_to_cx_u1},
    {T::CU2, {T::U3, T::U1, T::CNOT}, translate_cu2_to_cx_u1_u3},
    {T::CU3, {T::U3, T::U1, T::CNOT}, translate_cu3_to_cx_u1_u3},
    {T::CU, {T::U3, T::P, T::CNOT}, translate_cu4_to_cx_p_u3},
    {T::CP, {T::P, T::CNOT}, translate_cp_to_cx_p},
    {T::CT, {T::P, T::CNOT}, translate_cp_to_cx_p},
    {T::CS, {T::P, T::CNOT}, translate_cp_to_cx_p},
    {T::CY, {T::P, T::CNOT}, translate_cy_to_cx_p},
    {T::CZ, {T::H, T::CNOT}, translate_cz_to_cx_h},
    {T::CRX, {T::U3, T::U1, T::CNOT}, translate_crx_to_cx_u1_u3},
    {T::CX1, {T::U3, T::U1, T::CNOT}, translate_crx_to_cx_u1_u3},
    {T::CRY, {T::RY, T::CNOT}, translate_cry_to_cx_ry},
    {T::CY1, {T::RY, T::CNOT}, translate_cry_to_cx_ry},
    {T::CRZ, {T::RZ, T::CNOT}, translate_crz_to_cx_rz},
    {T::CZ1, {T::RZ, T::CNOT}, translate_crz_to_cx_rz},
    {T::CRPHI, {T::ORACLE}, translate_crphi_to_oracle},
    {T::RXX, {T::RZ, T::H, T::CNOT}, translate_rxx_to_cx_rz_h},
    {T::RYY, {T::RZ, T::RX, T::CNOT}, translate_ryy_to_cx_rx_rz},
    {T::RZX, {T::RZ, T::H, T::CNOT}, translate_rzx_to_cx_rz_h},
    {T::RZZ, {T::RZ, T::CNOT}, translate_rzz_to_cx_rz},
    {T::MS, {T::U3, T::CZ}, translate_ms_to_cz_u3},
    {T::CZ, {T::U3, T::MS}, translate_cz_to_ms_u3},
    {T::CZ, {T::RPHI, T::MS}, translate_cz_to_ms_rphi},
    {T::ISWAP, {T::S, T::H, T::CNOT}, translate_iswap_to_cx_s_h},
    {T::SQISWAP, {T::X1, T::RZ, T::CZ}, translate_sqiswap_to_cz_rz_x1},
    {T::SWAP, {T::CNOT}, translate_swap_to_cx},
    {T::CNOT, {T::X1, T::RZ, T::CZ}, translate_cx_to_cz_rz_x1},
    {T::CNOT, {T::U3, T::CP}, translate_cx_to_cp_u3},
    {T::ORACLE, {T::U4, T::CZ}, translate_oracle_to_cz_u4},
};
// clang-format on

const EquivalenceLibrary& standard() { return *EquivalenceLibrary::get_std_library(); }

// The number of a step in the table above, 0 when it is not there.
int rule_number(const RuleStep& step) {
    // target<RawRule>() gives the stored pointer only when the std::function holds a plain
    // RawRule; any other callable gives null, and the step gets number 0.
    const RawRule* function = step.second.target<RawRule>();
    for (size_t i = 0; i < numbered_rules.size(); ++i) {
        // Source and function must both match, because one function can serve several sources:
        // translate_cp_to_cx_p is rule 40 for CP, 41 for CT and 42 for CS.
        if (numbered_rules[i].source == step.first && function != nullptr && *function == numbered_rules[i].function) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// The basis is passed as a set and also by its raw size, duplicates included.
std::vector<int> chain_of(GateType type, const std::vector<GateType>& basis) {
    std::vector<int> numbers;
    for (const RuleStep& step :
         equivalence::planned_steps(standard(), type, GateTypeSet(basis.begin(), basis.end()), basis.size())) {
        numbers.push_back(rule_number(step));
    }
    return numbers;
}

TEST(EquivalenceLibrary, StandardLibraryHoldsTheBuiltInRulesInOrder) {
    // 64 rules over 46 distinct source types.
    EXPECT_EQ(standard().rule_count(), 64U);
    std::map<GateType, std::vector<const NumberedRule*>> by_source;
    for (const NumberedRule& rule : numbered_rules) {
        by_source[rule.source].push_back(&rule);
    }
    EXPECT_EQ(standard().sources().size(), 46U);
    ASSERT_EQ(standard().sources().size(), by_source.size());
    for (const auto& [source, expected] : by_source) {
        SCOPED_TRACE(static_cast<int>(source));
        const std::vector<EquivalenceRule>* held = standard().rules_of(source);
        ASSERT_NE(held, nullptr);
        ASSERT_EQ(held->size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Rules of one source keep registration order, and each keeps its targets both in
            // listed order and as a set.
            EXPECT_EQ((*held)[i].exploration_order, expected[i]->targets);
            EXPECT_EQ((*held)[i].targets, GateTypeSet(expected[i]->targets.begin(), expected[i]->targets.end()));
            const RawRule* function = (*held)[i].function.target<RawRule>();
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(*function, expected[i]->function);
        }
    }
}

// Eight threads race on first use; all must get the same pointer and a library already holding all
// 64 rules.
TEST(EquivalenceLibrary, ConcurrentFirstUseSeesOneCompleteLibrary) {
    std::vector<std::future<std::pair<EquivalenceLibrary*, size_t>>> callers;
    for (int i = 0; i < 8; ++i) {
        callers.push_back(std::async(std::launch::async, [] {
            EquivalenceLibrary* library = EquivalenceLibrary::get_std_library();
            return std::make_pair(library, library->rule_count());
        }));
    }
    for (auto& caller : callers) {
        const auto [library, count] = caller.get();
        EXPECT_EQ(library, EquivalenceLibrary::get_std_library());
        EXPECT_EQ(count, 64U);
    }
}

struct ChainCase {
    std::vector<GateType> basis;
    GateType type;
    std::vector<int> chain;
};

// Chains read left to right as rule numbers. For example, T into CNOT and U3 is 6 (T to RZ), 18
// (RZ to U1) and 23 (U1 to U3). A type already in the basis gets an empty chain.
TEST(EquivalenceLibrary, SearchReproducesTheKnownChains) {
    const std::vector<GateType> cnot_u3{T::CNOT, T::U3};
    const std::vector<GateType> cz_u3{T::CZ, T::U3};
    // clang-format off
    const std::vector<ChainCase> cases = {
        {cnot_u3, T::X, {28}}, {cnot_u3, T::Y, {26}}, {cnot_u3, T::U2, {24}}, {cnot_u3, T::RZ, {18, 23}},
        {cnot_u3, T::T, {6, 18, 23}}, {cnot_u3, T::CU, {39, 7, 18, 23}}, {cnot_u3, T::SWAP, {61}},
        {cnot_u3, T::CRZ, {49, 18, 23}}, {cnot_u3, T::H, {4, 32, 29, 18, 23}},
        {cnot_u3, T::RXX, {52, 4, 32, 29, 18, 23}}, {cnot_u3, T::CH, {35, 7, 4, 32, 29, 18, 23}},
        {{T::CZ, T::CP, T::U3}, T::CNOT, {63}},
        {cz_u3, T::CNOT, {62, 32, 29, 18, 23}}, {cz_u3, T::SWAP, {61, 62, 32, 29, 18, 23}},
        {cz_u3, T::ORACLE, {64, 25}}, {cz_u3, T::MS, {56}},
        {cz_u3, T::ISWAP, {59, 5, 4, 62, 32, 29, 18, 23}},
        {{T::CNOT, T::CP, T::MS, T::U4}, T::RYY, {53, 15, 32, 29, 18, 23, 3}},
        {{T::CNOT, T::U1, T::U3}, T::CRZ, {49, 18}}, {{T::CNOT, T::U1, T::U3}, T::CRX, {45}},
        {{T::CZ, T::RZ, T::X1}, T::H, {4}}, {{T::CZ, T::RZ, T::X1}, T::CNOT, {62}},
        {{T::CZ, T::RZ, T::X1}, T::U3, {2}}, {{T::CZ, T::RZ, T::X1}, T::SWAP, {61, 62}},
        {{T::CNOT, T::RX, T::RY, T::RZ}, T::H, {34}}, {{T::CNOT, T::RX, T::RY, T::RZ}, T::U3, {1}},
        {{T::CNOT, T::RX, T::RY, T::RZ}, T::CZ, {44, 34}},
        {{T::MS, T::RPHI}, T::CZ, {58}},
        {cnot_u3, T::U3, {}}, {cnot_u3, T::CNOT, {}},
    };
    // clang-format on
    for (const ChainCase& entry : cases) {
        // Types with no entry in gate_type_to_name are labelled "controlled code".
        SCOPED_TRACE(gate_type_to_name.count(entry.type) ? gate_type_to_name.at(entry.type) : "controlled code");
        EXPECT_EQ(chain_of(entry.type, entry.basis), entry.chain);
    }
}

TEST(EquivalenceLibrary, SearchGivesChainsOnlyOutsideTheBasis) {
    // U3 and CNOT are already in the basis and get no entry; H's chain is the five steps 4, 32,
    // 29, 18, 23, and SWAP's is the single step 61.
    const ChainTable table = standard().basic_search({T::H, T::U3, T::CNOT, T::SWAP}, {T::CNOT, T::U3});
    EXPECT_EQ(table.size(), 2U);
    EXPECT_EQ(table.at(T::H).size(), 5U);
    EXPECT_EQ(table.at(T::SWAP).size(), 1U);
    // With nothing to convert, the table is empty.
    EXPECT_TRUE(standard().basic_search({}, {T::CNOT}).empty());
}

// The message of the error the search throws, or "" when it throws none.
template <typename Error>
std::string search_error(const GateTypeSet& present, const std::vector<GateType>& basis) {
    // Only Error is caught; any other exception leaves the test.
    try {
        standard().basic_search(present, basis);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

TEST(EquivalenceLibrary, SearchFailuresNameTheTypeAndTheBasisSize) {
    // TOFFOLI has no rule at all and gets the first message; U3 into CNOT and H into CNOT alone
    // have rules that never reach the basis and get the second.
    EXPECT_EQ(search_error<std::runtime_error>({T::TOFFOLI}, {T::CNOT, T::U3}),
              "EquivalenceLibrary: gate cannot be converted to target basic gates. gate=TOFFOLI, "
              "target_gates_size=2.");
    EXPECT_EQ(search_error<std::runtime_error>({T::TOFFOLI}, {T::CNOT, T::U3, T::U3}),
              "EquivalenceLibrary: gate cannot be converted to target basic gates. gate=TOFFOLI, "
              "target_gates_size=2.");
    EXPECT_EQ(search_error<std::runtime_error>({T::U3}, {T::CNOT}),
              "EquivalenceLibrary: cannot convert source gate to target basic gates. source_gate=U3, "
              "target_gates_size=1.");
    // U3 is already in this basis, so nothing is thrown even with the duplicate.
    EXPECT_EQ(search_error<std::runtime_error>({T::U3}, {T::CNOT, T::U3, T::U3}), "");
    EXPECT_EQ(search_error<std::runtime_error>({T::H}, {T::CNOT, T::CNOT, T::CNOT}),
              "EquivalenceLibrary: cannot convert source gate to target basic gates. source_gate=H, "
              "target_gates_size=3.");
    for (const GateType present : {T::CNOT, T::U3, T::H}) {
        // With MS and RPHI as basis, each of CNOT, U3 and H gives the second kind of message.
        EXPECT_NE(search_error<std::runtime_error>({present}, {T::MS, T::RPHI}).find("cannot convert source gate"),
                  std::string::npos);
    }
    EXPECT_EQ(search_error<std::runtime_error>({T::P00}, {}),
              "EquivalenceLibrary: gate cannot be converted to target basic gates. gate=P00, target_gates_size=0.");
    // An out_of_range from a map lookup inside the search reaches the caller unchanged, with the
    // map's own message.
    EXPECT_EQ(search_error<std::out_of_range>({T::CRX}, {T::U3}), "map::at");
}

TEST(EquivalenceLibrary, SeveralFailingTypesReportTheLowestCode) {
    // X (5) and TOFFOLI (39) both fail; the lower code is searched first on every run.
    for (int run = 0; run < 3; ++run) {
        EXPECT_NE(search_error<std::runtime_error>({T::TOFFOLI, T::X, T::P11}, {T::CZ}).find("source_gate=X,"),
                  std::string::npos);
    }
}

TEST(EquivalenceLibrary, SearchesLeaveTheLibraryUnchanged) {
    const std::vector<GateType> before = standard().sources();
    // A throwing search and a successful one must both leave the sources as they were, and neither
    // adds a rule for TOFFOLI.
    EXPECT_THROW(standard().basic_search({T::TOFFOLI, T::P0}, {T::CNOT}), std::runtime_error);
    standard().basic_search({T::ISWAP, T::RYY, T::CH}, {T::CZ, T::U3});
    EXPECT_EQ(standard().sources(), before);
    EXPECT_EQ(standard().rules_of(T::TOFFOLI), nullptr);
}

TEST(EquivalenceLibrary, ChainRewritesItsTypeInPlaceAndCopiesTheRest) {
    // The SWAP chain is the one step 61, which rewrites SWAP into three CNOT.
    const ChainTable table = standard().basic_search({T::SWAP}, {T::CNOT, T::U3});
    QGate daggered = SWAP(0, 1);
    daggered.dagger_in_place();
    // Only gates of the chain's type are rewritten; H before and X after pass through in place,
    // giving 1 + 3 + 1 = 5 gates.
    const std::vector<QGate> out = table.at(T::SWAP).at(0)({H(2), daggered, X(1)});
    ASSERT_EQ(out.size(), 5U);
    EXPECT_EQ(out.front().gate_type(), T::H);
    EXPECT_EQ(out.back().gate_type(), T::X);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(out[i].gate_type(), T::CNOT);
        // The SWAP's dagger flag is not carried onto the CNOTs.
        EXPECT_FALSE(out[i].is_dagger());
    }
}

TEST(EquivalenceLibrary, HasherAndEqualityIgnoreMemberOrder) {
    const Hasher hash;
    // The empty set hashes to 0, and the expected values are the member codes combined by XOR,
    // which no member order can change.
    EXPECT_EQ(hash({}), 0U);
    EXPECT_EQ(hash({T::CZ}), 27U);
    EXPECT_EQ(hash({T::CZ, T::U3}), hash({T::U3, T::CZ}));
    EXPECT_EQ(hash({T::CZ, T::U3}), static_cast<size_t>(27 ^ 22));
    const LibraryNodeEqual equal;
    EXPECT_TRUE(equal({T::CZ, T::U3}, {T::U3, T::CZ}));
    // Equality compares members as sets, so a subset or a different member fails.
    EXPECT_FALSE(equal({T::CZ}, {T::CZ, T::U3}));
    EXPECT_FALSE(equal({T::CZ, T::H}, {T::CZ, T::U3}));
}

TEST(EquivalenceLibrary, ScoreRanksEntanglersFirstAndKeepsRegistrationOrderOnTies) {
    // The test expects the two CNOT rules to score 101 and 100 against this basis, highest first.
    const RankedRules ranked = calculate_score(*standard().rules_of(T::CNOT), {T::CZ, T::CP, T::U3});
    ASSERT_EQ(ranked.size(), 2U);
    EXPECT_EQ(ranked.begin()->first, 101U);
    EXPECT_EQ(std::next(ranked.begin())->first, 100U);
    // For H with basis CNOT and U3 all three rules score 0 and stay in registration order: rules
    // 4, 30 and 34.
    const RankedRules ties = calculate_score(*standard().rules_of(T::H), {T::CNOT, T::U3});
    std::vector<std::vector<GateType>> order;
    for (const auto& entry : ties) {
        EXPECT_EQ(entry.first, 0U);
        order.push_back(entry.second.exploration_order);
    }
    EXPECT_EQ(order, (std::vector<std::vector<GateType>>{{T::X1, T::RZ}, {T::U2}, {T::RY, T::RX}}));
}

TEST(EquivalenceLibrary, AddedRulesExploreTheirTargetsInAGivenOrder) {
    EquivalenceLibrary library;
    // The vector overload keeps the order given; the set overload explores in the set's own order,
    // which puts X before Z.
    library.add_equivalence(T::H, {T::Z, T::X}, translate_h_to_u2);
    library.add_equivalence(T::H, GateTypeSet{T::Z, T::X}, translate_h_to_u2);
    EXPECT_EQ(library.rule_count(), 2U);
    EXPECT_EQ(library.rules_of(T::H)->at(0).exploration_order, (std::vector<GateType>{T::Z, T::X}));
    EXPECT_EQ(library.rules_of(T::H)->at(1).exploration_order, (std::vector<GateType>{T::X, T::Z}));
    // A rule whose target has no rule: the first error, even though the basis is reachable otherwise.
    library.add_equivalence(T::X, {T::Y}, translate_x_to_x1);
    EXPECT_THROW(library.basic_search({T::X}, {T::X1}), std::runtime_error);
}

TEST(EquivalenceLibrary, DfsSkipsSetsOnTheCurrentPath) {
    EquivalenceLibrary library;
    // X and Y rewrite into each other, which forms a cycle with no way out to Z.
    library.add_equivalence(T::X, {T::Y}, translate_x_to_x1);
    library.add_equivalence(T::Y, {T::X}, translate_y_to_ry);
    VisitedMap visited;
    std::vector<RuleStep> path;
    // dfs must stop on the cycle rather than recurse without end, fail, and leave the path empty.
    EXPECT_FALSE(dfs(library, {T::X}, {T::Z}, visited, path));
    EXPECT_TRUE(path.empty());
    // {X} gets an entry in visited, set to false once its search fails.
    EXPECT_FALSE(visited.at({T::X}));
}

}  // namespace
