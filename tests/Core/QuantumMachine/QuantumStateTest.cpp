/*
 * Drives the QuantumState executor over RecordingBackend, which logs each backend call instead of
 * simulating. The tests pin down how gates, enclosing circuits, Kraus operations, measurements
 * with read-out error, non-collapsing shot sampling and initial states turn into backend calls and
 * stored results. TestExecutor opens the executor's result, its traversal info and the backend's
 * call log to the tests. Measurement outcomes and Kraus weights come from the backend's scripts.
 * Random choices draw from seeded generators, and frequencies are checked within six-sigma bounds
 * or a total-variation bound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/QuantumMachine/QuantumStateImpl.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/QuantumMachine/ReadOutRandom.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"

using namespace Vantor3;
using test_support::failure_of;
using test_support::is_one_report_line;
using Qubits = std::vector<size_t>;
using Flat = std::vector<std::complex<double>>;

namespace {

// Logs every call of the executor; measurement outcomes and Kraus weights come from scripts.
struct RecordingBackend {
    // One logged call: matrix holds the flat matrix as passed, or the initial state for init, and
    // targets holds the qubit count for init.
    struct Call {
        std::string name;
        Qubits targets;
        Qubits controls;
        Flat matrix;
        bool dagger = false;
        // Dense calls carry no gate type, so they keep GATE_NOP.
        GateType type = GateType::GATE_NOP;
    };

    // The executor reads the qubit count from here; with the default of eight, a control on qubit
    // 8 is out of range.
    size_t qubits_num() const { return qubit_count; }
    void apply_single_gate(size_t q, Flat& m, bool d, GateType t) {
        calls.push_back({"single", {q}, {}, m, d, t});
    }
    void apply_single_gate_with_control(size_t q, const Qubits& c, Flat& m, bool d, GateType t) {
        calls.push_back({"single_with_control", {q}, c, m, d, t});
    }
    void apply_double_gate(size_t q0, size_t q1, Flat& m, bool d, GateType t) {
        calls.push_back({"double", {q0, q1}, {}, m, d, t});
    }
    void apply_double_gate_with_control(size_t q0, size_t q1, const Qubits& c, Flat& m, bool d, GateType t) {
        calls.push_back({"double_with_control", {q0, q1}, c, m, d, t});
    }
    void apply_gate(Qubits& targets, Flat& m, bool d) { calls.push_back({"dense", targets, {}, m, d}); }
    void apply_control_gate(Qubits& targets, const Qubits& c, Flat& m, bool d) {
        calls.push_back({"dense_with_control", targets, c, m, d});
    }
    // Logs the qubit and returns the scripted outcome, whatever the qubit.
    bool apply_measure(size_t q) {
        calls.push_back({"measure", {q}, {}, {}});
        return outcome;
    }
    double get_expectation_value(Qubits qubits, Flat& k) {
        calls.push_back({"weight", qubits, {}, k});
        // Weights are read in order and wrap around, so under the default one-entry script every
        // weight is 1.0.
        return weights.at(weight_calls++ % weights.size());
    }
    // Logs the qubit count in targets and the vector in matrix.
    void init_state(size_t n, const Flat& v) { calls.push_back({"init", {n}, {}, v}); }

    std::vector<Call> calls;
    size_t qubit_count = 8;
    bool outcome = false;
    std::vector<double> weights{1.0};
    size_t weight_calls = 0;
};

// Exposes the executor's protected members; state() and traversal(), used below, belong to the
// base class.
class TestExecutor : public QuantumState<RecordingBackend> {
  public:
    TestExecutor() { set_optimize_status(false); }
    QResult& result() { return m_result; }
    TraversalInfo& info() { return m_traversal; }
    std::vector<RecordingBackend::Call>& calls() { return m_backend.calls; }
};

// Flattens a gate's matrix row by row for comparison with a logged call; ascending selects
// matrix_expanded(), which the dense calls carry, and otherwise matrix(false) is used.
Flat row_major_of(const QGate& gate, bool ascending) {
    const GateMatrix m = ascending ? gate.matrix_expanded() : gate.matrix(false);
    Flat flat;
    for (Eigen::Index r = 0; r < m.rows(); ++r) {
        for (Eigen::Index c = 0; c < m.cols(); ++c) {
            flat.push_back(m(r, c));
        }
    }
    return flat;
}

Eigen::MatrixXcd cnot_as_oracle_on_three() {
    // Flips bit 1 of the index when bit 0 is 1.
    Eigen::MatrixXcd m = Eigen::MatrixXcd::Zero(8, 8);
    for (int i = 0; i < 8; ++i) {
        // Column i holds a 1 in row i ^ 2 when bit 0 is set: 1 goes to 3 and 5 to 7, while 0, 2, 4
        // and 6 stay.
        m((i & 1) != 0 ? i ^ 2 : i, i) = 1;
    }
    return m;
}

// Bound of 6 standard deviations on the frequency of an event of probability p in n trials.
double six_sigma(double p, int n) { return 6.0 * std::sqrt(p * (1.0 - p) / n) + 1e-12; }

}  // namespace

TEST(BackendExecutorGates, EachGateShapeMakesItsBackendCall) {
    struct Case {
        QGate gate;
        std::string call;
        Qubits targets;
        Qubits controls;
        bool ascending_matrix;
    };
    const QGate oracle = QOracle({5, 1, 3}, cnot_as_oracle_on_three());
    // Controls come back sorted ({4, 0} becomes {0, 4}), two-qubit targets keep their order ({3,
    // 1}), and oracles go through the dense calls with their listed targets and the ascending
    // matrix.
    const Case cases[] = {
        {H(2), "single", {2}, {}, false},
        {RX(1, 0.3).control({4, 0}), "single_with_control", {1}, {0, 4}, false},
        {CNOT(3, 1), "double", {3, 1}, {}, false},
        {RZX(0, 2, 0.7), "double", {0, 2}, {}, false},
        {CU(1, 0, 0.1, 0.2, 0.3, 0.4).control({5}), "double_with_control", {1, 0}, {5}, false},
        {oracle, "dense", {5, 1, 3}, {}, true},
        {oracle.control({7, 0}), "dense_with_control", {5, 1, 3}, {0, 7}, true},
    };
    for (const Case& c : cases) {
        TestExecutor executor;
        executor.process_gate(c.gate);
        ASSERT_EQ(executor.calls().size(), 1U);
        const auto& call = executor.calls()[0];
        EXPECT_EQ(call.name, c.call);
        EXPECT_EQ(call.targets, c.targets);
        EXPECT_EQ(call.controls, c.controls);
        EXPECT_EQ(call.matrix, row_major_of(c.gate, c.ascending_matrix)) << c.call;
        EXPECT_FALSE(call.dagger);
        // Dense calls log no type, so only the other calls are checked for it.
        if (c.call.find("dense") == std::string::npos) {
            EXPECT_EQ(call.type, c.gate.gate_type());
        }
    }
}

TEST(BackendExecutorGates, DaggerAndControlsOfEnclosingCircuitsArePassedOn) {
    QCircuit inner;
    inner << S(0).control({3}) << T(1).dagger();
    // Every gate of inner now also has control 2.
    inner.control_in_place({2});
    QCircuit outer;
    // The dagger of a circuit reverses its gates and daggers each one: T comes first with its own
    // dagger cancelled, then S daggered.
    outer << inner.dagger();
    TestExecutor executor;
    executor.info().control_stack = {3};
    executor.process_circuit(outer);
    ASSERT_EQ(executor.calls().size(), 2U);
    EXPECT_EQ(executor.calls()[0].type, GateType::T);
    EXPECT_FALSE(executor.calls()[0].dagger);
    // T's controls are 2 from the circuit and 3 from the enclosing stack.
    EXPECT_EQ(executor.calls()[0].controls, (Qubits{2, 3}));
    // S has control 3 of its own, 2 from inner and 3 from the stack, merged into {2, 3}.
    EXPECT_EQ(executor.calls()[1].type, GateType::S);
    EXPECT_TRUE(executor.calls()[1].dagger);
    EXPECT_EQ(executor.calls()[1].controls, (Qubits{2, 3})) << "a control given twice is merged";
}

TEST(BackendExecutorGates, BarrierAndTimingGatesReachNoBackendCall) {
    TestExecutor executor;
    // A barrier, the echo and idle timing gates and a bare Measure gate are all skipped.
    for (const QGate& gate :
         {BARRIER({0, 1, 2}), ECHO(0, 1.0), IDLE(1, 5), QGate(GateType::Measure, {0}, {})}) {
        executor.process_gate(gate);
    }
    EXPECT_TRUE(executor.calls().empty());
}

TEST(BackendExecutorGates, MalformedGatesFailBeforeAnyCall) {
    struct Case {
        QGate gate;
        Qubits enclosing_controls;
        std::string message;
        bool reported;
    };
    // The cases are X on qubit 1 under an enclosing control 1, a gate whose target is its own
    // control, a gate with no qubits, and a control on qubit 8 of the eight-qubit backend.
    const Case cases[] = {
        {X(1), {1}, "Repeated qubit positions found.", true},
        {QGate(GateType::X, {2}, {2}, {}), {}, "Repeated qubit positions found.", true},
        {QGate(GateType::X, {}, {}), {}, "gate.qubits_num() == 0.", true},
        {X(1).control({8}), {}, "process_gate: a control qubit is not below the qubit count.", false},
    };
    for (const Case& c : cases) {
        TestExecutor executor;
        executor.info().control_stack = c.enclosing_controls;
        const auto failure = failure_of<std::runtime_error>([&] { executor.process_gate(c.gate); });
        EXPECT_TRUE(failure.thrown);
        EXPECT_EQ(failure.message, c.message);
        // The first three cases write a report line naming process_gate; the out-of-range control
        // only throws.
        EXPECT_EQ(is_one_report_line(failure.stderr_text, "process_gate", c.message), c.reported)
            << failure.stderr_text;
        EXPECT_TRUE(executor.calls().empty());
    }
}

TEST(BackendExecutorKraus, SingleOperatorIsAppliedUnscaledAndRowMajor) {
    // Column-major storage of [[1, 2], [3, 4]].
    TestExecutor executor;
    // One operator under the default weight of 1.0: its weight is read, then it is applied as a
    // dense call with its entries turned row-major, {1, 2, 3, 4}.
    executor.process_karus(Karus({3}, {{1, 3, 2, 4}}));
    ASSERT_EQ(executor.calls().size(), 2U);
    EXPECT_EQ(executor.calls()[0].name, "weight");
    EXPECT_EQ(executor.calls()[1].name, "dense");
    EXPECT_EQ(executor.calls()[1].targets, (Qubits{3}));
    EXPECT_EQ(executor.calls()[1].matrix, (Flat{1, 2, 3, 4}));
    EXPECT_FALSE(executor.calls()[1].dagger);
}

TEST(BackendExecutorKraus, TwoQubitOperatorTakesItsFirstListedQubitAsTheHighBit) {
    // A (x) I with A = |0><1| on the first listed qubit. Stored column-major: entry (r, c) at c * 4 + r.
    Flat stored(16, 0.0);
    stored[2 * 4 + 0] = 1;  // row 0 (first qubit 0), column 2 (first qubit 1), second qubit 0
    stored[3 * 4 + 1] = 1;
    for (const Qubits& qubits : {Qubits{4, 1}, Qubits{1, 4}}) {
        TestExecutor executor;
        executor.process_karus(Karus(qubits, {stored}));
        const auto& call = executor.calls().back();
        // Targets are sorted ascending whatever the listed order.
        EXPECT_EQ(call.targets, (Qubits{1, 4}));
        // In the ascending index the first listed qubit is bit 1 when it is qubit 4, bit 0 when qubit 1.
        const size_t bit = qubits[0] == 4 ? 2 : 1;
        Flat expected(16, 0.0);
        // Each expected entry takes the first listed qubit from 1 to 0 and keeps the other: for
        // bit 2, rows 0 and 1 get columns 2 and 3; for bit 1, rows 0 and 2 get columns 1 and 3.
        for (size_t other = 0; other < 4; other += (bit == 2 ? 1 : 2)) {
            if ((other & bit) == 0) {
                expected[other * 4 + (other | bit)] = 1;
            }
        }
        EXPECT_EQ(call.matrix, expected) << qubits[0];
    }
}

TEST(BackendExecutorKraus, OneDrawPicksEachOperatorWithItsWeight) {
    seed_random_generator19937(77);
    const std::vector<double> weights{0.85, 0.05, 0.0, 0.1};
    const int trials = 20000;
    std::vector<int> picked(weights.size(), 0);
    for (int t = 0; t < trials; ++t) {
        TestExecutor executor;
        executor.state().weights = weights;
        // Each operator is 2 at one entry; column-major positions 0, 1, 2, 3 are row-major 0, 2,
        // 1, 3, hence the index swap below.
        executor.process_karus(Karus({0}, {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}}));
        const auto& applied = executor.calls().back();
        ASSERT_EQ(applied.name, "dense");
        for (size_t i = 0; i < 4; ++i) {
            if (applied.matrix[i == 1 ? 2 : i == 2 ? 1 : i] != 0.0) {
                ++picked[i];
                // The drawn operator is divided by the square root of its weight, e.g. 2 /
                // sqrt(0.85) = 2.169.
                EXPECT_NEAR(std::abs(applied.matrix[i == 1   ? 2
                                                    : i == 2 ? 1
                                                             : i]),
                            2.0 / std::sqrt(weights[i]), 1e-12);
            }
        }
    }
    for (size_t i = 0; i < weights.size(); ++i) {
        EXPECT_NEAR(picked[i] / double(trials), weights[i], six_sigma(weights[i], trials)) << i;
    }
    // An operator of weight zero is never drawn.
    EXPECT_EQ(picked[2], 0);
}

TEST(BackendExecutorKraus, DrawBeyondTheTotalTakesTheLastOperatorOfPositiveWeight) {
    seed_random_generator19937(5);
    for (int t = 0; t < 200; ++t) {
        TestExecutor executor;
        // Only operator 1, with (1, 1) = 1, has weight; it is drawn every time and scaled by 1 /
        // sqrt(0.0001) = 100.
        executor.state().weights = {0.0, 0.0001, 0.0};
        executor.process_karus(Karus({0}, {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}}));
        EXPECT_EQ(executor.calls().back().matrix, (Flat{0, 0, 0, 100}));
    }
}

// Weights come from the script in call order; the state's squared norm, when asked for, is read as the
// weight of the identity and takes the next scripted value.
TEST(BackendExecutorKraus, OperationWhoseWeightsAreAllZeroIsRefusedNamingItsQubits) {
    const Flat p0{1, 0, 0, 0};
    const Flat p1{0, 0, 0, 1};
    // The floor is 2^-46, about 1.4e-14.
    const double floor = 0x1p-46;
    struct Case {
        Karus karus;
        std::vector<double> weights;
        std::vector<std::string> calls;
        std::string refused_qubits;  // empty: a branch is applied
    };
    // A negative residue such as -1e-17 counts as zero. With floor / 2 the norm is read once,
    // after the first small weight, and the second weight 1e-30 is judged against it without
    // another read.
    const Case cases[] = {
        {Karus({3}, {p1}), {0.0}, {"weight"}, "3"},
        {Karus({0}, {p0, p1}), {0.0, -1e-17}, {"weight", "weight"}, "0"},
        {Karus({4, 1}, {Flat(16, 0.5), Flat(16, 0.25)}), {0.0, 0.0}, {"weight", "weight"}, "4, 1"},
        // At or below the floor beside a unit state: rounding, not a branch.
        {Karus({2}, {p1}), {floor, 1.0}, {"weight", "norm"}, "2"},
        {Karus({0}, {p0, p1}), {floor / 2, 1.0, 1e-30}, {"weight", "norm", "weight"}, "0"},
        // A state larger than unit keeps the floor at its unit value.
        {Karus({5}, {p0}), {floor, 4.0}, {"weight", "norm"}, "5"},
        // Above the floor no norm is needed; beside a state that incomplete sets have shrunk, a small
        // weight is a branch.
        {Karus({2}, {p1}), {4 * floor}, {"weight", "dense"}, ""},
        {Karus({2}, {p1}), {floor, 1e-6}, {"weight", "norm", "dense"}, ""},
        {Karus({0}, {p0, p1}), {0.0, floor, 1e-6}, {"weight", "weight", "norm", "dense"}, ""},
    };
    const Flat identity{1, 0, 0, 1};
    for (const Case& c : cases) {
        TestExecutor executor;
        executor.state().weights = c.weights;
        const std::string text = test_support::error_text([&] { executor.process_karus(c.karus); });
        // The refusal names the qubits as listed, so {4, 1} gives "4, 1".
        const std::string expected =
            c.refused_qubits.empty()
                ? "no error"
                : "Karus on qubits [" + c.refused_qubits +
                      "]: every Kraus operator has weight zero on the state, so no branch can be drawn.";
        EXPECT_EQ(text, expected) << c.refused_qubits;
        std::vector<std::string> names;
        for (const auto& call : executor.calls()) {
            // A weight call on one qubit with the 2 by 2 identity is the squared norm of the
            // state, so it is logged as "norm".
            names.push_back(call.name == "weight" && call.matrix == identity && call.targets.size() == 1
                                ? "norm"
                                : call.name);
        }
        EXPECT_EQ(names, c.calls) << c.refused_qubits;
    }
}

TEST(BackendExecutorKraus, MalformedKrausOperationsAreRefused) {
    // The cases are no qubits, three qubits, a repeated qubit, no operators, a 4 by 4 operator on
    // one qubit, and a 2 by 2 operator on two qubits.
    const Karus cases[] = {Karus({}, {{1, 0, 0, 1}}),      Karus({0, 1, 2}, {Flat(64, 0.0)}),
                           Karus({2, 2}, {Flat(16, 0.0)}), Karus({0}, {}),
                           Karus({0}, {Flat(16, 0.0)}),    Karus({0, 1}, {Flat(4, 0.0)})};
    for (const Karus& karus : cases) {
        TestExecutor executor;
        EXPECT_THROW(executor.process_karus(karus), std::runtime_error);
        EXPECT_TRUE(executor.calls().empty());
    }
}

TEST(BackendExecutorKraus, NonFiniteEntriesAreRefusedBeforeAnyWeightIsRead) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // NaN or infinity sits in the real or imaginary part of the second operator; even the finite
    // first operator must not have had its weight read.
    const Flat cases[] = {{nan, 0, 0, 1},
                          {1, 0, 0, inf},
                          {1, std::complex<double>(0, -inf), 0, 1},
                          {1, 0, std::complex<double>(0, nan), 1}};
    for (const Flat& bad : cases) {
        TestExecutor executor;
        EXPECT_THROW_WITH(executor.process_karus(Karus({0}, {{1, 0, 0, 0}, bad})), std::invalid_argument,
                          "Karus: the entries of a Kraus operation must be finite numbers.");
        EXPECT_TRUE(executor.calls().empty());
    }
}

TEST(BackendExecutorMeasure, StoredBitFollowsTheReadOutRowOfTheOutcome) {
    seed_read_out_engine(11);
    const int trials = 20000;
    struct Case {
        std::vector<std::vector<double>> read_out;
        bool outcome;
        double p_one;
    };
    // Each read-out row holds the chances of reading 0 and 1 given that outcome, so p_one is
    // row[outcome][1]: outcome 1 under {{0.9, 0.1}, {0.2, 0.8}} reads 1 with probability 0.8.
    const Case cases[] = {{{{1, 0}, {0, 1}}, false, 0.0},         {{{1, 0}, {0, 1}}, true, 1.0},
                          {{{0.9, 0.1}, {0.2, 0.8}}, false, 0.1}, {{{0.9, 0.1}, {0.2, 0.8}}, true, 0.8},
                          {{{0, 1}, {0.5, 0.5}}, false, 1.0},     {{{0, 1}, {0.5, 0.5}}, true, 0.5}};
    for (const Case& c : cases) {
        QMeasure measure(Qubit(2), CBit(5));
        measure.set_read_out_error(c.read_out);
        TestExecutor executor;
        executor.state().outcome = c.outcome;
        int ones = 0;
        for (int t = 0; t < trials; ++t) {
            executor.process_measure(measure);
            // Each measurement overwrites classical bit 5.
            ones += executor.result().cbit_values.at(5) ? 1 : 0;
        }
        // Each process_measure makes one backend measurement, on qubit 2.
        EXPECT_EQ(executor.calls().size(), size_t(trials));
        EXPECT_EQ(executor.calls()[0].targets, (Qubits{2}));
        EXPECT_NEAR(ones / double(trials), c.p_one, six_sigma(c.p_one, trials));
    }
}

TEST(BackendExecutorMeasure, OptimizeMeasureModeOnlyRecords) {
    TestExecutor executor;
    // After reset_traversal a measurement is only recorded in the traversal lists; nothing is
    // measured or stored.
    executor.reset_traversal();
    executor.process_measure(QMeasure(Qubit(3), CBit(1)));
    EXPECT_TRUE(executor.calls().empty());
    EXPECT_TRUE(executor.result().cbit_values.empty());
    EXPECT_EQ(executor.traversal().measured_qubits, (Qubits{3}));
    EXPECT_EQ(executor.traversal().measured_cbits, (Qubits{1}));
}

TEST(BackendExecutorMeasure, UnmeasuredBitsReadFalse) {
    TestExecutor executor;
    executor.result().cbit_values = {{1, true}, {2, false}};
    Qubits cbits{2, 1, 0, 1};
    // Bit 0 was never stored and reads false; bit 1, asked for twice, reads true both times.
    EXPECT_EQ(executor.get_cbit_vals(cbits), (std::vector<bool>{false, true, false, true}));
}

TEST(BackendExecutorSampling, ShotsFollowTheFinalProbabilitiesWithoutLoss) {
    seed_random_generator19937(2025);
    const int shots = 100000;
    // Unnormalised on purpose: weights 0.2, 0.4, 0.6, 0.8 of qubits (1, 0) -> probabilities 0.1 .. 0.4.
    TestExecutor executor;
    // The squared amplitudes total 2.0, giving 0.1, 0.3, 0.2 and 0.4 by index; qubit 1 goes to bit
    // 0 and qubit 0 to bit 3, so index 1 (qubit 0 set) is key "10" with 0.3 and index 2 is "01"
    // with 0.2.
    executor.result().final_state = {std::sqrt(0.2), std::sqrt(0.6), std::sqrt(0.4), std::sqrt(0.8)};
    executor.info().measured_qubits = {1, 0};
    executor.info().measured_cbits = {0, 3};
    executor.measure_noncollapsing(shots);
    EXPECT_EQ(executor.result().shots, size_t(shots));
    // Key: bit 3 (qubit 0) first, then bit 0 (qubit 1).
    const std::map<std::string, double> expected{{"00", 0.1}, {"01", 0.2}, {"10", 0.3}, {"11", 0.4}};
    size_t total = 0;
    for (const auto& [key, p] : expected) {
        const size_t count = executor.result().counts[key];
        total += count;
        EXPECT_NEAR(count / double(shots), p, six_sigma(p, shots)) << key;
    }
    // Every shot lands on one of the four keys.
    EXPECT_EQ(total, size_t(shots));
}

TEST(BackendExecutorSampling, QubitMeasuredIntoTwoBitsGivesEqualBits) {
    TestExecutor executor;
    executor.result().final_state = {std::sqrt(0.5), std::sqrt(0.5)};
    executor.info().measured_qubits = {0, 0};
    executor.info().measured_cbits = {0, 1};
    executor.measure_noncollapsing(1000);
    // Both bits take the one outcome, so only "00" and "11" occur.
    EXPECT_EQ(executor.result().counts["00"] + executor.result().counts["11"], 1000U);
}

// A generic state of six qubits measured into bits in a shuffled order: each key, read with the highest
// bit first, names the qubit values through that order, and the histogram is within a total-variation
// distance of the exact probabilities that its expected size plus four McDiarmid deviations bound.
TEST(BackendExecutorSampling, RandomStateHistogramMatchesItsProbabilitiesUnderShuffledBits) {
    seed_random_generator19937(77);
    const size_t qubit_count = 6;
    const size_t shots = 200000;
    // bit_of_qubit[q] is the classical bit that qubit q is measured into.
    const Qubits bit_of_qubit{4, 0, 5, 2, 1, 3};
    TestExecutor executor;
    executor.result().final_state = test_support::random_amplitudes(qubit_count, 31);
    for (size_t q = 0; q < qubit_count; ++q) {
        executor.info().measured_qubits.push_back(q);
        executor.info().measured_cbits.push_back(bit_of_qubit[q]);
    }
    executor.measure_noncollapsing(shots);
    ASSERT_EQ(executor.result().shots, shots);

    double distance = 0.0;
    double expected_distance = 0.0;
    size_t total = 0;
    for (size_t index = 0; index < executor.result().final_state.size(); ++index) {
        std::string key(qubit_count, '0');
        for (size_t q = 0; q < qubit_count; ++q) {
            // Keys put the highest bit first, so bit b is character qubit_count - 1 - b; e.g.
            // qubit 0, measured into bit 4, is character 1.
            key[qubit_count - 1 - bit_of_qubit[q]] = ((index >> q) & 1U) != 0 ? '1' : '0';
        }
        const double p = std::norm(executor.result().final_state[index]);
        const auto found = executor.result().counts.find(key);
        const size_t count = found == executor.result().counts.end() ? 0 : found->second;
        total += count;
        distance += 0.5 * std::abs(double(count) / shots - p);
        // The expected absolute error of one frequency under the normal approximation, sqrt(2 p (1
        // - p) / (pi n)), halved like the distance.
        expected_distance += 0.5 * std::sqrt(2.0 * p * (1.0 - p) / (std::numbers::pi * shots));
    }
    EXPECT_EQ(total, shots);
    // With 200000 shots, 4 / sqrt(200000) is about 0.0089.
    EXPECT_LT(distance, expected_distance + 4.0 / std::sqrt(double(shots)));
}

// Two qubits measured into one bit: the later measurement's qubit holds the bit, and outcomes that
// differ only in the earlier qubit share one key without losing shots.
TEST(BackendExecutorSampling, QubitsMeasuredIntoOneBitShareKeysWithoutLoss) {
    seed_random_generator19937(78);
    const int shots = 40000;
    TestExecutor executor;
    // Qubit 0 is |+>, qubit 1 is |1> with probability 0.2.
    executor.result().final_state = {std::sqrt(0.4), std::sqrt(0.4), std::sqrt(0.1), std::sqrt(0.1)};
    executor.info().measured_qubits = {0, 1};
    // Both qubits go to bit 0, and the later one, qubit 1, sets it, so "1" comes up with
    // probability 0.1 + 0.1 = 0.2.
    executor.info().measured_cbits = {0, 0};
    executor.measure_noncollapsing(shots);
    const auto& counts = executor.result().counts;
    ASSERT_EQ(counts.size(), 2U);
    EXPECT_EQ(counts.at("0") + counts.at("1"), size_t(shots));
    EXPECT_NEAR(double(counts.at("1")) / shots, 0.2, six_sigma(0.2, shots));
}

TEST(BackendExecutorSampling, NothingIsStoredWithoutShotsOrMeasurements) {
    TestExecutor zero_shots;
    zero_shots.result().final_state = {1.0, 0.0};
    zero_shots.info().measured_qubits = {0};
    zero_shots.info().measured_cbits = {0};
    // Zero shots leave the shot count at zero.
    zero_shots.measure_noncollapsing(0);
    EXPECT_EQ(zero_shots.result().shots, 0U);

    TestExecutor unmeasured;
    unmeasured.result().final_state = {1.0, 0.0};
    // With no measured qubits, no key is stored.
    unmeasured.measure_noncollapsing(10);
    EXPECT_TRUE(unmeasured.result().counts.empty());
}

TEST(BackendExecutorState, InitialStateSetsTheQubitCountFromItsLength) {
    TestExecutor executor;
    // One amplitude means zero qubits and makes no backend call.
    executor.init_state({1.0});
    EXPECT_TRUE(executor.calls().empty());
    const Flat eight(8, std::sqrt(0.125));
    executor.init_state(eight);
    ASSERT_EQ(executor.calls().size(), 1U);
    // Eight amplitudes give 3 qubits, passed as the count together with the vector.
    EXPECT_EQ(executor.calls()[0].targets, (Qubits{3}));
    EXPECT_EQ(executor.calls()[0].matrix, eight);
}
