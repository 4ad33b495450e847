/*
 * Tests the single-qubit equivalence rules. A table pairs each rule function with the source gate
 * kind it translates. The sweep builds that source on qubit 1 for each angle list from angle_lists
 * and asks rule_realises to check three things: the emitted types, the unitary up to global phase,
 * and the inverted output for the daggered source. Allowed output types come from the standard
 * library's registration unless the row names its own set. The remaining tests pin exact outputs,
 * the edges of normalize_angle, which case row the U3 and rotation rules pick at special angles,
 * and how rules treat dagger marks and controls.
 */
#include "Transpiler/Equivalence/OneQubitRules.h"

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Transpiler/Equivalence/RuleChecks.h"

namespace {

using namespace Vantor3;
using equivalence_test::NamedRule;
using T = GateType;

constexpr double pi = std::numbers::pi;

// clang-format off
const NamedRule one_qubit_rules[] = {
    {"x_to_x1", translate_x_to_x1, T::X, {}},
    {"x_to_u3", translate_x_to_u3, T::X, {}},
    {"x_to_rx", translate_x_to_rx, T::X, {}},
    {"x1_to_rx", translate_x1_to_rx, T::X1, {}},
    {"x1_to_rphi", translate_x1_to_rphi, T::X1, {T::RPHI}},
    {"y_to_x1_rz", translate_y_to_x1_rz, T::Y, {}},
    {"y_to_u3", translate_y_to_u3, T::Y, {}},
    {"y_to_ry", translate_y_to_ry, T::Y, {}},
    {"y1_to_rz_x1", translate_y1_to_rz_x1, T::Y1, {}},
    {"z_to_rz", translate_z_to_rz, T::Z, {}},
    {"z_to_u1", translate_z_to_u1, T::Z, {}},
    {"z1_to_rz", translate_z1_to_rz, T::Z1, {}},
    {"h_to_RZ_X1", translate_h_to_RZ_X1, T::H, {}},
    {"h_to_rx_ry", translate_h_to_rx_ry, T::H, {}},
    {"h_to_u2", translate_h_to_u2, T::H, {}},
    {"s_to_RZ", translate_s_to_RZ, T::S, {}},
    {"s_to_u1", translate_s_to_u1, T::S, {}},
    {"t_to_RZ", translate_t_to_RZ, T::T, {}},
    {"t_to_u1", translate_t_to_u1, T::T, {}},
    {"i_to_u1", translate_i_to_u1, T::I, {}},
    {"p_to_RZ", translate_p_to_RZ, T::P, {}},
    {"p_to_u1", translate_p_to_u1, T::P, {}},
    {"rz_to_u1", translate_rz_to_u1, T::RZ, {}},
    {"u1_to_u3", translate_u1_to_u3, T::U1, {}},
    {"u2_to_u3", translate_u2_to_u3, T::U2, {}},
    {"rx_to_u3", translate_rx_to_u3, T::RX, {}},
    {"ry_to_u3", translate_ry_to_u3, T::RY, {}},
    {"u4_to_u3", translate_u4_to_u3, T::U4, {}},
    {"u3_to_u4", translate_u3_to_u4, T::U3, {}},
    {"rx_to_rz_x1", translate_rx_to_rz_x1, T::RX, {}},
    {"ry_to_rz_x1", translate_ry_to_rz_x1, T::RY, {}},
    {"rphi_to_u3", translate_rphi_to_u3, T::RPHI, {}},
    {"u3_to_rx_rz", translate_u3_to_rx_rz, T::U3, {}},
    {"u3_to_x1_rz", translate_u3_to_x1_rz, T::U3, {T::RZ, T::RX, T::X1}},
    {"u3_to_rz_x1_strict", translate_u3_to_rz_x1_strict, T::U3, {}},
    {"u3_to_rphi_rz", translate_u3_to_rphi_rz, T::U3, {}},
    {"u4_to_x1_rz", translate_u4_to_x1_rz, T::U4, {T::RZ, T::RX, T::X1}},
};
// clang-format on

QGate one_qubit_gate(GateType type, size_t qubit, const std::vector<double>& parameters) {
    // Builds a plain gate of any kind through the implementation singleton, so the sweep can
    // construct a source from a GateType chosen at run time.
    return QGateImplementation::getInstance().implement(type, {qubit}, {}, parameters);
}

TEST(OneQubitRules, EveryRuleEqualsItsSourceUpToPhaseOnRandomAndSpecialAngles) {
    // A fixed seed, so a failing random angle list repeats on every run.
    std::mt19937_64 rng(37);
    for (const NamedRule& entry : one_qubit_rules) {
        SCOPED_TRACE(entry.name);
        // An empty row set falls back to the targets registered for this exact function under this
        // source. A non-empty set, such as RPHI for x1_to_rphi, is used as given.
        const std::set<GateType> allowed = entry.unregistered_targets.empty()
                                               ? equivalence_test::registered_targets(entry.source, entry.rule)
                                               : entry.unregistered_targets;
        // An empty set means registered_targets found no library entry holding this function, so
        // the row cannot be checked.
        ASSERT_FALSE(allowed.empty());
        // The source's parameter count sets the list length. Zero makes angle_lists return one
        // empty list, so a fixed gate is checked once.
        const size_t parameters = gate_traits(entry.source).parameters;
        for (const std::vector<double>& angles : equivalence_test::angle_lists(parameters, rng)) {
            // The gate on the higher of two qubits, so a rule acting on the wrong qubit shows.
            const QGate source = one_qubit_gate(entry.source, 1, angles);
            // The check spans qubits 0 and 1, so output placed on qubit 0 instead of 1 changes the
            // compared unitary.
            ASSERT_TRUE(equivalence_test::rule_realises(entry.rule, source, {0, 1}, allowed))
                << "angles " << ::testing::PrintToString(angles);
        }
    }
}

// One expected output gate: its kind and parameters. The qubit is checked separately against one
// shared target.
struct ExpectedGate {
    GateType type;
    std::vector<double> parameters;
};

// Compares gate by gate: the count, the kind, the single target (3 by default, matching the
// sources built below) and each parameter within 1e-12. ASSERT_EQ on the sizes returns from this
// helper before it indexes past either list.
void expect_gates(const std::vector<QGate>& actual, const std::vector<ExpectedGate>& expected, size_t qubit = 3) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].gate_type(), expected[i].type);
        EXPECT_EQ(actual[i].target_qubits(), std::vector<size_t>{qubit});
        const std::vector<double> parameters = actual[i].parameters();
        ASSERT_EQ(parameters.size(), expected[i].parameters.size());
        for (size_t k = 0; k < parameters.size(); ++k) {
            EXPECT_NEAR(parameters[k], expected[i].parameters[k], 1e-12);
        }
    }
}

// Rules with known outputs. For example, RX(9.0) becomes U3(9.0, -pi/2, pi/2) with theta not
// reduced, and U4(0.1, 0.2, 0.3, 0.4) becomes U3(0.3, 0.2, 0.4), dropping U4's first parameter.
TEST(OneQubitRules, FixedOutputsAreExact) {
    expect_gates(translate_y_to_x1_rz(Y(3)), {{T::RZ, {-pi}}, {T::X1, {}}, {T::X1, {}}});
    expect_gates(translate_y1_to_rz_x1(Y1(3)), {{T::RZ, {-pi / 2}}, {T::X1, {}}, {T::RZ, {pi / 2}}});
    expect_gates(translate_h_to_rx_ry(H(3)), {{T::RY, {pi / 2}}, {T::RX, {pi}}});
    expect_gates(translate_h_to_u2(H(3)), {{T::U2, {0, pi}}});
    expect_gates(translate_x_to_u3(X(3)), {{T::U3, {pi, 0, pi}}});
    expect_gates(translate_i_to_u1(I(3)), {{T::U1, {0}}});
    expect_gates(translate_u4_to_u3(U4(3, 0.1, 0.2, 0.3, 0.4)), {{T::U3, {0.3, 0.2, 0.4}}});
    expect_gates(translate_u3_to_u4(U3(3, 0.1, 0.2, 0.3)), {{T::U4, {0, 0.2, 0.1, 0.3}}});
    expect_gates(translate_rx_to_u3(RX(3, 9.0)), {{T::U3, {9.0, -pi / 2, pi / 2}}});
}

TEST(OneQubitRules, NormalizeAngleKeepsTheRemaindersEdges) {
    EXPECT_DOUBLE_EQ(normalize_angle(-pi / 2), 3 * pi / 2);
    EXPECT_EQ(normalize_angle(2 * pi), 0.0);
    EXPECT_EQ(normalize_angle(-2 * pi), 0.0);
    EXPECT_TRUE(std::signbit(normalize_angle(-2 * pi)));
    EXPECT_EQ(normalize_angle(-1e-17), 2 * pi);
    EXPECT_DOUBLE_EQ(normalize_angle(7.0), 7.0 - 2 * pi);
}

TEST(OneQubitRules, U3CasesTakeTheirRows) {
    const double phi = 0.4;
    const double lambda = 5.0;
    // theta 0: one RZ whose angle is not reduced again.
    expect_gates(translate_u3_to_x1_rz(U3(3, 0, 6.0, 6.2)), {{T::RZ, {12.2}}});
    // Just below 2 pi, or exactly 2 pi after normalising -1e-17: the general row.
    EXPECT_EQ(translate_u3_to_x1_rz(U3(3, -1e-9, phi, lambda)).size(), 5U);
    // Five gates is the general row's length. A theta-0 row would give the single RZ shown above,
    // so an angle that normalises to 2pi does not count as zero.
    EXPECT_EQ(translate_u3_to_x1_rz(U3(3, -1e-17, phi, lambda)).size(), 5U);
    // Within 1e-6 of pi/2: an exact pi/2 pulse.
    expect_gates(translate_u3_to_x1_rz(U3(3, pi / 2 + 5e-7, phi, lambda)),
                 {{T::RZ, {lambda - pi / 2}}, {T::RX, {pi / 2}}, {T::RZ, {phi + pi / 2}}});
    // At 3pi/2 the pi/2 pulse keeps its sign, and the surrounding RZs change instead: lambda +
    // pi/2 before it and phi - pi/2 after it.
    expect_gates(translate_u3_to_x1_rz(U3(3, 3 * pi / 2, phi, lambda)),
                 {{T::RZ, {lambda + pi / 2}}, {T::RX, {pi / 2}}, {T::RZ, {phi - pi / 2}}});
    // The strict row uses only X1 pulses. At theta 3pi/2 the middle RZ is theta + pi = 5pi/2, and
    // the last RZ is phi + pi.
    expect_gates(translate_u3_to_rz_x1_strict(U3(3, 3 * pi / 2, phi, lambda)),
                 {{T::RZ, {lambda}}, {T::X1, {}}, {T::RZ, {5 * pi / 2}}, {T::X1, {}}, {T::RZ, {phi + pi}}});
    // At theta pi the strict row drops the middle RZ, leaving two X1 pulses back to back.
    expect_gates(translate_u3_to_rz_x1_strict(U3(3, pi, phi, lambda)),
                 {{T::RZ, {lambda}}, {T::X1, {}}, {T::X1, {}}, {T::RZ, {phi + pi}}});
    // The RPHI row at theta pi puts one RPHI(pi, 0) between RZ(lambda) and RZ(phi + pi).
    expect_gates(translate_u3_to_rphi_rz(U3(3, pi, phi, lambda)),
                 {{T::RZ, {lambda}}, {T::RPHI, {pi, 0}}, {T::RZ, {phi + pi}}});
    // A source of another kind yields an empty list rather than an exception.
    EXPECT_TRUE(translate_u3_to_x1_rz(RX(3, 1.0)).empty());
    EXPECT_TRUE(translate_u3_to_rz_x1_strict(RX(3, 1.0)).empty());
}

TEST(OneQubitRules, RotationCasesTakeTheirRows) {
    // Whole turns of either sign yield an empty list for both rotations.
    for (const double vanishing : {0.0, 2 * pi, -2 * pi}) {
        EXPECT_TRUE(translate_rx_to_rz_x1(RX(3, vanishing)).empty()) << vanishing;
        EXPECT_TRUE(translate_ry_to_rz_x1(RY(3, vanishing)).empty()) << vanishing;
    }
    // RX(-pi/2) takes a three-gate row with a single X1 between two RZ(-pi).
    expect_gates(translate_rx_to_rz_x1(RX(3, -pi / 2)), {{T::RZ, {-pi}}, {T::X1, {}}, {T::RZ, {-pi}}});
    expect_gates(translate_ry_to_rz_x1(RY(3, pi)), {{T::RZ, {-pi}}, {T::X1, {}}, {T::X1, {}}});
    // The general row is five gates, with the angle plus pi in the middle RZ: 1.0 + pi here.
    expect_gates(translate_rx_to_rz_x1(RX(3, 1.0)),
                 {{T::RZ, {pi / 2}}, {T::X1, {}}, {T::RZ, {1.0 + pi}}, {T::X1, {}}, {T::RZ, {5 * pi / 2}}});
}

// The U3 angles are read from the RPHI matrix. Theta 0 gives all zeros whatever phi is, and theta
// 4.0 comes back as 2pi - 4.0.
TEST(OneQubitRules, RphiAnglesComeFromTheMatrix) {
    expect_gates(translate_rphi_to_u3(RPHI(3, pi / 2, 0)), {{T::U3, {pi / 2, -pi / 2, pi / 2}}});
    expect_gates(translate_rphi_to_u3(RPHI(3, 0, 1.3)), {{T::U3, {0, 0, 0}}});
    const std::vector<QGate> wide = translate_rphi_to_u3(RPHI(3, 4.0, 0.3));
    ASSERT_EQ(wide.size(), 1U);
    EXPECT_NEAR(wide[0].parameters()[0], 2 * pi - 4.0, 1e-12);
}

// The rule emits the plain form for S dagger as well. Reversing and toggling for a daggered source
// is done by the caller, as rule_realises does with inverted.
TEST(OneQubitRules, RulesIgnoreTheDaggerMark) {
    QGate daggered = S(3);
    daggered.dagger_in_place();
    expect_gates(translate_s_to_RZ(daggered), {{T::RZ, {pi / 2}}});
}

// With control 0 added, the pieces still target only qubit 3 and never take the control as a
// target.
TEST(OneQubitRules, FirstTargetReadersIgnoreControls) {
    QGate controlled = U3(3, 1.0, 0.2, 0.3);
    controlled.control_in_place({0});
    for (const QGate& gate : translate_u3_to_x1_rz(controlled)) {
        EXPECT_EQ(gate.target_qubits(), std::vector<size_t>{3});
    }
    QGate pulse = X1(3);
    pulse.control_in_place({0});
    EXPECT_EQ(translate_x1_to_rphi(pulse).at(0).target_qubits(), std::vector<size_t>{3});
}

}  // namespace
