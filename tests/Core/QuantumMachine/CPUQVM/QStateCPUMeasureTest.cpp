/*
 * Tests how QStateCPU measures, in both double and float precision. It covers sampling one or
 * several qubits, collapse, replay under a fixed seed of the shared 19937 engine, marginal
 * probabilities from pmeasure, and Kraus weights from get_expectation_value. Each is checked
 * against a dense reference built from projectors and matrices acting on a copy of the state.
 * Tests seed the engine before they draw, so outcomes are reproducible. Between shots, the
 * argument-free init_state() restarts from the held initial state, because every measurement
 * collapses the amplitudes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/Kernels/MeasureKernels.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/StateTestSupport.h"
#include "Core/QuantumMachine/RandomGenerator.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"

using namespace Vantor3;
using namespace test_support;
using Qubits = std::vector<size_t>;

namespace {

// Probability of each outcome of the listed qubits from products of projectors: bit i of an outcome is
// the value of qubits[i]. A qubit beyond the state is always 0.
std::vector<double> dense_marginals(const Vec& psi, std::size_t n, const Qubits& qubits) {
    // Holds 2^k entries, one per outcome of the k listed qubits; for qubits {1, 3}, outcome 2
    // (binary 10) means qubit 1 reads 0 and qubit 3 reads 1.
    std::vector<double> probs(std::size_t{1} << qubits.size());
    for (std::size_t outcome = 0; outcome < probs.size(); ++outcome) {
        // Starting from the identity lets the loop multiply in one projector per listed qubit; a
        // repeated qubit whose two bits disagree multiplies P0 by P1, which is zero, so that
        // outcome gets probability 0.
        Mat projection = identity(n);
        for (std::size_t i = 0; i < qubits.size(); ++i) {
            const int bit = static_cast<int>((outcome >> i) & 1);
            if (qubits[i] < n) {
                projection = projection * on_qubit(projector(bit), qubits[i], n);
            } else if (bit == 1) {
                projection.setZero();
            }
        }
        // The Born probability is the squared norm of the projected, unnormalised state.
        probs[outcome] = (projection * psi).squaredNorm();
    }
    return probs;
}

template <typename T>
class QStateCPUMeasurement : public ::testing::Test {};
using Precisions = ::testing::Types<double, float>;
// Every typed test below runs once with TypeParam = double and once with float.
TYPED_TEST_SUITE(QStateCPUMeasurement, Precisions);

// Born rule: the frequency of outcome 1 lies within 6 standard deviations of ||P1 psi||^2, and every
// collapsed state is the normalised projection.
TYPED_TEST(QStateCPUMeasurement, OutcomesFollowTheBornRuleAndCollapseNormalises) {
    constexpr std::size_t n = 3;
    // With p1 = 0.5, sigma = sqrt(0.25 / 20000) ≈ 0.0035, so the allowed band is about ±0.021.
    constexpr int shots = 20000;
    // This generator only fixes the random test state; the measurement draws come from the engine
    // seeded on the next line.
    std::mt19937_64 rng(31);
    const Vec psi = random_state(n, rng);
    seed_random_generator19937(4242);
    auto state = started_state<TypeParam>(psi, n);
    for (std::size_t q = 0; q < n; ++q) {
        // P_b psi on qubit q, left unnormalised; its squared norm is the probability of reading b.
        const Vec projected[2] = {on_qubit(projector(0), q, n) * psi,
                                          on_qubit(projector(1), q, n) * psi};
        const double p1 = projected[1].squaredNorm();
        int ones = 0;
        for (int shot = 0; shot < shots; ++shot) {
            state.init_state();
            const bool outcome = state.apply_measure(q);
            ones += outcome ? 1 : 0;
            // The collapse is compared on the first 50 shots only; in double precision
            // get_state_vector hands the amplitudes out, and the next init_state() rebuilds them.
            if (shot < 50) {
                const Vec expected = projected[outcome ? 1 : 0].normalized();
                const Vec actual = to_dense(state.get_state_vector());
                EXPECT_LT((actual - expected).cwiseAbs().maxCoeff(), tolerance<TypeParam>()) << q;
            }
        }
        // Binomial standard deviation of the observed frequency of ones over the shots.
        const double sigma = std::sqrt(p1 * (1 - p1) / shots);
        EXPECT_NEAR(static_cast<double>(ones) / shots, p1, 6 * sigma) << "qubit " << q;
    }
}

TYPED_TEST(QStateCPUMeasurement, SeededMeasurementsReplayAndDrawOncePerQubit) {
    constexpr std::size_t n = 4;
    std::mt19937_64 rng(32);
    QStateCPU<TypeParam> state;
    state.init_state(n, to_std(random_state(n, rng)));
    // The lambda reseeds with 99 on every call, so two calls must yield the same 120 outcomes (40
    // shots of 3 qubits).
    const auto outcomes = [&] {
        seed_random_generator19937(99);
        std::vector<size_t> all;
        for (int shot = 0; shot < 40; ++shot) {
            state.init_state();
            const std::vector<size_t> drawn = state.apply_measure(Qubits{2, 0, 3});
            all.insert(all.end(), drawn.begin(), drawn.end());
        }
        return all;
    };
    EXPECT_EQ(outcomes(), outcomes());

    // One engine output per measured qubit, none for an empty list.
    seed_random_generator19937(5);
    state.init_state();
    state.apply_measure(1);
    state.apply_measure(Qubits{});
    // If measuring one qubit takes one engine output and an empty list takes none, the next draw
    // is the engine's second output after seeding 5.
    const double after_one_measurement = random_generator19937(0, 1);
    seed_random_generator19937(5);
    // The first output after seeding 5, used below to predict an outcome.
    const double first = random_generator19937(0, 1);
    EXPECT_EQ(random_generator19937(0, 1), after_one_measurement);

    // The outcome is 1 exactly when the draw lies above p0 (here p0 = 1/4).
    seed_random_generator19937(5);
    // Amplitudes 0.5 and i·sqrt(0.75) give p0 = 0.25 and p1 = 0.75.
    state.init_state(1, {{0.5, 0}, {0, std::sqrt(0.75)}});
    EXPECT_EQ(state.apply_measure(0), first > 0.25);
}

TYPED_TEST(QStateCPUMeasurement, CertainOutcomesKeepTheirAmplitudes) {
    seed_random_generator19937(6);
    // The even state has weight only where qubit 0 is 0, and the odd state only where it is 1, so
    // each measurement of qubit 0 is certain.
    const std::vector<Complex> even = {{0.5, 0},  {0, 0}, {0, 0.5}, {0, 0},
                                       {-0.5, 0}, {0, 0}, {0.5, 0}, {0, 0}};
    const std::vector<Complex> odd = {{0, 0}, {0.5, 0},  {0, 0}, {0, 0.5},
                                      {0, 0}, {-0.5, 0}, {0, 0}, {0.5, 0}};
    QStateCPU<TypeParam> state;
    for (int shot = 0; shot < 100; ++shot) {
        state.init_state(3, even);
        EXPECT_FALSE(state.apply_measure(0));
        // Exact equality: a certain outcome leaves every amplitude unchanged bit for bit.
        EXPECT_EQ(state.get_state_vector(), even);
        state.init_state(3, odd);
        EXPECT_TRUE(state.apply_measure(0));
        EXPECT_EQ(state.get_state_vector(), odd);
    }
    // A state without weight on either outcome stays finite.
    state.init_state(1, {{0, 0}, {0, 0}});
    // With p0 = 0 the outcome is 1, and the zero amplitudes are kept as they are rather than
    // divided by a zero norm.
    EXPECT_TRUE(state.apply_measure(0));
    EXPECT_EQ(state.get_state_vector(), (std::vector<Complex>{0, 0}));
}

// Outcome 0 with p0 = 0 is chosen only by a draw of exactly 0, which must not pick it.
TEST(QStateCPUMeasureOutcome, AnOutcomeOfZeroWeightIsNeverChosen) {
    using Kernels::measurement_outcome;
    // The first argument is p0 and the second the draw. The result is 1 when the draw exceeds p0
    // and also when p0 is 0. A draw equal to p0 = 0.5 gives 0, and with p0 = 1 any draw below 1
    // gives 0.
    EXPECT_TRUE(measurement_outcome(0.0, 0.0));
    EXPECT_FALSE(measurement_outcome(0.5, 0.5));
    EXPECT_TRUE(measurement_outcome(0.5, 0.5000001));
    EXPECT_FALSE(measurement_outcome(1.0, 0.9999999999999999));
}

TYPED_TEST(QStateCPUMeasurement, GhzQubitsAgreeAndResetReturnsToZero) {
    seed_random_generator19937(7);
    // GHZ state: amplitude 1/sqrt(2) on |000> and on |111>.
    const double a = std::sqrt(0.5);
    QStateCPU<TypeParam> state;
    state.init_state(3, {{a, 0}, 0, 0, 0, 0, 0, 0, {a, 0}});
    int all_ones = 0;
    for (int shot = 0; shot < 200; ++shot) {
        state.init_state();
        const std::vector<size_t> bits = state.apply_measure(Qubits{0, 2, 1});
        // After the first qubit collapses the state, the other two are fixed, whatever order the
        // list gives.
        EXPECT_TRUE(bits[0] == bits[1] && bits[1] == bits[2]);
        all_ones += static_cast<int>(bits[0]);
    }
    // With p = 0.5 over 200 shots, both outcomes must appear.
    EXPECT_GT(all_ones, 0);
    EXPECT_LT(all_ones, 200);
    // A repeated qubit is accepted and yields one entry for each time it is listed.
    EXPECT_EQ(state.apply_measure(Qubits{1, 1}).size(), 2U);

    state.init_state(1, {{0, 0}, {1, 0}});
    // Reset moves |1> to |0>, giving exactly amplitude 1 at index 0.
    state.reset(0);
    EXPECT_EQ(state.get_state_vector(), (std::vector<Complex>{1, 0}));
    for (int shot = 0; shot < 20; ++shot) {
        // From |+>, reset must end in |0> with phase +1, whichever outcome the internal draw gave.
        state.init_state(1, {{a, 0}, {a, 0}});
        state.reset(0);
        const std::vector<Complex> after = state.get_state_vector();
        EXPECT_NEAR(std::abs(after[0] - Complex(1, 0)), 0.0, tolerance<TypeParam>());
        EXPECT_EQ(after[1], Complex(0, 0));
    }
}

TYPED_TEST(QStateCPUMeasurement, MarginalsMatchDenseProjections) {
    constexpr std::size_t n = 4;
    std::mt19937_64 rng(33);
    const Vec psi = random_state(n, rng);
    auto state = started_state<TypeParam>(psi, n);
    // The lists cover reordered, repeated and out-of-range qubits (5 and 6 in a 4-qubit state),
    // which the reference treats as always 0.
    for (const Qubits& qubits : {Qubits{0, 1, 2, 3}, Qubits{2}, Qubits{1, 3}, Qubits{3, 1}, Qubits{2, 0, 3},
                                 Qubits{1, 1}, Qubits{3, 3, 0}, Qubits{0, 5}, Qubits{6, 2}}) {
        std::vector<double> probs;
        state.pmeasure(qubits, probs);
        const std::vector<double> expected = dense_marginals(psi, n, qubits);
        ASSERT_EQ(probs.size(), expected.size());
        double total = 0;
        for (std::size_t i = 0; i < probs.size(); ++i) {
            EXPECT_NEAR(probs[i], expected[i], tolerance<TypeParam>()) << qubits[0] << " outcome " << i;
            total += probs[i];
        }
        // The total stays 1 even for repeated qubits, since inconsistent outcomes carry 0.
        EXPECT_NEAR(total, 1.0, tolerance<TypeParam>());
    }
    // The state is only read.
    const std::vector<Complex> after = state.get_state_vector();
    // pmeasure must leave the amplitudes as they were.
    EXPECT_LT((to_dense(after) - psi).cwiseAbs().maxCoeff(), tolerance<TypeParam>());
}

TYPED_TEST(QStateCPUMeasurement, MarginalsAddIntoTheCallersVector) {
    const double a = std::sqrt(0.5);
    QStateCPU<TypeParam> bell;
    // Weight sits only on |00> and |11>, so both qubit orders give {0.5, 0, 0, 0.5}.
    bell.init_state(2, {{a, 0}, 0, 0, {a, 0}});
    for (const Qubits& qubits : {Qubits{0, 1}, Qubits{1, 0}}) {
        std::vector<double> probs;
        bell.pmeasure(qubits, probs);
        ASSERT_EQ(probs.size(), 4U);
        EXPECT_NEAR(probs[0], 0.5, tolerance<TypeParam>());
        EXPECT_EQ(probs[1], 0.0);
        EXPECT_EQ(probs[2], 0.0);
        EXPECT_NEAR(probs[3], 0.5, tolerance<TypeParam>());
    }
    QStateCPU<TypeParam> basis;
    // Amplitude index 2 means qubit 1 is 1 and qubit 0 is 0.
    basis.init_state(2, {0, 0, 1, 0});
    std::vector<double> probs;
    basis.pmeasure(Qubits{1}, probs);
    EXPECT_EQ(probs, (std::vector<double>{0, 1}));
    probs.clear();
    // For the list {1, 0}, bit 0 of the outcome is qubit 1 (=1) and bit 1 is qubit 0 (=0), so all
    // weight goes to outcome 1.
    basis.pmeasure(Qubits{1, 0}, probs);
    EXPECT_EQ(probs, (std::vector<double>{0, 1, 0, 0}));

    std::vector<double> prefilled = {1, 1};
    // pmeasure adds into entries already present: {1, 1} + {0, 1} = {1, 2}.
    basis.pmeasure(Qubits{1}, prefilled);
    EXPECT_EQ(prefilled, (std::vector<double>{1, 2}));

    QStateCPU<TypeParam> unnormalised;
    unnormalised.init_state(1, {{1, 0}, {0, 1}});
    std::vector<double> norm;
    // An empty list has one outcome whose weight is the squared norm: |1|^2 + |i|^2 = 2.
    unnormalised.pmeasure(Qubits{}, norm);
    EXPECT_EQ(norm, (std::vector<double>{2}));

    std::vector<double> untouched = {3};
    // Both 64 qubits and a qubit index of 64 are rejected before the caller's vector is touched.
    EXPECT_EQ(error_text([&] { basis.pmeasure(Qubits(64, 0), untouched); }),
              "QStateCPU: pmeasure takes fewer than 64 qubits, each below 64");
    EXPECT_EQ(error_text([&] { basis.pmeasure(Qubits{64}, untouched); }),
              "QStateCPU: pmeasure takes fewer than 64 qubits, each below 64");
    EXPECT_EQ(untouched, (std::vector<double>{3}));
}

// A sum takes the same additions in the same order on any team: measurement probabilities and Kraus
// weights, and with them every seeded run, do not depend on the thread count.
TYPED_TEST(QStateCPUMeasurement, SumsAreBitIdenticalOnEveryTeam) {
    // 2^12 = 4096 amplitudes, more than the 512 items at which loops take the whole team.
    constexpr std::size_t n = 12;
    std::mt19937_64 rng(34);
    const Vec psi = random_state(n, rng);
    const Mat k2 = random_matrix(2, rng);
    const Mat k4 = random_matrix(4, rng);
    // The guard fixes the thread count while one run of the lambda builds and sums a fresh state.
    const auto sums = [&](int threads) {
        ThreadCountGuard team(threads);
        QStateCPU<TypeParam> state;
        state.init_state(n, to_std(psi));
        std::vector<double> values;
        state.pmeasure(Qubits{0, 4, 11}, values);
        FlatMatrix one = flatten(k2);
        values.push_back(state.get_expectation_value({9}, one));
        FlatMatrix two = flatten(k4);
        values.push_back(state.get_expectation_value({3, 10}, two));
        return values;
    };
    const std::vector<double> serial = sums(1);
    // Bitwise equality, not a tolerance, across 1, 2 and 8 threads.
    EXPECT_EQ(sums(2), serial);
    EXPECT_EQ(sums(8), serial);
    // The first eight values are the 2^3 marginals of qubits {0, 4, 11}, so they sum to 1.
    EXPECT_NEAR(serial[0] + serial[1] + serial[2] + serial[3] + serial[4] + serial[5] + serial[6] + serial[7],
                1.0, tolerance<TypeParam>());
}

TYPED_TEST(QStateCPUMeasurement, KrausWeightIsTheNormOfTheImage) {
    constexpr std::size_t n = 3;
    std::mt19937_64 rng(35);
    const Vec psi = random_state(n, rng);
    auto state = started_state<TypeParam>(psi, n);
    // A snapshot to show that the expectation values below only read the state.
    const std::vector<std::complex<TypeParam>> before = state.current_state();

    const Mat k2 = random_matrix(2, rng);
    FlatMatrix one = flatten(k2);
    // The weight is ||K psi||^2 with K acting on qubit 1, compared with ten times the usual
    // tolerance.
    EXPECT_NEAR(state.get_expectation_value({1}, one), (on_qubit(k2, 1, n) * psi).squaredNorm(),
                10 * tolerance<TypeParam>());
    // Two qubits: the first listed qubit is the low bit of the matrix index.
    const Mat k4 = random_matrix(4, rng);
    FlatMatrix two = flatten(k4);
    EXPECT_NEAR(state.get_expectation_value({2, 0}, two), (on_qubits(k4, Qubits{2, 0}, n) * psi).squaredNorm(),
                10 * tolerance<TypeParam>());
    // The one-qubit identity leaves the full norm, 1, as the weight.
    FlatMatrix identity2 = flatten(identity(1));
    EXPECT_NEAR(state.get_expectation_value({0}, identity2), 1.0, tolerance<TypeParam>());
    FlatMatrix zero_projector = flatten(projector(0));
    EXPECT_NEAR(state.get_expectation_value({2}, zero_projector),
                (on_qubit(projector(0), 2, n) * psi).squaredNorm(), tolerance<TypeParam>());
    // The flattened matrix is passed by non-const reference, yet it must come back unchanged.
    EXPECT_EQ(one, flatten(k2)) << "the matrix is read, not daggered";
    EXPECT_EQ(state.current_state(), before);

    for (const Qubits& qubits : {Qubits{}, Qubits{0, 1, 2}}) {
        // Both an empty list and three qubits with a 4x4 matrix are rejected; stderr carries the
        // message prefixed with the method name.
        testing::internal::CaptureStderr();
        EXPECT_EQ(error_text([&] { state.get_expectation_value(qubits, two); }),
                  "get_expectation_value error");
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_NE(line.find("get_expectation_value get_expectation_value error"), std::string::npos) << line;
    }
    EXPECT_EQ(error_text([&] {
                  state.get_expectation_value({0, 0}, two);
              }),
              "Error: target qubit 0 is repeated.");
    EXPECT_EQ(error_text([&] { state.get_expectation_value({3}, one); }),
              "Error: qubit 3 is out of range for 3 qubits.");
    // None of the refused calls changes the amplitudes.
    EXPECT_EQ(state.current_state(), before);
}

TYPED_TEST(QStateCPUMeasurement, MeasuringOutsideTheStateIsRefused) {
    QStateCPU<TypeParam> state;
    state.init_state(2, {{1, 0}, 0, 0, 0});
    EXPECT_EQ(error_text([&] { state.apply_measure(2); }), "Error: qubit 2 is out of range for 2 qubits.");
    EXPECT_EQ(error_text([&] {
                  state.apply_measure(Qubits{0, 5});
              }),
              "Error: qubit 5 is out of range for 2 qubits.");
    EXPECT_EQ(state.current_state(), (std::vector<std::complex<TypeParam>>{1, 0, 0, 0}));
    // In double precision this read-out moves the amplitudes away, so with a count of 2 there are
    // 0 amplitudes and measuring demands a fresh start; float copies, so only double is checked.
    state.get_state_vector();
    state.set_qubits_num(2);
    if constexpr (std::is_same_v<TypeParam, double>) {
        EXPECT_EQ(
            error_text([&] { state.apply_measure(0); }),
            "Error: the state vector holds 0 amplitudes, which is not 2^2: start the state first.");
    }
}

}  // namespace
