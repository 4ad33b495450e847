/*
 * Tests gate fusion on programs and circuits, which replaces runs of gates with fewer gates: a U4
 * on one qubit or an ORACLE on several. expect_faithful_fusion checks each result against dense
 * reference unitaries, global phase included. It also checks that no fused gate spans more than
 * five qubits and that every barrier and projector survives in order. Random gate lists come from
 * test_support with a fixed seed. Other tests pin the matrix order of fused gates, the cost model
 * of OCircuitFusion and the rollback of a fusion that fails.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QCircuitFusion.h"
#include "Core/QuantumCircuit/QProg.h"

namespace {

using namespace Vantor3;
using test_support::program_of;
using test_support::Qubits;
using test_support::Mat;
using test_support::matrices_near;

std::vector<GateType> types_of(const std::vector<QGate>& gates) {
    std::vector<GateType> types;
    for (const QGate& gate : gates) {
        types.push_back(gate.gate_type());
    }
    return types;
}

// Fusion must keep the unitary, phase included, leave at most 5 qubits per gate and keep every barrier
// and projector, in order.
void expect_faithful_fusion(const std::vector<QGate>& original, const std::vector<QGate>& fused) {
    // Both unitaries are built over the qubits the original uses, so they have the same size even
    // if fusion drops a qubit's gates.
    const Qubits in_use = test_support::qubits_in_use(original);
    EXPECT_TRUE(matrices_near(test_support::unitary(fused, in_use),
                              test_support::unitary(original, in_use), 1e-10));
    std::vector<Qubits> kept_before;
    std::vector<Qubits> kept_after;
    // Barriers and projectors (P0, P1) are never fused. Their qubit lists must come out in the
    // same order as they went in.
    const auto is_kept = [](const QGate& gate) {
        return gate.gate_type() == GateType::BARRIER || gate.gate_type() == GateType::P0 ||
               gate.gate_type() == GateType::P1;
    };
    for (const QGate& gate : original) {
        if (is_kept(gate)) {
            kept_before.push_back(gate.qubits());
        }
    }
    for (const QGate& gate : fused) {
        if (is_kept(gate)) {
            kept_after.push_back(gate.qubits());
        } else {
            // The five-qubit bound applies only to gates fusion may have built.
            EXPECT_LE(gate.qubits_num(), 5U);
        }
    }
    EXPECT_EQ(kept_after, kept_before);
}

TEST(GateFusion, RandomProgramsKeepTheirUnitary) {
    std::mt19937_64 rng(2024);
    const test_support::GateMix mix{.wide = true, .barriers = true, .projectors = true};
    // For each of 3 to 6 qubits, six lists of 30 gates are tried.
    for (const size_t n : {3, 4, 5, 6}) {
        for (int trial = 0; trial < 6; ++trial) {
            const std::vector<QGate> original = test_support::random_gates(rng, n, 30, mix);
            QProg prog = program_of(original);
            prog.fusion();
            const std::vector<QGate> fused = prog.gate_operations(false);
            // Equal sizes mean that after fusion every operation in the list is a gate.
            EXPECT_EQ(prog.operation_list().size(), fused.size());
            EXPECT_LT(fused.size(), original.size());
            expect_faithful_fusion(original, fused);
        }
    }
}

TEST(GateFusion, TwoQubitProgramsOfOneAndTwoQubitGates) {
    std::mt19937_64 rng(17);
    for (int trial = 0; trial < 20; ++trial) {
        // The default GateMix has no barriers, projectors or wide gates, so on two qubits
        // everything fits in one ORACLE.
        const std::vector<QGate> original = test_support::random_gates(rng, 2, 12, {});
        QProg prog = program_of(original);
        prog.fusion();
        const std::vector<QGate> fused = prog.gate_operations(false);
        ASSERT_EQ(fused.size(), 1U);
        EXPECT_EQ(fused[0].gate_type(), GateType::ORACLE);
        expect_faithful_fusion(original, fused);
    }
}

TEST(GateFusion, ProgramsOfEighteenQubitsGetTheWindowPassAlone) {
    std::mt19937_64 rng(5);
    for (int trial = 0; trial < 6; ++trial) {
        QCircuit circuit;
        for (const QGate& gate :
             test_support::random_gates(rng, 4, 20, {.wide = true, .barriers = true})) {
            circuit << gate;
        }
        // Moving qubit 3 to 17 spreads the circuit over indices up to 17 while it still uses only
        // four qubits.
        circuit.remap(std::map<size_t, size_t>{{3, 17}});
        const std::vector<QGate> original = circuit.gate_operations(false);
        QProg prog(circuit);
        prog.fusion();
        expect_faithful_fusion(original, prog.gate_operations(false));
    }
}

TEST(GateFusion, CircuitsWithNestedDaggerAndControlMarks) {
    std::mt19937_64 rng(99);
    for (int trial = 0; trial < 6; ++trial) {
        QCircuit inner;
        for (const QGate& gate : test_support::random_gates(rng, 3, 8, {})) {
            inner << gate;
        }
        QCircuit outer;
        for (const QGate& gate : test_support::random_gates(rng, 3, 6, {})) {
            outer << gate;
        }
        // The daggered copy and the copy controlled on qubit 3 bring nested marks. gate_operations
        // applies them, so `original` is the flat gate list they stand for.
        outer << inner.dagger() << inner.control(3);
        const std::vector<QGate> original = outer.gate_operations(false);
        outer.fusion();
        expect_faithful_fusion(original, outer.gate_operations(false));
    }
}

TEST(GateFusion, EmptyProgramIsUnchangedAndMeasurementsAreDropped) {
    QProg empty;
    const std::string name = empty.name();
    empty.fusion();
    EXPECT_TRUE(empty.operation_list().empty());
    // Fusing an empty program keeps its name.
    EXPECT_EQ(empty.name(), name);

    QProg measured;
    measured << QMeasure(0, 0) << QMeasure(1, 1);
    measured.fusion();
    EXPECT_TRUE(measured.operation_list().empty());
    // Measurements are dropped, and with them the classical bits, so the count falls to 0.
    EXPECT_EQ(measured.cbits_num(), 0U);

    QProg mixed;
    mixed << H(0) << QMeasure(0, 0) << H(0);
    mixed.fusion();
    ASSERT_EQ(mixed.operation_list().size(), 1U);
    // With the measurement gone, the two H gates meet and fuse into one gate.
    EXPECT_TRUE(std::holds_alternative<QGate>(mixed.operation_list()[0]));
}

TEST(GateFusion, BranchAndLoopProgramsBecomePlainPrograms) {
    QProg body;
    body << H(0) << H(0);
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({0}), body);
    QProg loop;
    loop.set_prog_type(QProgType::QWHILE);
    loop.set_while_condition(CBitConditionExpression({1}));
    loop << body;
    // Each copy is fused on its own. Afterwards it is a plain program with no loop condition,
    // branch_exps throws and only gates remain.
    for (QProg prog : {branch, loop}) {
        prog.fusion();
        EXPECT_EQ(prog.prog_type(), QProgType::QPROG);
        EXPECT_FALSE(prog.while_condition().has_value());
        EXPECT_THROW(prog.branch_exps(), std::runtime_error);
        for (const auto& operation : prog.operation_list()) {
            EXPECT_TRUE(std::holds_alternative<QGate>(operation));
        }
    }
}

TEST(GateFusion, TwoHadamardsBecomeAnIdentityU4) {
    QProg prog;
    prog << H(0) << H(0);
    prog.fusion();
    const std::vector<QGate> fused = prog.gate_operations(false);
    ASSERT_EQ(fused.size(), 1U);
    EXPECT_EQ(fused[0].gate_type(), GateType::U4);
    EXPECT_EQ(fused[0].target_qubits(), Qubits{0});
    // H·H is the identity, so the single U4's parameters must rebuild the 2×2 identity.
    EXPECT_TRUE(matrices_near(test_support::u4(fused[0].parameters()), Mat::Identity(2, 2), 1e-12));
}

TEST(GateFusion, ExampleGroupsBecomeOneOracle) {
    using test_support::on;
    const Mat h = test_support::single_qubit(GateType::H, {});
    const Mat x = test_support::pauli_x();
    const Mat cx = test_support::controlled(on(2, {{1, x}}), {0}, 2);
    struct Case {
        std::vector<QGate> gates;
        Mat expected;
    };
    // The expected matrices put the later gate on the left, e.g. H, CNOT, H gives H·CX·H.
    const std::vector<Case> cases = {
        {{X(0), X(1)}, on(2, {{0, x}, {1, x}})},
        {{H(0), CNOT(0, 1), H(0)}, on(2, {{0, h}}) * cx * on(2, {{0, h}})},
        {{CNOT(1, 0), H(1)}, on(2, {{1, h}}) * test_support::controlled(on(2, {{0, x}}), {1}, 2)},
    };
    for (const Case& c : cases) {
        QProg prog = program_of(c.gates);
        prog.fusion();
        const std::vector<QGate> fused = prog.gate_operations(false);
        ASSERT_EQ(fused.size(), 1U);
        EXPECT_EQ(fused[0].gate_type(), GateType::ORACLE);
        // The oracle's targets come out as {0, 1} even when the first gate is CNOT(1, 0).
        EXPECT_EQ(fused[0].target_qubits(), (Qubits{0, 1}));
        EXPECT_TRUE(matrices_near(fused[0].oracle_matrix(), c.expected, 1e-12));
    }
}

TEST(GateFusion, LaterGateMultipliesFromTheLeft) {
    const double theta = 0.7;
    const Mat expected = test_support::single_qubit(GateType::H, {}) * test_support::ry(theta);
    QProg small;
    small << RY(0, theta) << H(0);
    small.fusion();
    const std::vector<QGate> fused = small.gate_operations(false);
    ASSERT_EQ(fused.size(), 1U);
    // RY then H fuses to H·RY, the later gate on the left.
    EXPECT_TRUE(matrices_near(test_support::u4(fused[0].parameters()), expected, 1e-12));

    QProg wide;
    wide << RY(0, theta) << H(0) << X(17);
    wide.fusion();
    // X(17) shares no qubit with the others. Over qubits {0, 17}, the result is X on 17 as the
    // left Kronecker factor and H·RY on 0.
    EXPECT_TRUE(matrices_near(test_support::unitary(wide.gate_operations(false), {0, 17}),
                              test_support::kron(test_support::pauli_x(), expected), 1e-12));
}

TEST(GateFusion, BarriersAndProjectorsStayWhereTheyAre) {
    struct Case {
        std::vector<QGate> gates;
        std::vector<GateType> expected;
    };
    const QGate p0 = QGateImplementation::getInstance().implement(GateType::P0, {0}, {}, {});
    Mat damping(2, 2);
    damping << 1, 0, 0, 0.5;
    const QGate non_unitary = QOracle({0}, damping);
    // A barrier or P0 on qubit 0 keeps the H gates on either side apart. So does the non-unitary
    // oracle diag(1, 0.5), which is left as an ORACLE. In the last case, each side of the barrier
    // on {0, 1} still fuses into its own U4.
    const std::vector<Case> cases = {
        {{H(0), BARRIER({0, 1}), H(0)}, {GateType::H, GateType::BARRIER, GateType::H}},
        {{H(0), BARRIER({0}), H(0)}, {GateType::H, GateType::BARRIER, GateType::H}},
        {{H(0), p0, H(0)}, {GateType::H, GateType::P0, GateType::H}},
        {{H(0), non_unitary, H(0)}, {GateType::H, GateType::ORACLE, GateType::H}},
        {{H(0), H(0), BARRIER({0, 1}), X(1), X(1)}, {GateType::U4, GateType::BARRIER, GateType::U4}},
    };
    for (const Case& c : cases) {
        QProg prog = program_of(c.gates);
        prog.fusion();
        EXPECT_EQ(types_of(prog.gate_operations(false)), c.expected);
    }
}

TEST(GateFusion, DistanceCostByQubitCount) {
    // -1 in every slot; the test below shows such a slot leaves a built-in cost.
    const std::array<double, OCircuitFusion::size_cost_count> unset = [] {
        std::array<double, OCircuitFusion::size_cost_count> costs;
        costs.fill(-1.0);
        return costs;
    }();
    const OCircuitFusion fusion(1.8, unset);
    const std::vector<QGate> gates = {X(0), CNOT(1, 2), X(3), CNOT(3, 4), H(0)};
    // Windows 0..0 and 1..1 cost 1.0, with one and two qubits. Window 0..1 spans three qubits and
    // costs 1.1, 0..2 spans four and costs 3.0, and 0..4 spans five and costs 1.8³ = 5.832. The
    // arguments (3, 2) give 1.8, the factor passed to the constructor.
    EXPECT_DOUBLE_EQ(fusion.distance_cost(gates, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(fusion.distance_cost(gates, 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(fusion.distance_cost(gates, 0, 1), 1.1);
    EXPECT_DOUBLE_EQ(fusion.distance_cost(gates, 0, 2), 3.0);
    EXPECT_DOUBLE_EQ(fusion.distance_cost(gates, 0, 4), 1.8 * 1.8 * 1.8);
    EXPECT_DOUBLE_EQ(fusion.distance_cost(gates, 3, 2), 1.8);

    std::array<double, OCircuitFusion::size_cost_count> custom = unset;
    custom[2] = 0.5;
    // Setting slot 2 to 0.5 changes only the cost of window 0..1, the three-qubit window. The
    // four-qubit window 0..2 keeps 3.0.
    EXPECT_DOUBLE_EQ(OCircuitFusion(1.8, custom).distance_cost(gates, 0, 1), 0.5);
    EXPECT_DOUBLE_EQ(OCircuitFusion(1.8, custom).distance_cost(gates, 0, 2), 3.0);
}

TEST(GateFusion, WindowPassFusesOnlyWhatPaysOff) {
    std::array<double, OCircuitFusion::size_cost_count> costs;
    costs.fill(-1.0);
    const OCircuitFusion fusion(1.8, costs);
    std::vector<QGate> single = {H(0)};
    // One gate has nothing to join, so aggreate reports false.
    EXPECT_FALSE(fusion.aggreate(single));
    // Five one-qubit gates on five qubits: alone 9.0, as one window 5.832; pairs and a triple cost less.
    std::vector<QGate> spread = {X(0), X(1), X(2), X(3), X(4)};
    const std::vector<QGate> original = spread;
    EXPECT_TRUE(fusion.aggreate(spread));
    // Fusion took place and left two gates, the cheaper split of the five the comment above
    // describes.
    EXPECT_EQ(spread.size(), 2U);
    expect_faithful_fusion(original, spread);
}

TEST(GateFusion, FailureLeavesTheProgramAsItWas) {
    QProg prog;
    // A rotation without its angle has no matrix; building its fused gate fails.
    prog << H(0) << QGate(GateType::RX, {0}, std::vector<double>{}) << QMeasure(0, 0);
    const std::string name = prog.name();
    // The failure writes to stderr; it is captured and discarded to keep test output quiet.
    testing::internal::CaptureStderr();
    EXPECT_THROW(prog.fusion(), std::runtime_error);
    testing::internal::GetCapturedStderr();
    // All three operations, the measurement included, are still there. The name is unchanged, and
    // the gates keep their order, so the failed fusion was undone in full.
    EXPECT_EQ(prog.operation_list().size(), 3U);
    EXPECT_EQ(prog.name(), name);
    EXPECT_EQ(types_of(prog.gate_operations(false)), (std::vector<GateType>{GateType::H, GateType::RX}));
}

}  // namespace
