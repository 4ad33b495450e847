/*
 * Checks the three multi-controlled syntheses, x_syn, u1_p_syn and single_unitary_syn, which take
 * a one-qubit gate, a control list and a target and return gates no wider than two qubits. Each
 * result is compared with the dense controlled operator, global phase included, for up to six
 * controls and both dagger marks. A daggered input must give exactly the plain list reversed with
 * every gate daggered. Further cases pin the fixed lists for small control counts, the halving of
 * the phase angle along the controls, the angle threshold of single_unitary_syn, and the errors
 * raised for a bad control list or a wide matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"
#include "Transpiler/Unrolling/UnrollingOracle.h"

using namespace unrolling_test;
using test_support::error_text;
using transpiler_test::full_text;
using Vantor3::single_unitary_syn;
using Vantor3::u1_p_syn;
using Vantor3::x_syn;

namespace {

constexpr double pi = std::numbers::pi;

// Controls 0 .. n, skipping the target, which sits among them.
std::vector<size_t> controls_around(size_t target, size_t n) {
    std::vector<size_t> controls;
    // The loop runs until n qubits are collected, stepping over the target; for target 2 and n = 3
    // it yields 0, 1, 3, and n = 0 yields an empty list.
    for (size_t q = 0; controls.size() < n; ++q) {
        if (q != target) controls.push_back(q);
    }
    return controls;
}

// The list arrives by value, so the caller's gates are untouched.
std::vector<QGate> inverse_of(std::vector<QGate> gates) {
    for (QGate& gate : gates) gate.dagger_in_place();
    // The inverse of a product is the product of the inverses in reverse order, so each gate is
    // daggered and then the order is flipped.
    return {gates.rbegin(), gates.rend()};
}

// Each synthesis of a gate on target 2 under 0 to 6 controls, daggered and not, against the gate itself.
TEST(MultiControlledSyntheses, EqualTheControlledGateUpToSixControls) {
    // A fixed seed makes the Haar-random oracle the same on every run.
    std::mt19937_64 engine(35);
    const QGate random_u4 = Vantor3::U4(2, 0.7, 1.9, 2.3, -0.4);
    const QGate random_oracle = Vantor3::QOracle({2}, decomposition_oracle::haar_unitary(2, engine));
    struct Case {
        const char* name;
        QGate gate;
        // All three syntheses share this shape: the gate, its controls, then the target qubit.
        std::vector<QGate> (*synthesis)(const QGate&, const std::vector<size_t>&, size_t);
    };
    const std::vector<Case> cases{
        {"x_syn", Vantor3::X(2), x_syn},
        {"u1_p_syn", Vantor3::P(2, 1.234), u1_p_syn},
        {"u1_p_syn pi", Vantor3::P(2, pi), u1_p_syn},
        {"single_unitary_syn U4", random_u4, single_unitary_syn},
        {"single_unitary_syn oracle", random_oracle, single_unitary_syn},
        {"single_unitary_syn H", Vantor3::H(2), single_unitary_syn},
        {"single_unitary_syn Y", Vantor3::Y(2), single_unitary_syn},
        {"single_unitary_syn T", Vantor3::T(2), single_unitary_syn},
        {"single_unitary_syn X", Vantor3::X(2), single_unitary_syn},
        {"single_unitary_syn RY", Vantor3::RY(2, 2.2), single_unitary_syn},
    };
    for (const Case& c : cases) {
        for (size_t n = 0; n <= 6; ++n) {
            for (const bool dagger : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << n << " controls, dagger " << dagger);
                const std::vector<size_t> controls = controls_around(2, n);
                // The loop's flag decides the dagger mark of the source, so each synthesis sees
                // both orientations of every gate.
                const QGate source = c.gate.dagger().set_dagger(dagger);
                const std::vector<QGate> gates = c.synthesis(source, controls, 2);
                // No emitted gate may span more than two qubits, whatever the control count.
                EXPECT_LE(widest(gates), 2u);
                // The reference is the whole controlled gate, so a wrong relative phase between
                // the controlled and uncontrolled blocks fails here.
                EXPECT_LT(exact_error(gates, source.control(controls)), 1e-10);
            }
        }
    }
}

// Text equality demands the very same gate sequence, not merely an equal unitary.
TEST(MultiControlledSyntheses, DaggeredInputGivesTheInvertedList) {
    const std::vector<size_t> controls{0, 1, 3, 4};
    const QGate u = Vantor3::U4(2, 0.3, 0.5, 0.7, 0.9);
    EXPECT_EQ(full_text(x_syn(Vantor3::X(2).dagger(), controls, 2)),
              full_text(inverse_of(x_syn(Vantor3::X(2), controls, 2))));
    EXPECT_EQ(full_text(u1_p_syn(Vantor3::P(2, 0.6).dagger(), controls, 2)),
              full_text(inverse_of(u1_p_syn(Vantor3::P(2, 0.6), controls, 2))));
    EXPECT_EQ(full_text(single_unitary_syn(u.dagger(), controls, 2)),
              full_text(inverse_of(single_unitary_syn(u, controls, 2))));
}

// X is H Z H with Z = P(pi); the first four control counts have their own lists, and four or more
// controls reuse the phase chain between two H gates.
TEST(XSyn, SmallControlCountsGiveTheirFixedLists) {
    EXPECT_EQ(full_text(x_syn(Vantor3::X(3), {}, 3)),
              full_text(std::vector<QGate>{Vantor3::H(3), Vantor3::P(3, pi), Vantor3::H(3)}));
    EXPECT_EQ(full_text(x_syn(Vantor3::X(3), {1}, 3)),
              full_text(std::vector<QGate>{Vantor3::H(3), Vantor3::RZ(3, pi).control(1), Vantor3::P(1, pi / 2), Vantor3::H(3)}));
    EXPECT_EQ(full_text(x_syn(Vantor3::X(3), {1, 0}, 3)), full_text(Vantor3::toffoli_network(1, 0, 3)));
    // synth_c3x takes the controls followed by the target in one list.
    EXPECT_EQ(full_text(x_syn(Vantor3::X(3), {1, 0, 4}, 3)),
              full_text(Vantor3::synth_c3x({1, 0, 4, 3}).gate_operations(false)));
    std::vector<QGate> four{Vantor3::H(3)};
    for (const QGate& g : u1_p_syn(Vantor3::P(3, pi), {0, 1, 2, 4}, 3)) four.push_back(g);
    four.push_back(Vantor3::H(3));
    EXPECT_EQ(full_text(x_syn(Vantor3::X(3), {0, 1, 2, 4}, 3)), full_text(four));
}

// The plain network has 15 gates; gate j of the daggered list has the type of gate 14 - j of the
// plain one and the opposite mark.
TEST(XSyn, DaggeredTwoControlsReverseTheNetworkWithEveryMarkToggled) {
    const std::vector<QGate> plain = x_syn(Vantor3::X(2), {0, 1}, 2);
    const std::vector<QGate> daggered = x_syn(Vantor3::X(2).dagger(), {0, 1}, 2);
    ASSERT_EQ(daggered.size(), 15u);
    for (size_t j = 0; j < 15; ++j) {
        EXPECT_EQ(daggered[j].gate_type(), plain[14 - j].gate_type());
        EXPECT_NE(daggered[j].is_dagger(), plain[14 - j].is_dagger());
    }
    EXPECT_TRUE(daggered.front().is_dagger());  // a CNOT that carries a set mark
}

// The angle halves at each control: with two controls the chain is 0.8 on the target, 0.4 on
// control 3 under control 2, then 0.2 as P on control 2.
TEST(U1PSyn, HalvesTheAngleDownTheControls) {
    EXPECT_EQ(full_text(u1_p_syn(Vantor3::P(5, 0.8), {}, 5)), full_text(std::vector<QGate>{Vantor3::P(5, 0.8)}));
    EXPECT_EQ(full_text(u1_p_syn(Vantor3::P(5, 0.8), {2}, 5)),
              full_text(std::vector<QGate>{Vantor3::RZ(5, 0.8).control(2), Vantor3::P(2, 0.4)}));
    std::vector<QGate> two = Vantor3::mcsu2_real_diagonal(Vantor3::RZ(5, 0.8).control({2, 3}), 2, {2, 3}, 5);
    two.push_back(Vantor3::RZ(3, 0.4).control(2));
    two.push_back(Vantor3::P(2, 0.2));
    EXPECT_EQ(full_text(u1_p_syn(Vantor3::P(5, 0.8), {2, 3}, 5)), full_text(two));
}

TEST(SingleUnitarySyn, EmitsOnlyTheAnglesAboveTheThreshold) {
    // The identity has no angles, so nothing is emitted even under three controls.
    EXPECT_TRUE(single_unitary_syn(Vantor3::I(3), {0, 1, 2}, 3).empty());
    // RZ(theta) reads as the Euler angles theta/2 and theta/2.
    EXPECT_TRUE(single_unitary_syn(Vantor3::RZ(3, 2e-8), {0, 1}, 3).empty());
    // At 2e-8 both Euler angles are 1e-8 and are dropped, while at 2.2e-8 they are 1.1e-8 and
    // kept, so the cut lies between these two values.
    EXPECT_EQ(single_unitary_syn(Vantor3::RZ(3, 2.2e-8), {0, 1}, 3).size(), 16u);
    // RY(theta), 0 < theta < pi: only the controlled RY.
    EXPECT_EQ(full_text(single_unitary_syn(Vantor3::RY(3, 1.1), {0, 1}, 3)),
              full_text(Vantor3::mcsu2_real_diagonal(Vantor3::RY(3, 1.1).control({0, 1}), 2, {0, 1}, 3)));
    // A diagonal matrix needs no RY.
    for (const QGate& g : single_unitary_syn(Vantor3::U1(3, 0.7), {0, 1}, 3)) {
        // A diagonal matrix has no rotation part, so every gate for U1 is some other kind.
        EXPECT_NE(g.gate_type(), GateType::RY);
    }
    // Without controls the global phase is still two gates, P(2a) then RZ(-2a), in front.
    const std::vector<QGate> lone = single_unitary_syn(Vantor3::U4(0, 0.25, 0, 0, 0), {}, 0);
    ASSERT_GE(lone.size(), 2u);
    EXPECT_EQ(full_text(std::vector<QGate>(lone.begin(), lone.begin() + 2)),
              full_text(std::vector<QGate>{Vantor3::P(0, 0.5), Vantor3::RZ(0, -0.5)}));
}

// A control equal to the target or listed twice raises the same message in all three syntheses,
// and a matrix other than 2x2 is refused with its size.
TEST(MultiControlledSyntheses, RefuseAControlOnTheTargetOrTwice) {
    EXPECT_EQ(error_text([] { u1_p_syn(Vantor3::P(2, 0.1), {2}, 2); }), "Control error!!!!");
    EXPECT_EQ(error_text([] { x_syn(Vantor3::X(2), {0, 2, 1}, 2); }), "Control error!!!!");
    EXPECT_EQ(error_text([] { single_unitary_syn(Vantor3::H(2), {0, 1, 0}, 2); }), "Control error!!!!");
    EXPECT_EQ(error_text([] { single_unitary_syn(Vantor3::SWAP(2, 3), {0}, 2); }),
              "single_unitary_syn: the gate's matrix must be 2x2, got 4x4.");
}

}  // namespace
