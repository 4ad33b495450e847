/*
 * Tests the two-qubit equivalence rules with the same table-and-sweep scheme as the one-qubit
 * test. Each source is built on qubits 0 and 2 in both orders, with qubit 1 idle, and checked by
 * rule_realises over qubits 0 to 2. Singly controlled codes are built as a one-control base gate
 * relabelled with the code. Oracle sources get a random unitary from a seed that advances with
 * every case. Further tests pin several outputs: the fixed angles of CT, CS, CX1 and CZ1, full
 * lists at zero angles, the SWAP CNOT order, the CRPHI oracle's qubit order, and the oracle rule's
 * width checks and output kinds.
 */
#include "Transpiler/Equivalence/TwoQubitRules.h"

#include <numbers>
#include <random>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/RandomStates.h"
#include "Transpiler/Equivalence/RuleChecks.h"

namespace {

using namespace Vantor3;
using equivalence_test::NamedRule;
using T = GateType;

constexpr double pi = std::numbers::pi;

// clang-format off
const NamedRule two_qubit_rules[] = {
    {"cu1", translate_cu1_to_cx_u1, T::CU1, {}},
    {"cu2", translate_cu2_to_cx_u1_u3, T::CU2, {}},
    {"cu3", translate_cu3_to_cx_u1_u3, T::CU3, {}},
    {"crx", translate_crx_to_cx_u1_u3, T::CRX, {}},
    {"cx1", translate_crx_to_cx_u1_u3, T::CX1, {}},
    {"cry", translate_cry_to_cx_ry, T::CRY, {}},
    {"cy1", translate_cry_to_cx_ry, T::CY1, {}},
    {"crz", translate_crz_to_cx_rz, T::CRZ, {}},
    {"cz1", translate_crz_to_cx_rz, T::CZ1, {}},
    {"cp", translate_cp_to_cx_p, T::CP, {}},
    {"ct", translate_cp_to_cx_p, T::CT, {}},
    {"cs", translate_cp_to_cx_p, T::CS, {}},
    {"cu", translate_cu4_to_cx_p_u3, T::CU, {}},
    {"cy", translate_cy_to_cx_p, T::CY, {}},
    {"ch", translate_ch_to_cx_h_p, T::CH, {}},
    {"crphi", translate_crphi_to_oracle, T::CRPHI, {}},
    {"cz_to_cx_h", translate_cz_to_cx_h, T::CZ, {}},
    {"cx_to_cz_rz_x1", translate_cx_to_cz_rz_x1, T::CNOT, {}},
    {"cx_to_cz_h", translate_cx_to_cz_h, T::CNOT, {T::CZ, T::H}},
    {"cx_to_cp_u3", translate_cx_to_cp_u3, T::CNOT, {}},
    {"cz_to_ms_rphi", translate_cz_to_ms_rphi, T::CZ, {}},
    {"cz_to_ms_u3", translate_cz_to_ms_u3, T::CZ, {}},
    {"rzz", translate_rzz_to_cx_rz, T::RZZ, {}},
    {"rxx", translate_rxx_to_cx_rz_h, T::RXX, {}},
    {"ryy", translate_ryy_to_cx_rx_rz, T::RYY, {}},
    {"rzx", translate_rzx_to_cx_rz_h, T::RZX, {}},
    {"swap", translate_swap_to_cx, T::SWAP, {}},
    {"iswap", translate_iswap_to_cx_s_h, T::ISWAP, {}},
    {"sqiswap", translate_sqiswap_to_cz_rz_x1, T::SQISWAP, {}},
    {"ms", translate_ms_to_cz_u3, T::MS, {}},
    {"oracle", translate_oracle_to_cz_u4, T::ORACLE, {}},
};
// clang-format on

// A gate of a singly controlled code, as a one-control gate of its base kind retyped.
QGate controlled_code(GateType type, size_t control, size_t target, const std::vector<double>& parameters = {}) {
    QGate gate(gate_traits(type).controlled_from, {target}, {control}, parameters);
    gate.set_gate_type(type);
    return gate;
}

// A singly controlled code keeps its control in the control list; every other kind holds both qubits
// as targets.
QGate two_qubit_gate(GateType type, size_t first, size_t second, const std::vector<double>& parameters,
                     unsigned seed) {
    // A code with a base kind is singly controlled: first becomes its control and second its
    // target.
    if (gate_traits(type).controlled_from != GateType::GATE_NOP) {
        return controlled_code(type, first, second, parameters);
    }
    // An oracle has no angles to build from, so it carries a random two-qubit unitary drawn from
    // the per-case seed.
    if (type == GateType::ORACLE) {
        return QOracle({first, second}, test_support::random_unitary(2, seed));
    }
    return QGateImplementation::getInstance().implement(type, {first, second}, {}, parameters);
}

// For a singly controlled code the count comes from its base kind, to which controlled_code passes
// the parameters. CU2, for example, takes U2's two angles.
size_t parameter_count(GateType type) {
    const GateType base = gate_traits(type).controlled_from;
    return gate_traits(base == GateType::GATE_NOP ? type : base).parameters;
}

TEST(TwoQubitRules, EveryRuleEqualsItsSourceUpToPhaseOnBothQubitOrders) {
    std::mt19937_64 rng(38);
    // The seed is incremented before each use, so every oracle case, across angle lists and qubit
    // orders, gets its own matrix.
    unsigned seed = 0;
    for (const NamedRule& entry : two_qubit_rules) {
        SCOPED_TRACE(entry.name);
        const std::set<GateType> allowed = entry.unregistered_targets.empty()
                                               ? equivalence_test::registered_targets(entry.source, entry.rule)
                                               : entry.unregistered_targets;
        ASSERT_FALSE(allowed.empty());
        for (const std::vector<double>& angles : equivalence_test::angle_lists(parameter_count(entry.source), rng)) {
            // Both orders are used, with qubit 1 idle between them, so a rule that swaps the
            // qubits' roles or touches the wrong index changes the three-qubit unitary.
            for (const auto& [first, second] : {std::pair<size_t, size_t>{0, 2}, {2, 0}}) {
                const QGate source = two_qubit_gate(entry.source, first, second, angles, ++seed);
                ASSERT_TRUE(equivalence_test::rule_realises(entry.rule, source, {0, 1, 2}, allowed))
                    << "qubits " << first << ", " << second << " angles " << ::testing::PrintToString(angles);
            }
        }
    }
}

// Lists every qubit in qubits() order, controls included. For CNOT(4, 1) that puts control 4
// before target 1.
struct ExpectedGate {
    GateType type;
    std::vector<size_t> qubits;
    std::vector<double> parameters;
};

void expect_gates(const std::vector<QGate>& actual, const std::vector<ExpectedGate>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].gate_type(), expected[i].type);
        EXPECT_EQ(actual[i].qubits(), expected[i].qubits);
        const std::vector<double> parameters = actual[i].parameters();
        ASSERT_EQ(parameters.size(), expected[i].parameters.size());
        for (size_t k = 0; k < parameters.size(); ++k) {
            EXPECT_NEAR(parameters[k], expected[i].parameters[k], 1e-12);
        }
    }
}

// CT and CS run through the CP row with half their phases: CT gives P(pi/8) on the control,
// P(-pi/8) and P(pi/8) on the target around two CNOTs, and CS gives the same with pi/4.
TEST(TwoQubitRules, FixedAngleKindsUseTheirAngles) {
    expect_gates(translate_cp_to_cx_p(controlled_code(T::CT, 4, 1)),
                 {{T::P, {4}, {pi / 8}}, {T::CNOT, {4, 1}, {}}, {T::P, {1}, {-pi / 8}}, {T::CNOT, {4, 1}, {}},
                  {T::P, {1}, {pi / 8}}});
    expect_gates(translate_cp_to_cx_p(controlled_code(T::CS, 4, 1)),
                 {{T::P, {4}, {pi / 4}}, {T::CNOT, {4, 1}, {}}, {T::P, {1}, {-pi / 4}}, {T::CNOT, {4, 1}, {}},
                  {T::P, {1}, {pi / 4}}});
    expect_gates(translate_crx_to_cx_u1_u3(controlled_code(T::CX1, 4, 1)),
                 {{T::U1, {1}, {pi / 2}}, {T::CNOT, {4, 1}, {}}, {T::U3, {1}, {-pi / 4, 0, 0}},
                  {T::CNOT, {4, 1}, {}}, {T::U3, {1}, {pi / 4, -pi / 2, 0}}});
    expect_gates(translate_crz_to_cx_rz(controlled_code(T::CZ1, 4, 1)),
                 {{T::RZ, {1}, {pi / 4}}, {T::CNOT, {4, 1}, {}}, {T::RZ, {1}, {-pi / 4}}, {T::CNOT, {4, 1}, {}}});
}

// A zero angle does not shorten the output: RZZ(0) still gives three gates, and an all-zero CU
// gives seven.
TEST(TwoQubitRules, ZeroAnglesKeepTheFullList) {
    EXPECT_EQ(translate_rzz_to_cx_rz(RZZ(0, 1, 0.0)).size(), 3U);
    EXPECT_EQ(translate_cu4_to_cx_p_u3(CU(0, 1, 0, 0, 0, 0)).size(), 7U);
    const std::vector<QGate> cu2 = translate_cu2_to_cx_u1_u3(controlled_code(T::CU2, 0, 1, {0.3, 0.5}));
    ASSERT_EQ(cu2.size(), 6U);
    // For CU2(0.3, 0.5) the fourth gate is U3(-pi/4, 0, -0.4), where -0.4 is -(0.3 + 0.5) / 2.
    expect_gates({cu2[3]}, {{T::U3, {1}, {-pi / 4, 0, -0.4}}});
}

// SWAP(3, 1) becomes three CNOTs with the middle one reversed: 3 to 1, 1 to 3, 3 to 1.
TEST(TwoQubitRules, SwapReversesTheMiddleCnot) {
    expect_gates(translate_swap_to_cx(SWAP(3, 1)),
                 {{T::CNOT, {3, 1}, {}}, {T::CNOT, {1, 3}, {}}, {T::CNOT, {3, 1}, {}}});
}

// The rule reads past the dagger mark and emits the plain H, CZ, H on the target.
TEST(TwoQubitRules, DaggeredSourceGivesThePlainList) {
    QGate daggered = CNOT(0, 1);
    daggered.dagger_in_place();
    expect_gates(translate_cx_to_cz_h(daggered), {{T::H, {1}, {}}, {T::CZ, {0, 1}, {}}, {T::H, {1}, {}}});
}

TEST(TwoQubitRules, ControlledRphiOracleListsItsQubitsInAscendingOrder) {
    // With the control above the target the expanded matrix still has the lower qubit on bit 0.
    const QGate source = controlled_code(T::CRPHI, 3, 1, {0.7, 0.3});
    const std::vector<QGate> out = translate_crphi_to_oracle(source);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].gate_type(), T::ORACLE);
    EXPECT_EQ(out[0].qubits(), (std::vector<size_t>{1, 3}));
    // A tighter tolerance than the default, checked over only the two qubits the oracle lists.
    EXPECT_TRUE(equivalence_test::equal_up_to_phase(out, source, {1, 3}, 1e-12));
}

// Three qubits is refused by the rule's width check with runtime_error. One qubit instead raises
// invalid_argument about the expected 4x4 matrix.
TEST(TwoQubitRules, OracleRuleRefusesOtherWidths) {
    const QGate wide = QOracle({0, 1, 2}, test_support::random_unitary(3, 5));
    try {
        translate_oracle_to_cz_u4(wide);
        FAIL() << "three qubits accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "translate_oracle_to_cx_u4 only support two qubits oracle");
    }
    const QGate narrow = QOracle({0}, test_support::random_unitary(1, 6));
    try {
        translate_oracle_to_cz_u4(narrow);
        FAIL() << "one qubit accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Expected a 4x4 matrix for target.");
    }
}

TEST(TwoQubitRules, OracleRuleEmitsCzAndU4Only) {
    // The oracle is listed with the higher qubit first, and the check runs over qubits 2 and 4.
    const QGate source = QOracle({4, 2}, test_support::random_unitary(2, 9));
    const std::vector<QGate> out = translate_oracle_to_cz_u4(source);
    EXPECT_TRUE(equivalence_test::emits_only(out, {T::CZ, T::U4}));
    EXPECT_TRUE(equivalence_test::equal_up_to_phase(out, source, {2, 4}));
}

}  // namespace
