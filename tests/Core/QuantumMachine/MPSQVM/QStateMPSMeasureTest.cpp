/*
 * Measures QStateMPS states with known outcomes, seeding the global generator through
 * seed_random_generator19937 so each draw is repeatable. Collapsing measurement is checked on
 * basis, Bell and GHZ states, including one left in an unsorted placement. Sampling without
 * collapse is checked for correlation, fair statistics, an unchanged state and identical samples
 * on 1 and 8 threads. pmeasure and the Z read-out are compared with the state-vector backend after
 * a non-unitary operator.
 */
#include <map>

#include "Core/QuantumMachine/MPSQVM/MPSTestSupport.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Support/ThreadCountGuard.h"

namespace mps_test {
namespace {

using Vantor3::QStateMPS;

// Within six standard deviations of a fair coin over `shots` draws.
void expect_half(size_t count, size_t shots) {
    // The binomial spread for p = 1/2 is sqrt(shots / 4); for 2000 shots that is about 22.4, a
    // band of about 134 either side of 1000.
    const double sigma = std::sqrt(0.25 * static_cast<double>(shots));
    EXPECT_NEAR(static_cast<double>(count), 0.5 * static_cast<double>(shots), 6 * sigma);
}

using test_support::ThreadCountGuard;

TEST(QStateMPSMeasure, BasisStatesMeasureTheirValue) {
    Vantor3::seed_random_generator19937(1);
    QStateMPS state = zero_state(3);
    // Qubit 2 of |000> reads 0 on every draw, and after X qubit 1 reads 1 on every draw.
    for (int draw = 0; draw < 20; ++draw) {
        EXPECT_FALSE(state.apply_measure(size_t{2}));
    }
    state.apply_single_gate(1, x_gate, false, GateType::X);
    for (int draw = 0; draw < 20; ++draw) {
        EXPECT_TRUE(state.qubit_measure(1));
    }
}

TEST(QStateMPSMeasure, BellOutcomesAgreeAndTheBondCollapses) {
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        Vantor3::seed_random_generator19937(seed);
        QStateMPS bell = ghz(2);
        const bool first = bell.measure_one_collapsing(0);
        // Measuring qubit 0 leaves a product state, so the one bond shrinks to a single value of
        // 1.
        ASSERT_EQ(bell.lambdas()[0].size(), 1);
        EXPECT_NEAR(bell.lambdas()[0][0], 1.0, 1e-14);
        EXPECT_EQ(bell.apply_measure(size_t{1}), first);
        const std::vector<size_t> twice{1, 1};
        // Listing qubit 1 twice measures it twice, and the collapsed qubit repeats its value.
        const auto outcomes = bell.apply_measure(twice);
        EXPECT_EQ(outcomes[0], outcomes[1]);
    }
}

TEST(QStateMPSMeasure, GhzStatisticsOnAnUnsortedChain) {
    Vantor3::seed_random_generator19937(42);
    const size_t shots = 2000;
    size_t ones = 0;
    for (size_t shot = 0; shot < shots; ++shot) {
        QStateMPS state = ghz(6);
        // A gate on distant qubits leaves the chain unsorted; the measurement sorts it first.
        state.apply_double_gate(0, 5, {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}, false,
                                GateType::SWAP);
        const std::vector<size_t> all{0, 1, 2, 3, 4, 5};
        const auto outcomes = state.apply_measure(all);
        ASSERT_EQ(state.qubit_location(), all);
        ASSERT_TRUE(
            std::all_of(outcomes.begin(), outcomes.end(), [&](size_t b) { return b == outcomes[0]; }));
        ones += outcomes[0];
    }
    expect_half(ones, shots);
}

TEST(QStateMPSMeasure, SamplesWithoutCollapseFollowTheBellPair) {
    Vantor3::seed_random_generator19937(5);
    QStateMPS bell = ghz(2);
    const auto before = bell.get_state_vector();
    // Zero shots give no samples.
    EXPECT_TRUE(bell.measure_all_noncollapsing({0, 1}, 0).empty());
    const size_t shots = 1000;
    const auto samples = bell.measure_all_noncollapsing({0, 1}, static_cast<int>(shots));
    ASSERT_EQ(samples.size(), shots);
    size_t ones = 0;
    for (const auto& sample : samples) {
        ASSERT_EQ(sample.size(), 2U);
        ASSERT_EQ(sample[0], sample[1]);
        ones += sample[0];
    }
    expect_half(ones, shots);
    // Sampling must not change the state, and neither must a refused negative count.
    EXPECT_EQ(bell.get_state_vector(), before);
    const auto negative_shots = [&] { bell.measure_all_noncollapsing({0}, -1); };
    EXPECT_EQ(test_support::error_text<std::invalid_argument>(negative_shots),
              "QStateMPS::measure_all_noncollapsing: shots is -1; a count cannot be negative.");
    EXPECT_EQ(bell.get_state_vector(), before);
}

TEST(QStateMPSMeasure, SamplesAreTheSameOnOneAndEightThreads) {
    const QStateMPS state = ghz(12);
    std::map<int, std::vector<std::vector<size_t>>> by_threads;
    for (int threads : {1, 8}) {
        const ThreadCountGuard team(threads);
        QStateMPS copy;
        // Each thread count samples from its own copy with the generator re-seeded to 99, so the
        // two runs differ only in thread count.
        copy.init_state(state);
        Vantor3::seed_random_generator19937(99);
        by_threads[threads] = copy.measure_all_noncollapsing({0, 5, 11}, 600);
    }
    EXPECT_EQ(by_threads[1], by_threads[8]);
}

TEST(QStateMPSMeasure, ANonUnitaryGateKeepsTheLocalReadOutsExact) {
    // A damped qubit of a GHZ state: the bonds must follow, or the measurement probability read from the
    // one site is wrong.
    BackendPair pair(5);
    pair.apply(Vantor3::QGate(GateType::H, {0}, {}));
    for (size_t q = 0; q + 1 < 5; ++q) {
        pair.apply(Vantor3::QGate(GateType::CNOT, {q, q + 1}, {}));
    }
    // The no-jump branch of amplitude damping, normalised by its weight, leaves unequal Schmidt values.
    const double gamma = 0.7;
    // The no-jump operator diag(1, sqrt(1 - gamma)) on GHZ keeps weight (1 + 0.3) / 2 = 0.65;
    // dividing by sqrt(0.65) restores norm 1, leaving probability 0.5 / 0.65 ≈ 0.769 for all zeros
    // and 0.15 / 0.65 ≈ 0.231 for all ones.
    const double norm = std::sqrt((2.0 - gamma) / 2.0);
    pair.apply_dense({2}, {}, {1.0 / norm, 0, 0, std::sqrt(1 - gamma) / norm}, false);
    EXPECT_LT(max_difference(pair.mps.get_state_vector(), pair.cpu_state()), 1e-12);
    for (size_t q = 0; q < 5; ++q) {
        std::vector<double> mps_probs;
        std::vector<double> cpu_probs;
        pair.mps.pmeasure({q}, mps_probs);
        pair.cpu.pmeasure({q}, cpu_probs);
        EXPECT_NEAR(mps_probs[0], cpu_probs[0], 1e-12) << q;
        // (<Z> + 1) / 2 is the probability of 0; here <Z> ≈ 0.769 - 0.231 = 0.538, which gives
        // 0.769 on every qubit.
        EXPECT_NEAR((pair.mps.expectation_value_pauli({q}).real() + 1) / 2, cpu_probs[0], 1e-12) << q;
    }
}

}  // namespace
}  // namespace mps_test
