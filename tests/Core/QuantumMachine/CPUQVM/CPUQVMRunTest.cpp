#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/CBitConditionExpression.h"
#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/QuantumMachine/ReadOutRandom.h"
#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"
#include "Support/ZeroWeightKraus.h"

using namespace Vantor3;
using namespace test_support;

namespace {

QMeasure measure(size_t qubit, size_t cbit) { return QMeasure(Qubit(qubit), CBit(cbit)); }

QProg branch_program(const std::vector<std::pair<CBitConditionExpression, QProg>>& branches) {
    QProg prog;
    prog.set_prog_type(QProgType::QIF);
    prog.init_branch_data();
    for (const auto& [condition, body] : branches) {
        prog.add_condition_branch(condition, body);
    }
    return prog;
}

QProg loop_program(const std::vector<size_t>& cbits, const QProg& body) {
    QProg prog;
    prog.set_prog_type(QProgType::QWHILE);
    prog.set_while_condition(CBitConditionExpression(cbits));
    prog << body;
    return prog;
}

QProg program_of(std::initializer_list<QGate> gates) {
    QProg prog;
    for (const QGate& gate : gates) {
        prog << gate;
    }
    return prog;
}

// Bound of 6 standard deviations on a count of an event of probability p in n trials.
double six_sigma_count(double p, size_t n) { return 6.0 * std::sqrt(p * (1.0 - p) * n) + 1e-9; }

// True for a state that is one basis state up to phase: measured and not sampled.
bool is_basis_state(const std::vector<std::complex<double>>& state) {
    size_t nonzero = 0;
    for (const auto& amplitude : state) {
        nonzero += std::abs(amplitude) > 1e-12 ? 1 : 0;
    }
    return nonzero == 1;
}

}  // namespace

TEST(CpuMachineRuns, ProgramWithoutMeasurementsRunsOnceAndStoresNoShot) {
    QProg prog = program_of({H(0), CNOT(0, 1)});
    CPUQVM<double> machine;
    machine.run(prog, 7, NoiseModel());
    EXPECT_EQ(machine.result().shots, 0U);
    EXPECT_TRUE(machine.result().counts.empty());
    EXPECT_EQ(machine.result().qubits, (std::vector<size_t>{0, 1}));
    EXPECT_NEAR(machine.result().final_state[3].real(), 1 / std::sqrt(2.0), 1e-15);
}

TEST(CpuMachineRuns, TerminalMeasurementsAreSampledFromOneUncollapsedPass) {
    seed_random_generator19937(41);
    QProg prog = program_of({H(0), CNOT(0, 1), X(2)});
    prog << measure(0, 0) << measure(1, 1) << measure(2, 2);
    const size_t shots = 4000;
    CPUQVM<double> machine;
    machine.run(prog, shots, NoiseModel());
    EXPECT_FALSE(is_basis_state(machine.result().final_state));
    EXPECT_EQ(machine.result().shots, shots);
    const auto& counts = machine.result().counts;
    EXPECT_EQ(counts.size(), 2U);
    EXPECT_EQ(counts.at("100") + counts.at("111"), shots);
    EXPECT_NEAR(double(counts.at("111")), shots / 2.0, six_sigma_count(0.5, shots));
    const auto probs = machine.result().get_prob_dict({});
    EXPECT_NEAR(probs.at("111"), double(counts.at("111")) / shots, 1e-15);
}

TEST(CpuMachineRuns, GateAfterAMeasurementMakesEveryShotAPass) {
    seed_random_generator19937(42);
    QProg prog = program_of({H(0)});
    prog << measure(0, 0) << X(0) << measure(0, 1);
    const size_t shots = 2000;
    CPUQVM<double> machine;
    machine.run(prog, shots, NoiseModel());
    EXPECT_TRUE(is_basis_state(machine.result().final_state));
    const auto& counts = machine.result().counts;
    // The second bit always reads the flipped first outcome.
    EXPECT_EQ(counts.count("00") + counts.count("11"), 0U);
    EXPECT_EQ(counts.at("01") + counts.at("10"), shots);
    EXPECT_NEAR(double(counts.at("01")), shots / 2.0, six_sigma_count(0.5, shots));
}

TEST(CpuMachineRuns, ControlFlowProgramsRunPerShot) {
    QProg prog = program_of({H(0)});
    prog << measure(0, 0);
    prog.set_control_flow(true);
    CPUQVM<double> machine;
    machine.run(prog, 5, NoiseModel());
    EXPECT_TRUE(is_basis_state(machine.result().final_state));
    EXPECT_EQ(machine.result().shots, 5U);
}

TEST(CpuMachineRuns, BranchesFollowTheMeasuredBits) {
    seed_random_generator19937(43);
    // Qubit 0 reads 1: the first branch flips qubit 1.
    QProg certain = program_of({X(0)});
    certain << measure(0, 0)
            << branch_program({{CBitConditionExpression({0}), program_of({X(1)})},
                               {CBitConditionExpression(), program_of({H(1)})}})
            << measure(1, 1);
    // Qubit 0 is random: qubit 1 copies it through the branch.
    QProg copied = program_of({H(0)});
    copied << measure(0, 0) << branch_program({{CBitConditionExpression({0}), program_of({X(1)})}})
           << measure(1, 1);
    const size_t shots = 1000;
    CPUQVM<double> machine;
    machine.run(certain, shots, NoiseModel());
    EXPECT_EQ(machine.result().counts, (std::unordered_map<std::string, size_t>{{"11", shots}}));
    machine.run(copied, shots, NoiseModel());
    const auto& counts = machine.result().counts;
    EXPECT_EQ(counts.at("00") + counts.at("11"), shots);
    EXPECT_NEAR(double(counts.at("11")), shots / 2.0, six_sigma_count(0.5, shots));
}

TEST(CpuMachineRuns, LoopRunsUntilItsBitReadsZero) {
    // Qubits 0 and 1 start at 1. Each round flips qubit 0, swaps it with qubit 1 and measures it: the
    // first round reads 1, the second 0. Qubits 2 and 3 count the rounds: (0, 1) after one, (1, 1)
    // after two, (1, 0) after three.
    QProg body = program_of({X(0), SWAP(0, 1), X(2), SWAP(2, 3)});
    body << measure(0, 0);
    QProg prog = program_of({X(0), X(1)});
    prog << measure(0, 0) << loop_program({0}, body) << measure(2, 2) << measure(3, 3);
    CPUQVM<double> machine;
    machine.run(prog, 20, NoiseModel());
    EXPECT_EQ(machine.result().counts, (std::unordered_map<std::string, size_t>{{"110", 20}}));
}

TEST(CpuMachineRuns, EndlessLoopFailsWithTheLoopLimit) {
    QProg prog = program_of({X(0)});
    prog << measure(0, 0) << loop_program({0}, program_of({Z(1)}));
    CPUQVM<double> machine;
    try {
        machine.run(prog, 1, NoiseModel());
        FAIL() << "expected the loop limit";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Warrning: The loop body of qwhile node has been processed max_loop_times(10000).");
    }
}

TEST(CpuMachineRuns, BranchProgramGivenToRunTakesOnlyItsChosenBranch) {
    // Bit 0 was never measured and reads 0: only the else branch runs.
    const QProg prog = branch_program({{CBitConditionExpression({0}), program_of({X(0), X(1)})},
                                       {CBitConditionExpression(), program_of({X(1)})}});
    CPUQVM<double> machine;
    machine.run(prog, 1, NoiseModel());
    ASSERT_EQ(machine.result().final_state.size(), 4U);
    EXPECT_EQ(machine.result().final_state[2], std::complex<double>(1.0));
}

TEST(CpuMachineRuns, ZeroShotsPerShotRunKeepsThePreviousState) {
    CPUQVM<double> machine;
    machine.run(program_of({X(0)}), 1, NoiseModel());
    QProg per_shot = program_of({H(1)});
    per_shot << measure(1, 0) << X(1);
    machine.run(per_shot, 0, NoiseModel());
    EXPECT_EQ(machine.result().shots, 0U);
    EXPECT_TRUE(machine.result().counts.empty());
    ASSERT_EQ(machine.result().final_state.size(), 2U);
    EXPECT_EQ(machine.result().final_state[1], std::complex<double>(1.0));
}

TEST(CpuMachineRuns, ReadOutErrorOfAMeasurementFlipsStoredBits) {
    seed_random_generator19937(44);
    seed_read_out_engine(45);
    QMeasure noisy = measure(0, 0);
    noisy.set_read_out_error({{0.8, 0.2}, {0.0, 1.0}});
    QProg prog;
    prog << noisy;
    const size_t shots = 5000;
    CPUQVM<double> machine;
    machine.run(prog, shots, NoiseModel());
    EXPECT_NEAR(double(machine.result().counts.at("1")), 0.2 * shots, six_sigma_count(0.2, shots));
}

TEST(CpuMachineRuns, KrausTrajectoriesAverageToTheChannel) {
    // Amplitude damping on the first listed qubit, tensored with X on the second, on a random two-qubit
    // state; both orders of listing. The channel is sum K rho K^dagger with K = A (x) X, A on the first
    // listed qubit.
    seed_random_generator19937(46);
    const double gamma = 0.35;
    const Mat damp0 = mat2(1, 0, 0, std::sqrt(1 - gamma));
    const Mat damp1 = mat2(0, std::sqrt(gamma), 0, 0);
    std::mt19937_64 rng(47);
    const Vec psi = random_state(2, rng);
    const Mat rho = psi * psi.adjoint();
    for (const std::vector<size_t>& qubits : {std::vector<size_t>{1, 0}, std::vector<size_t>{0, 1}}) {
        std::vector<std::vector<std::complex<double>>> stored;
        Mat expected = Mat::Zero(4, 4);
        for (const Mat& a : {damp0, damp1}) {
            const Mat k = kron(a, pauli_x());  // textbook order: first factor on the first listed qubit
            const Mat full = on_qubits(k, Qubits{qubits[1], qubits[0]}, 2);
            expected += full * rho * full.adjoint();
            stored.emplace_back(k.data(), k.data() + 16);  // Eigen stores column-major
        }
        QProg prog;
        prog << Karus(qubits, stored);
        CPUQVM<double> machine;
        machine.init_state(to_std(psi));
        const int trajectories = 20000;
        Mat average = Mat::Zero(4, 4);
        for (int t = 0; t < trajectories; ++t) {
            machine.run(prog, 1, NoiseModel());
            const Vec out = to_dense(machine.result().final_state);
            ASSERT_NEAR(out.norm(), 1.0, 1e-12);
            average += out * out.adjoint();
        }
        average /= trajectories;
        EXPECT_LT((average - expected).cwiseAbs().maxCoeff(), 5.0 / std::sqrt(double(trajectories)))
            << "first listed qubit " << qubits[0];
    }
}

template <typename T>
void expect_kraus_walked_per_shot(const QProg& prog, size_t shots) {
    CPUQVM<T> machine;
    machine.run(prog, shots, NoiseModel());
    const auto& counts = machine.result().counts;
    ASSERT_EQ(counts.size(), 2U) << "one pass for every shot would give a single key";
    EXPECT_EQ(machine.result().shots, shots);
    EXPECT_NEAR(double(counts.at("1")), 0.5 * double(shots), six_sigma_count(0.5, shots));
    EXPECT_TRUE(is_basis_state(machine.result().final_state)) << "the last shot's collapsed state";
}

TEST(CpuMachineRuns, KrausOperationMakesEveryShotAPassInsteadOfFailing) {
    // A fair bit flip {I, X} / sqrt 2 leaves each trajectory in |0> or |1>, so the Kraus choice must be
    // drawn anew in every shot. It comes first, before any gate on a measured qubit, and at the top level
    // as well as inside a sub-program.
    const double h = std::sqrt(0.5);
    const Karus bit_flip({0}, {{h, 0.0, 0.0, h}, {0.0, h, h, 0.0}});
    QProg top_level;
    top_level << bit_flip << measure(0, 0);
    QProg nested_body;
    nested_body << bit_flip;
    QProg nested;
    nested << nested_body << measure(0, 0);
    const size_t shots = 2000;
    for (const QProg* prog : {&top_level, &nested}) {
        seed_random_generator19937(51);
        expect_kraus_walked_per_shot<double>(*prog, shots);
        expect_kraus_walked_per_shot<float>(*prog, shots);
    }
}

template <typename T>
void expect_zero_weight_kraus_refused() {
    for (const ZeroWeightKraus& c : zero_weight_kraus_programs()) {
        CPUQVM<T> machine;
        EXPECT_EQ(error_text([&] { machine.run(c.program, 1, NoiseModel()); }), c.refusal) << c.name;
    }
}

TEST(CpuMachineRuns, KrausOperationWithoutWeightOnTheStateStopsTheRun) {
    seed_random_generator19937(52);
    expect_zero_weight_kraus_refused<double>();
    expect_zero_weight_kraus_refused<float>();
}

TEST(CpuMachineRuns, IncompleteKrausSetsStillActOnStatesTheyDoNotAnnihilate) {
    // A lone operator is applied unscaled; among several, the drawn one is normalised by its weight.
    struct Case {
        QProg prog;
        std::vector<std::complex<double>> state;
    };
    QProg kept;
    kept << Karus({0}, {column_major(proj0())});
    QProg halved;
    halved << X(0) << Karus({0}, {column_major(0.5 * id2())});
    QProg projected;
    projected << H(0) << Karus({0}, {column_major(0.5 * proj1()), column_major(mat2(0, 0, 0.5, 0))});
    for (const Case& c : {Case{kept, {1, 0}}, Case{halved, {0, 0.5}}, Case{projected, {0, 1}}}) {
        CPUQVM<double> machine;
        machine.run(c.prog, 1, NoiseModel());
        const auto& state = machine.result().final_state;
        ASSERT_EQ(state.size(), c.state.size());
        for (size_t i = 0; i < state.size(); ++i) {
            EXPECT_NEAR(std::abs(state[i] - c.state[i]), 0.0, 1e-12) << i;
        }
    }
}

TEST(CpuMachineRuns, GhzCountsAreAllZerosOrAllOnesInBothRunModes) {
    const size_t shots = 10000;
    for (bool per_shot : {false, true}) {
        SCOPED_TRACE(per_shot ? "a walk per shot" : "sampled from one pass");
        seed_random_generator19937(per_shot ? 48 : 49);
        QProg prog = program_of({H(0), CNOT(0, 1), CNOT(1, 2)});
        prog << measure(0, 0) << measure(1, 1) << measure(2, 2);
        prog.set_control_flow(per_shot);
        CPUQVM<double> machine;
        machine.run(prog, shots, NoiseModel());
        EXPECT_EQ(is_basis_state(machine.result().final_state), per_shot);
        const auto& counts = machine.result().counts;
        ASSERT_EQ(counts.size(), 2U);
        EXPECT_EQ(counts.at("000") + counts.at("111"), shots);
        EXPECT_NEAR(double(counts.at("000")), shots / 2.0, six_sigma_count(0.5, shots));
    }
    // Keys put the highest classical bit first: bit 3 is always 1, bit 0 always 0, bits 1 and 2 equal.
    seed_random_generator19937(50);
    QProg marked = program_of({X(3), H(0), CNOT(0, 1)});
    marked << measure(3, 3) << measure(0, 1) << measure(1, 2) << measure(4, 0);
    CPUQVM<double> machine;
    machine.run(marked, 1000, NoiseModel());
    const auto& counts = machine.result().counts;
    ASSERT_EQ(counts.size(), 2U);
    EXPECT_EQ(counts.at("1000") + counts.at("1110"), 1000U);
}

// Keys longer than a short string's inline buffer, and many shots drawn from one pass: only the two
// GHZ outcomes appear, balanced within binomial bounds, and the bits left behind are those of one shot.
TEST(CpuMachineRuns, TwentyQubitGhzSampledManyTimesGivesTwoBalancedKeys) {
    seed_random_generator19937(51);
    const size_t n = 20;
    const size_t shots = 300000;
    QProg prog = program_of({H(0)});
    for (size_t q = 0; q + 1 < n; ++q) {
        prog << CNOT(q, q + 1);
    }
    for (size_t q = 0; q < n; ++q) {
        prog << measure(q, q);
    }
    CPUQVM<double> machine;
    machine.run(prog, shots, NoiseModel());
    const auto& result = machine.result();
    EXPECT_EQ(result.shots, shots);
    ASSERT_EQ(result.counts.size(), 2U);
    const size_t zeros = result.counts.at(std::string(n, '0'));
    EXPECT_EQ(zeros + result.counts.at(std::string(n, '1')), shots);
    EXPECT_NEAR(double(zeros), shots / 2.0, six_sigma_count(0.5, shots));
    ASSERT_EQ(result.cbit_values.size(), n);
    const bool first = result.cbit_values.begin()->second;
    for (const auto& [cbit, value] : result.cbit_values) {
        EXPECT_EQ(value, first) << "bit " << cbit;
    }
}

// Teleportation: a random state on qubit 0 reaches qubit 2 through two mid-circuit measurements and two
// branches on their bits; every shot ends with qubit 2 in that state and qubits 0 and 1 in the measured
// basis state.
TEST(CpuMachineRuns, TeleportationGivesTheRightFinalStateOnEveryShot) {
    seed_random_generator19937(51);
    std::mt19937_64 rng(52);
    std::uniform_real_distribution<double> angle(-pi, pi);
    const double theta = angle(rng), phi = angle(rng), lambda = angle(rng);
    // U3(theta, phi, lambda)|0> by the textbook formula.
    const Vec psi =
        (Vec(2) << std::cos(theta / 2), std::polar(1.0, phi) * std::sin(theta / 2)).finished();
    QProg prog = program_of({U3(0, theta, phi, lambda), H(1), CNOT(1, 2), CNOT(0, 1), H(0)});
    prog << measure(0, 0) << measure(1, 1)
         << branch_program({{CBitConditionExpression({1}), program_of({X(2)})}})
         << branch_program({{CBitConditionExpression({0}), program_of({Z(2)})}});
    CPUQVM<double> machine;
    std::map<std::string, int> outcomes;
    for (int shot = 0; shot < 200; ++shot) {
        machine.run(prog, 1, NoiseModel());
        const auto& result = machine.result();
        ASSERT_EQ(result.counts.size(), 1U);
        const std::string key = result.counts.begin()->first;
        ++outcomes[key];
        const size_t m0 = key[1] == '1' ? 1 : 0;
        const size_t m1 = key[0] == '1' ? 1 : 0;
        Vec expected = Vec::Zero(8);
        expected(static_cast<Eigen::Index>(m0 + 2 * m1)) = psi(0);
        expected(static_cast<Eigen::Index>(m0 + 2 * m1 + 4)) = psi(1);
        ASSERT_LT((to_dense(result.final_state) - expected).cwiseAbs().maxCoeff(), 1e-12)
            << "shot " << shot << " measured " << key;
    }
    EXPECT_EQ(outcomes.size(), 4U);
}
