/*
 * Tests CPUQVM's large-program path. LargeProgramPath::suits_run and suits_evolve decide which
 * programs and circuits go through blocks, and the tests pin those choices case by case. Runs
 * through blocks must match the gate-by-gate walk, selected with set_large_program_path(false), in
 * final state, counts and evolved amplitudes. Helpers build programs over n qubits and random
 * programs of mixed shapes, and compare amplitude vectors by their largest difference. A typed
 * suite repeats the comparison in double and float.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/CBitConditionExpression.h"
#include "Core/QuantumCircuit/Karus.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/CPUQVM/LargeProgramPath.h"

namespace {

using namespace Vantor3;
using Amplitudes = std::vector<std::complex<double>>;

QMeasure measure(size_t qubit, size_t cbit) { return QMeasure(Qubit(qubit), CBit(cbit)); }

// Builds a gate of the given type through the factory singleton with no parameters; used for the
// projectors and TOFFOLI.
QGate made(GateType type, const std::vector<size_t>& qubits) {
    return QGateImplementation::getInstance().implement(type, qubits, {}, {});
}

// H on every qubit below n, so that all of them are in use, then a CNOT ladder.
QProg spread_over(size_t n) {
    QProg prog;
    for (size_t q = 0; q < n; ++q) {
        prog << H(q);
    }
    for (size_t q = 0; q + 1 < n; ++q) {
        prog << CNOT(q, q + 1);
    }
    return prog;
}

// Takes the program by value, so for example with(eleven, ...) leaves eleven unchanged.
QProg with(QProg prog, const QGate& gate) { return prog << gate; }

// A random program over n qubits, all in use, in every shape the transpiler and the blocks must see
// through: loose gates (three-qubit gates among them, and a gate of five qubits), a daggered circuit, a
// circuit controlled by a qubit it does not use, a nested program with a measurement, and measurements
// at the end.
QProg random_program(std::mt19937_64& rng, size_t n, size_t gate_count) {
    QProg prog = spread_over(n);
    for (const QGate& gate : test_support::random_gates(rng, n, gate_count, {.wide = true})) {
        prog << gate;
    }
    // The controls 0, 4, 6 and 8 require n >= 9; the tests use 11 and 12.
    prog << test_support::random_one_qubit(rng, 2).control(std::vector<size_t>{0, 4, 6, 8});
    QCircuit daggered;
    for (const QGate& gate : test_support::random_gates(rng, n, gate_count / 4, {})) {
        daggered << gate;
    }
    QCircuit singles;
    for (size_t q = 0; q + 1 < n; q += 2) {
        singles << test_support::random_one_qubit(rng, q);
    }
    QProg nested;
    // The nested program touches only qubits below n-1 and then measures qubit n-1 into cbit 0.
    for (const QGate& gate : test_support::random_gates(rng, n - 1, gate_count / 4, {})) {
        nested << gate;
    }
    nested << measure(n - 1, 0);
    // Qubit n-1 can serve as the control for singles because the loop above bounds q to at most
    // n-2.
    prog << daggered.dagger() << singles.control(n - 1) << nested;
    for (const QGate& gate : test_support::random_gates(rng, n - 1, gate_count, {})) {
        prog << gate;
    }
    return prog << measure(0, 1) << measure(1, 2);
}

void expect_states_near(const Amplitudes& actual, const Amplitudes& expected, double tolerance) {
    // A size mismatch stops the comparison before indexing.
    ASSERT_EQ(actual.size(), expected.size());
    double worst = 0.0;
    for (size_t i = 0; i < actual.size(); ++i) {
        worst = std::max(worst, std::abs(actual[i] - expected[i]));
    }
    EXPECT_LE(worst, tolerance);
}

template <typename T>
Amplitudes run_state(const QProg& prog, bool large_program_path) {
    // Runs with a default NoiseModel and returns only the final state.
    CPUQVM<T> machine;
    machine.set_large_program_path(large_program_path);
    machine.run(prog, 10, NoiseModel());
    return machine.result().final_state;
}

TEST(CpuMachineLargeProgramPath, WhichProgramsRunAsBlocks) {
    const QProg eleven = spread_over(11);
    // Declares 11 qubits with no gates.
    const QProg empty_over_eleven(11);
    QProg nested_measure_then_gate = eleven;
    {
        QProg nested;
        nested << measure(3, 0);
        nested_measure_then_gate << nested << X(3);
    }
    QProg branch = eleven;
    {
        QProg body = spread_over(2);
        QProg qif;
        qif.set_prog_type(QProgType::QIF);
        qif.init_branch_data();
        qif.add_condition_branch(CBitConditionExpression({0}), body);
        branch << measure(0, 0) << qif;
    }
    QProg loop = eleven;
    {
        QProg qwhile;
        qwhile.set_prog_type(QProgType::QWHILE);
        qwhile.set_while_condition(CBitConditionExpression({0}));
        qwhile << spread_over(2);
        loop << qwhile;
    }
    QProg control_flow = eleven;
    control_flow.set_control_flow(true);
    QProg kraus = eleven;
    kraus << Karus({0}, {{1.0, 0.0, 0.0, 1.0}});
    QCircuit doubly_controlled;
    doubly_controlled << X(0);
    QCircuit singly_controlled;
    singly_controlled << X(0) << RY(1, 0.3);

    struct Case {
        std::string name;
        QProg prog;
        bool noisy;
        bool expected;
    };
    // Eleven qubits qualify and ten do not; projectors, noise, branches, loops, the control-flow
    // flag and Kraus operations rule a program out. Up to four controls and five-qubit barriers
    // pass, while five controls or six-qubit barriers fail. A gate or barrier on a measured qubit
    // fails, but a gate on another qubit passes.
    const std::vector<Case> cases = {
        {"one- and two-qubit gates on 11 qubits", eleven, false, true},
        {"10 qubits", spread_over(10), false, false},
        {"no gates, 11 qubits", empty_over_eleven, false, true},
        {"noise", eleven, true, false},
        {"P0", with(eleven, made(GateType::P0, {4})), false, false},
        {"P1", with(eleven, made(GateType::P1, {4})), false, false},
        {"P00", with(eleven, made(GateType::P00, {4, 5})), false, false},
        {"P11", with(eleven, made(GateType::P11, {4, 5})), false, false},
        {"TOFFOLI", with(eleven, made(GateType::TOFFOLI, {0, 1, 2})), false, true},
        {"X with two controls", with(eleven, X(0).control(std::vector<size_t>{1, 2})), false, true},
        {"X with four controls", with(eleven, X(0).control(std::vector<size_t>{1, 2, 3, 4})), false, true},
        {"X with five controls", with(eleven, X(0).control(std::vector<size_t>{1, 2, 3, 4, 5})), false, false},
        {"barrier over 5 qubits", with(eleven, BARRIER({0, 1, 2, 3, 4})), false, true},
        {"barrier over 6 qubits", with(eleven, BARRIER({0, 1, 2, 3, 4, 5})), false, false},
        {"gate on a measured qubit", with(QProg(eleven) << measure(3, 0), X(3)), false, false},
        {"barrier on a measured qubit", with(QProg(eleven) << measure(3, 0), BARRIER({3})), false, false},
        {"gate on another qubit after a measurement", with(QProg(eleven) << measure(3, 0), X(4)), false,
         true},
        {"nested measurement, then a gate on its qubit", nested_measure_then_gate, false, false},
        {"branch", branch, false, false},
        {"loop", loop, false, false},
        {"control-flow flag", control_flow, false, false},
        {"Kraus operation", kraus, false, false},
        {"circuit of one-qubit gates under one control", QProg(eleven) << singly_controlled.control(5), false,
         true},
        {"circuit of one-qubit gates under two controls",
         QProg(eleven) << doubly_controlled.control(std::vector<size_t>{5, 6}), false, true},
        {"circuit of one-qubit gates under five controls",
         QProg(eleven) << doubly_controlled.control(std::vector<size_t>{1, 2, 3, 5, 6}), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LargeProgramPath::suits_run(c.prog, c.prog.qubits_num(), c.noisy), c.expected) << c.name;
    }
}

TEST(CpuMachineLargeProgramPath, WhichCircuitsEvolveAsBlocks) {
    // 18 qubits in use, then CNOTs up to the gate count.
    const auto circuit = [](size_t qubits, size_t gates) {
        QCircuit c;
        for (size_t g = 0; g < gates; ++g) {
            c << (g < qubits ? H(g) : CNOT(g % qubits, (g + 1) % qubits));
        }
        return c;
    };
    // 18 qubits with 1001 gates qualify; 1000 gates or 17 qubits do not, and a P1 or a
    // five-control X rules the circuit out while a TOFFOLI does not.
    EXPECT_TRUE(LargeProgramPath::suits_evolve(circuit(18, 1001)));
    EXPECT_FALSE(LargeProgramPath::suits_evolve(circuit(18, 1000)));
    EXPECT_FALSE(LargeProgramPath::suits_evolve(circuit(17, 1001)));
    EXPECT_FALSE(LargeProgramPath::suits_evolve(circuit(18, 1001) << made(GateType::P1, {2})));
    EXPECT_TRUE(LargeProgramPath::suits_evolve(circuit(18, 1001) << made(GateType::TOFFOLI, {0, 1, 2})));
    EXPECT_FALSE(
        LargeProgramPath::suits_evolve(circuit(18, 1001) << X(0).control(std::vector<size_t>{1, 2, 3, 4, 5})));
}

template <typename T>
class CpuMachineLargeProgramRuns : public testing::Test {};
using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(CpuMachineLargeProgramRuns, Precisions);

TYPED_TEST(CpuMachineLargeProgramRuns, BlocksGiveTheStateOfTheGateByGateWalk) {
    // Float runs get a looser tolerance.
    const double tolerance = std::is_same_v<TypeParam, double> ? 1e-10 : 2e-5;
    std::mt19937_64 rng(1011);
    for (const size_t n : {11, 12}) {
        for (int trial = 0; trial < 3; ++trial) {
            const QProg prog = random_program(rng, n, 30);
            // Makes sure the random program really takes the block path, so the comparison tests
            // blocks and not two identical walks.
            ASSERT_TRUE(LargeProgramPath::suits_run(prog, n, false));
            expect_states_near(run_state<TypeParam>(prog, true), run_state<TypeParam>(prog, false),
                               tolerance);
        }
    }
}

TEST(CpuMachineLargeProgramPath, MeasurementsOfNestedProgramsAreKept) {
    // Every measured qubit reads 1; qubit 5 stays in superposition.
    QProg nested;
    nested << X(0) << measure(10, 0);
    QProg prog;
    prog << X(1) << CNOT(1, 10) << H(5) << nested << measure(0, 1) << X(2) << CNOT(2, 4) << measure(4, 3)
         << measure(1, 2);
    ASSERT_TRUE(LargeProgramPath::suits_run(prog, 11, false));
    CPUQVM<double> blocks;
    blocks.run(prog, 20, NoiseModel());
    CPUQVM<double> walk;
    walk.set_large_program_path(false);
    walk.run(prog, 20, NoiseModel());
    EXPECT_EQ(blocks.result().counts, walk.result().counts);
    EXPECT_EQ(blocks.result().counts.size(), 1U);
    expect_states_near(blocks.result().final_state, walk.result().final_state, 1e-12);
}

TEST(CpuMachineLargeProgramPath, WideGatesAreUnrolledBeforeTheBlocks) {
    // Blocks take gates of one and two qubits only, so these come through unrolled.
    QProg prog = spread_over(11);
    prog << made(GateType::TOFFOLI, {0, 5, 10}) << X(3).control(std::vector<size_t>{1, 2, 4, 9});
    ASSERT_TRUE(LargeProgramPath::suits_run(prog, 11, false));
    // Every gate of the block form must fit within block_qubits qubits, which shows that TOFFOLI
    // and the four-control X were unrolled.
    for (const QGate& gate : LargeProgramPath::as_blocks(prog).gate_operations(false)) {
        EXPECT_LE(gate.qubits_num(), static_cast<size_t>(LargeProgramPath::block_qubits));
    }
}

TEST(CpuMachineLargeProgramPath, WideAndProjectorGatesGiveTheirExactStates) {
    // Each leaves one amplitude at index `hit` with value `amplitude`, every other zero.
    struct Case {
        std::string name;
        QProg prog;
        size_t hit;
        double amplitude;
    };
    const std::vector<Case> cases = {
        {"P0 after H", QProg() << H(0) << made(GateType::P0, {0}) << I(10), 0, 1.0 / std::sqrt(2.0)},
        {"TOFFOLI", QProg() << X(0) << X(1) << made(GateType::TOFFOLI, {0, 1, 10}), 1 + 2 + 1024, 1.0},
        {"X with two controls", QProg() << X(3) << X(4) << X(10).control(std::vector<size_t>{3, 4}),
         8 + 16 + 1024, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Amplitudes expected(size_t{1} << 11);
        expected[c.hit] = c.amplitude;
        expect_states_near(run_state<double>(c.prog, true), expected, 1e-12);
    }
}

TEST(CpuMachineLargeProgramPath, EvolvedBlocksGiveTheStateOfTheGateByGateWalk) {
    const size_t n = 18;
    std::mt19937_64 rng(1812);
    QCircuit circuit;
    for (size_t q = 0; q < n; ++q) {
        circuit << H(q);
    }
    QCircuit inner;
    // Together with the 18 H gates and the controlled gate, this gives 1013 gates, over the 1000
    // that suits_evolve needs.
    for (const QGate& gate : test_support::random_gates(rng, n, 994, {.wide = true})) {
        inner << gate;
    }
    inner << test_support::random_one_qubit(rng, 7).control(std::vector<size_t>{0, 11, 16, 3});
    circuit << inner.dagger();
    ASSERT_TRUE(LargeProgramPath::suits_evolve(circuit));

    const Eigen::VectorXcd init = test_support::random_state(n, rng);
    const Amplitudes start(init.data(), init.data() + init.size());
    const auto evolved = [&](bool large_program_path) {
        CPUQVM<double> machine;
        machine.set_large_program_path(large_program_path);
        // The state is initialised to n qubits before evolve is called from the random start
        // vector.
        machine.state().init_state(n, {});
        return machine.evolve(circuit, start);
    };
    expect_states_near(evolved(true), evolved(false), 1e-10);
}

}  // namespace
