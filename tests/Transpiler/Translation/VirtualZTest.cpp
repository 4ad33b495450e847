/*
 * Checks the rewrite that turns a chip-native program of X1, RZ, CZ, BARRIER, ECHO, IDLE and
 * measurements into RPHI pulses. Each RZ is dropped and its angle is carried forward as a
 * per-qubit phase. Each later X1 on that qubit becomes an RPHI whose second angle is minus the
 * running sum, and other operations keep their places. The tests compare the output's shape
 * against hand-written expectations through shape_of and expect_shape. One randomized test checks
 * the whole unitary against the input once the remaining frames are put back. Another checks the
 * errors raised on unsupported input.
 */
#include "Transpiler/VirtualZ.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <variant>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace Vantor3;
using test_support::pi;

// A flattened view of one output operation. A measurement stores its classical bit index as its
// only parameter, so gates and measurements can be compared the same way.
struct Op {
    GateType type;
    std::vector<size_t> qubits;
    std::vector<double> parameters;
    bool measurement = false;
};

// Walks the top-level operation list only. Anything that is not a QGate is read as a QMeasure, and
// std::get throws bad_variant_access for any other kind.
std::vector<Op> shape_of(const QProg& prog) {
    std::vector<Op> shape;
    for (const QProgOperation& operation : prog.operation_list()) {
        if (const auto* gate = std::get_if<QGate>(&operation)) {
            shape.push_back({gate->gate_type(), gate->qubits(), gate->parameters()});
        } else {
            const auto& measure = std::get<QMeasure>(operation);
            shape.push_back({GateType::Measure, {measure.get_qubit()}, {double(measure.get_cbit().index)}, true});
        }
    }
    return shape;
}

// The size is asserted first so that the index loop never reads past either vector. The
// measurement flag is not compared, only type, qubits and parameters.
void expect_shape(const QProg& actual, const std::vector<Op>& expected) {
    const std::vector<Op> shape = shape_of(actual);
    ASSERT_EQ(shape.size(), expected.size());
    for (size_t k = 0; k < shape.size(); ++k) {
        EXPECT_EQ(shape[k].type, expected[k].type) << "operation " << k;
        EXPECT_EQ(shape[k].qubits, expected[k].qubits) << "operation " << k;
        ASSERT_EQ(shape[k].parameters.size(), expected[k].parameters.size()) << "operation " << k;
        for (size_t p = 0; p < shape[k].parameters.size(); ++p) {
            EXPECT_DOUBLE_EQ(shape[k].parameters[p], expected[k].parameters[p]) << "operation " << k;
        }
    }
}

Op rphi(size_t q, double theta, double phi) { return {GateType::RPHI, {q}, {theta, phi}}; }

// Tracing the phase on qubit 0: after RZ(a) it is -a, so the first X1 becomes RPHI(pi/2, -a).
// RZ(b) then makes it -a-b for the second X1. CZ and the measurement pass through unchanged.
TEST(VirtualZTest, WorkedExampleFoldsEveryRzIntoTheLaterPulses) {
    const double a = 0.37;
    const double b = -1.21;
    QProg prog;
    prog << RZ(0, a) << X1(0) << RZ(0, b) << X1(0) << CZ(0, 1) << QMeasure(0, 0);
    const QProg out = virtual_z(prog);
    expect_shape(out, {rphi(0, pi / 2, -a), rphi(0, pi / 2, -a - b), {GateType::CZ, {0, 1}, {}},
                       {GateType::Measure, {0}, {0}, true}});
    // The result is a new program with its own name, and the input keeps all six of its
    // operations.
    EXPECT_NE(out.name(), prog.name());
    EXPECT_EQ(prog.operation_list().size(), 6u);
}

TEST(VirtualZTest, EdgeCases) {
    struct Case {
        const char* what;
        std::vector<QGate> gates;
        std::vector<Op> expected;
    };
    // Each case lists the input gates and the full expected output. An RZ that no later X1 reads
    // vanishes. A daggered X1 gives theta -pi/2. Accumulated angles such as 6 pi are not reduced
    // modulo 2 pi.
    const std::vector<Case> cases = {
        {"an RZ with no later pulse leaves no trace", {RZ(2, 0.5), RZ(1, 0.25)}, {}},
        {"RZ then X1", {RZ(1, 0.4), X1(1)}, {rphi(1, pi / 2, -0.4)}},
        {"a daggered RZ turns the other way", {RZ(1, 0.4).dagger(), X1(1)}, {rphi(1, pi / 2, 0.4)}},
        {"a daggered X1 turns back", {X1(1).dagger()}, {rphi(1, -pi / 2, 0.0)}},
        {"X1 RZ X1", {X1(0), RZ(0, 0.7), X1(0)}, {rphi(0, pi / 2, 0.0), rphi(0, pi / 2, -0.7)}},
        {"phases are never reduced", {RZ(0, 3 * pi), RZ(0, 3 * pi), X1(0)}, {rphi(0, pi / 2, -6 * pi)}},
        {"other kinds keep their places",
         {X1(0), CZ(0, 1), X1(1), BARRIER({0, 1}), ECHO(1, 0.5), IDLE(0, 30)},
         {rphi(0, pi / 2, 0), {GateType::CZ, {0, 1}, {}}, rphi(1, pi / 2, 0), {GateType::BARRIER, {0, 1}, {}},
          {GateType::ECHO, {1}, {0.5}}, {GateType::IDLE, {0}, {30}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProg prog;
        for (const QGate& gate : c.gates) {
            prog << gate;
        }
        expect_shape(virtual_z(prog), c.expected);
    }
}

// The phase 0.3 survives the measurement, so the second X1 sees -(0.3+0.2) = -0.5.
TEST(VirtualZTest, MeasurementDoesNotResetThePhase) {
    QProg prog;
    prog << RZ(0, 0.3) << X1(0) << QMeasure(0, 1) << RZ(0, 0.2) << X1(0);
    expect_shape(virtual_z(prog), {rphi(0, pi / 2, -0.3), {GateType::Measure, {0}, {1}, true},
                                   rphi(0, pi / 2, -0.5)});
}

// Operations inside a nested circuit and a nested program are emitted inline in order. The phase
// set inside the circuit still applies to the outer X1 on qubit 0.
TEST(VirtualZTest, NestedCircuitsAndPlainProgramsAreRewrittenInPlace) {
    QCircuit circuit;
    circuit << RZ(0, 0.5) << X1(0);
    QProg inner;
    inner << X1(1);
    QProg prog;
    prog << circuit << inner << X1(0);
    expect_shape(virtual_z(prog), {rphi(0, pi / 2, -0.5), rphi(1, pi / 2, 0), rphi(0, pi / 2, -0.5)});
}

TEST(VirtualZTest, EmptyProgramGivesAFreshEmptyProgram) {
    const QProg prog;
    const QProg out = virtual_z(prog);
    EXPECT_TRUE(out.operation_list().empty());
    EXPECT_NE(out.name(), prog.name());
}

// The output followed by RZ(-phase[q]) on every qubit is the input, up to a global phase; the final
// phase of a qubit is minus the sum of its RZ angles.
TEST(VirtualZTest, OutputFollowedByTheFinalFramesEqualsTheInput) {
    // A fixed seed makes every trial replay the same random circuits.
    std::mt19937_64 rng(20261212);
    std::uniform_real_distribution<double> angle(-7.0, 7.0);
    for (int trial = 0; trial < 60; ++trial) {
        // Register sizes cycle through 1 to 4 qubits across the trials.
        const size_t n = 1 + trial % 4;
        std::uniform_int_distribution<size_t> qubit(0, n - 1);
        std::vector<QGate> input;
        std::map<size_t, double> rz_sum;
        for (int k = 0; k < 30; ++k) {
            const size_t q = qubit(rng);
            // Five branches where the default repeats a plain X1, so X1 is drawn twice as often as
            // each other kind.
            switch (rng() % 5) {
                case 0: {
                    const double t = angle(rng);
                    const bool dagger = rng() % 2 == 0;
                    input.push_back(dagger ? RZ(q, t).dagger() : RZ(q, t));
                    // A daggered RZ counts as minus its angle, matching how the rewrite turns it
                    // the other way.
                    rz_sum[q] += dagger ? -t : t;
                    break;
                }
                case 1:
                    input.push_back(rng() % 3 == 0 ? X1(q).dagger() : X1(q));
                    break;
                case 2:
                    if (n > 1) {
                        // The offset lies in 1 .. n-1, so other never equals q. With one qubit no
                        // CZ is added.
                        const size_t other = (q + 1 + rng() % (n - 1)) % n;
                        input.push_back(CZ(q, other));
                    }
                    break;
                case 3:
                    input.push_back(ECHO(q, 0.5));
                    break;
                default:
                    input.push_back(X1(q));
            }
        }
        QProg prog;
        for (const QGate& gate : input) {
            prog << gate;
        }
        const QProg out = virtual_z(prog);
        std::vector<QGate> output_and_frames;
        for (const QProgOperation& operation : out.operation_list()) {
            // The input has no measurements, so every output operation must be a gate here.
            const QGate& gate = std::get<QGate>(operation);
            EXPECT_TRUE(gate.gate_type() == GateType::RPHI || gate.gate_type() == GateType::CZ ||
                        gate.gate_type() == GateType::ECHO);
            output_and_frames.push_back(gate);
        }
        // Only qubits that saw an RZ are in the map. The others end with zero phase and need no
        // correcting frame.
        for (const auto& [q, sum] : rz_sum) {
            output_and_frames.push_back(RZ(q, sum));
        }
        const auto qubits = test_support::all_qubits(n);
        EXPECT_TRUE(test_support::matrices_near(test_support::unitary(output_and_frames, qubits),
                                                test_support::unitary(input, qubits), 1e-9))
            << "trial " << trial;
    }
}

// Four refusals. H is named on stderr. A gate retyped to CY fails with std::out_of_range from a
// map lookup. A controlled RZ is refused like a non-native gate. A Karus operation is refused
// before any gate check.
TEST(VirtualZTest, RefusesWhatIsNotANativePulse) {
    {
        QProg prog;
        prog << X1(0) << H(1);
        const auto failure = test_support::failure_of([&] { virtual_z(prog); });
        EXPECT_EQ(failure.message, "virtual_z: The prog contains QGate other than X1, RZ, CZ, BARRIER, ECHO and IDLE");
        EXPECT_EQ(failure.stderr_text, "H\n");
    }
    {
        QGate cy = Y(1).control(0);
        cy.set_gate_type(GateType::CY);
        QProg prog;
        prog << cy;
        EXPECT_EQ(test_support::error_text<std::out_of_range>([&] { virtual_z(prog); }), "map::at");
    }
    {
        QProg prog;
        prog << RZ(1, 0.2).control(0);
        const auto failure = test_support::failure_of([&] { virtual_z(prog); });
        EXPECT_EQ(failure.message, "virtual_z: The prog contains QGate other than X1, RZ, CZ, BARRIER, ECHO and IDLE");
        EXPECT_EQ(failure.stderr_text, "RZ\n");
    }
    {
        QProg prog;
        prog << X1(0) << Karus({0}, {{1, 0, 0, 1}});
        EXPECT_EQ(test_support::error_text([&] { virtual_z(prog); }),
                  "virtual_z: The input prog contains operations other than QGate and QMeasure");
    }
}

}  // namespace
