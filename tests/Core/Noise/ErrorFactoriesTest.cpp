/*
 * Checks the single-qubit noise factories against the `KrausOracle` helpers. Each factory's Kraus
 * list must pass the completeness check against the identity, act on a random density matrix as
 * its channel formula says, and keep a stated stored form: a Pauli weight table for the Pauli-type
 * channels, raw matrices for amplitude damping. The decoherence factory is further checked for T1
 * and T2 relaxation, for the order in which it rejects bad arguments, and for its limits at
 * infinite or overflowing times. The probability factories must reject values outside [0, max_p]
 * with a message naming the factory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/KrausOracle.h"

using namespace Vantor3;
using namespace KrausOracle;

namespace {
constexpr double kTol = 1e-12;

// Compares by the largest absolute entry difference and prints both matrices on failure.
void expect_matrix_near(const Matrix& actual, const Matrix& expected, double tol = kTol) {
    EXPECT_LT((actual - expected).cwiseAbs().maxCoeff(), tol) << "actual\n"
                                                              << actual << "\nexpected\n"
                                                              << expected;
}

// `name` is the prefix expected in a factory's error message, and `max_p` is the top of its
// accepted probability range.
struct Factory {
    const char* name;
    std::function<QuantumError(double)> make;
    double max_p;
};

const std::vector<Factory>& probability_factories() {
    // Built once on first use; depolarizing accepts up to 4/3, the others up to 1.
    static const std::vector<Factory> factories = {
        {"pauli_x_error", pauli_x_error, 1.0},
        {"pauli_y_error", pauli_y_error, 1.0},
        {"pauli_z_error", pauli_z_error, 1.0},
        {"depolarizing_error", depolarizing_error, 4.0 / 3.0},
        {"amplitude_damping_error", amplitude_damping_error, 1.0},
        {"phase_damping_error", phase_damping_error, 1.0},
    };
    return factories;
}
}  // namespace

TEST(NoiseErrorFactories, EveryKrausSetIsTracePreserving) {
    for (const auto& factory : probability_factories()) {
        // Includes both range ends and `max_p`, so 1.0 appears twice for most factories.
        for (double p : {0.0, 1e-9, 0.1, 0.37, 0.5, 0.99, 1.0, factory.max_p}) {
            const QuantumError error = factory.make(p);
            EXPECT_EQ(error.qubit_num(), 1u);
            expect_matrix_near(completeness(error.karus_matrices()), Matrix::Identity(2, 2));
        }
    }
    for (double t1 : {0.5, 1.0, 7.0}) {
        // T2 runs up to 2·T1, the largest value the decoherence factory accepts.
        for (double t2_ratio : {0.01, 0.5, 1.0, 2.0}) {
            for (double t : {0.0, 0.01, 0.3, 2.0, 50.0}) {
                const QuantumError error = decoherence_error(t1, t2_ratio * t1, t);
                expect_matrix_near(completeness(error.karus_matrices()), Matrix::Identity(2, 2));
            }
        }
    }
}

TEST(NoiseErrorFactories, ChannelsActOnDensityMatricesAsTextbookFormulas) {
    std::mt19937_64 engine(21);
    const Matrix rho = random_density(2, engine);
    const Matrix identity = Matrix::Identity(2, 2);
    const double p = 0.3;
    for (char letter : {'X', 'Y', 'Z'}) {
        const auto make = letter == 'X' ? pauli_x_error : letter == 'Y' ? pauli_y_error : pauli_z_error;
        const Matrix s = pauli(letter);
        // A Pauli channel keeps rho with weight 1−p and conjugates it by the Pauli with weight p.
        expect_matrix_near(apply_channel(make(p).karus_matrices(), rho), (1 - p) * rho + p * s * rho * s);
    }
    expect_matrix_near(apply_channel(depolarizing_error(p).karus_matrices(), rho),
                       (1 - p) * rho + p * identity / 2.0);

    // Amplitude damping moves p of the excited population to the ground state and scales
    // coherences by sqrt(1−p).
    const Matrix damped = apply_channel(amplitude_damping_error(p).karus_matrices(), rho);
    EXPECT_NEAR(std::abs(damped(1, 1) - (1 - p) * rho(1, 1)), 0.0, kTol);
    EXPECT_NEAR(std::abs(damped(0, 0) - (rho(0, 0) + p * rho(1, 1))), 0.0, kTol);
    EXPECT_NEAR(std::abs(damped(0, 1) - std::sqrt(1 - p) * rho(0, 1)), 0.0, kTol);

    // Phase damping leaves populations alone and scales both coherences by sqrt(1−p).
    const Matrix dephased = apply_channel(phase_damping_error(p).karus_matrices(), rho);
    EXPECT_NEAR(std::abs(dephased(0, 0) - rho(0, 0)), 0.0, kTol);
    EXPECT_NEAR(std::abs(dephased(0, 1) - std::sqrt(1 - p) * rho(0, 1)), 0.0, kTol);
    EXPECT_NEAR(std::abs(dephased(1, 0) - std::sqrt(1 - p) * rho(1, 0)), 0.0, kTol);
}

TEST(NoiseErrorFactories, DecoherenceRelaxesPopulationsWithT1AndCoherencesWithT2) {
    std::mt19937_64 engine(22);
    const Matrix rho = random_density(2, engine);
    // The infinite-T1 case makes exp(−t/T1) equal 1, so the excited population must stay
    // unchanged.
    for (auto [t1, t2, t] : {std::tuple{1.0, 0.7, 0.4}, std::tuple{2.0, 4.0, 1.5}, std::tuple{3.0, 0.1, 0.05},
                             std::tuple{std::numeric_limits<double>::infinity(), 0.5, 1.0}}) {
        const Matrix out = apply_channel(decoherence_error(t1, t2, t).karus_matrices(), rho);
        EXPECT_NEAR(std::abs(out(1, 1) - std::exp(-t / t1) * rho(1, 1)), 0.0, kTol);
        EXPECT_NEAR(std::abs(out(0, 1) - std::exp(-t / t2) * rho(0, 1)), 0.0, kTol);
        EXPECT_NEAR(std::abs(out(1, 0) - std::exp(-t / t2) * rho(1, 0)), 0.0, kTol);
    }
}

TEST(NoiseErrorFactories, FormsTablesAndStoredMatrices) {
    using namespace std::complex_literals;
    const QuantumError x = pauli_x_error(0.36);
    EXPECT_EQ(x.error_type(), NoiseOpType::PAULI_OPS);
    EXPECT_EQ(x.error_ops(), (PauliWeights{{"X", 0.36}, {"I", 1 - 0.36}}));
    EXPECT_EQ(x.karus_matrices(), (FlatList{{0.8, 0, 0, 0.8}, {0, 0.6, 0.6, 0}}));
    EXPECT_EQ(pauli_y_error(0.36).karus_matrices()[1], (Flat{0, -0.6i, 0.6i, 0}));

    const QuantumError depolarizing = depolarizing_error(0.64);
    EXPECT_EQ(depolarizing.error_type(), NoiseOpType::PAULI_OPS);
    EXPECT_EQ(depolarizing.error_ops(),
              (PauliWeights{{"X", 0.16}, {"Y", 0.16}, {"Z", 0.16}, {"I", 1 - 3 * 0.16}}));
    EXPECT_EQ(depolarizing.karus_matrices().size(), 4u);

    // Amplitude damping stores sqrt(p) |0><1| at column 1, row 0.
    const QuantumError damping = amplitude_damping_error(0.36);
    EXPECT_EQ(damping.error_type(), NoiseOpType::KARUS_MATRICES);
    EXPECT_TRUE(damping.error_ops().empty());
    EXPECT_EQ(damping.karus_matrices(), (FlatList{{1, 0, 0, 0.8}, {0, 0, 0.6, 0}}));

    // Phase damping is stored as a Z weight of (1 − sqrt(1−p))/2. At p = 0.75 that gives (1 −
    // 0.5)/2 = 0.25, and at p = 1 it gives 0.5.
    const QuantumError phase = phase_damping_error(0.75);
    EXPECT_EQ(phase.error_type(), NoiseOpType::PAULI_OPS);
    EXPECT_DOUBLE_EQ(phase.error_ops().at("Z"), 0.25);
    EXPECT_DOUBLE_EQ(phase.error_ops().at("I"), 0.75);
    EXPECT_DOUBLE_EQ(phase_damping_error(1.0).error_ops().at("Z"), 0.5);
}

TEST(NoiseErrorFactories, OnlyDecoherenceSimplifiesItsList) {
    // At zero probability, amplitude damping and the Pauli factories keep their zero-weight
    // operator.
    EXPECT_EQ(amplitude_damping_error(0).karus_matrices().size(), 2u);
    EXPECT_EQ(pauli_x_error(0).karus_matrices().size(), 2u);
    EXPECT_EQ(pauli_x_error(0).karus_matrices()[1], (Flat{0, 0, 0, 0}));

    // Decoherence at t = 0 collapses to the identity alone.
    EXPECT_EQ(decoherence_error(1, 0.5, 0).karus_matrices(), (FlatList{{1, 0, 0, 1}}));
    // T2 = 2 T1: no pure dephasing, so only the two damping operators remain.
    const double p = 1 - std::exp(-0.5);
    const FlatList damping_only = decoherence_error(1, 2, 0.5).karus_matrices();
    ASSERT_EQ(damping_only.size(), 2u);
    EXPECT_NEAR(std::abs(damping_only[0][3] - std::sqrt(1 - p)), 0.0, kTol);
    EXPECT_NEAR(std::abs(damping_only[1][2] - std::sqrt(p)), 0.0, kTol);

    // The general case: D0F0, D0F1, D1F0, D1F1 with D1F1 = -s d |0><1|.
    const FlatList four = get_decoherence_karus_matrices(1, 0.5, 0.3);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_LT(four[3][2].real(), 0.0);
    EXPECT_LT(four[1][3].real(), 0.0);
}

TEST(NoiseErrorFactories, DecoherenceArgumentsAreCheckedInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double t1, t2, t;
        const char* message;
    };
    // The order of the checks shows in the cases with several bad arguments. {0, −1, −1} reports
    // T1 first, {1, 0, −1} reports T2 before t, and {1, 2.5, inf} reports t's finiteness before
    // the T2 ≤ 2·T1 bound. NaN fails every check as if out of range.
    const std::vector<Case> cases = {
        {0, 1, 1, "T1 must be positive."},
        {0, -1, -1, "T1 must be positive."},
        {nan, 1, 1, "T1 must be positive."},
        {1, 0, -1, "T2 must be positive."},
        {1, nan, 1, "T2 must be positive."},
        {1, 3, -0.1, "time_param must be non-negative."},
        {1, 1, nan, "time_param must be non-negative."},
        {1, 1, inf, "t must be a finite number."},
        {inf, inf, inf, "t must be a finite number."},
        {1, 2.5, inf, "t must be a finite number."},
        {1, 2.5, 1, "T2 must be less than or equal to 2 * T1."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_text([&] { decoherence_error(c.t1, c.t2, c.t); }), c.message)
            << c.t1 << " " << c.t2 << " " << c.t;
    }
}

// Relaxation times without end leave the qubit alone; a gate time so long beside them that t / T2
// overflows takes every state to |0><0|, with or without pure dephasing (T2 = 2 T1), or without
// damping (T1 endless) to its diagonal.
TEST(NoiseErrorFactories, DecoherenceAtTheEndsOfTheTimeScalesIsTheLimitingChannel) {
    const double inf = std::numeric_limits<double>::infinity();
    // With both relaxation times infinite, only the identity operator is left.
    EXPECT_EQ(decoherence_error(inf, inf, 1).karus_matrices(), (FlatList{{1, 0, 0, 1}}));
    std::mt19937_64 engine(23);
    const Matrix rho = random_density(2, engine);
    Matrix ground = Matrix::Zero(2, 2);
    ground(0, 0) = 1;
    // The pairs cover T2 = T1, T2 = 2·T1 and an infinite T1. With t = 1e300 over 1e-10, the ratio
    // overflows to infinity and the exponentials go to zero.
    for (auto [t1, t2] : {std::pair{1e-10, 1e-10}, std::pair{1e-10, 2e-10}, std::pair{inf, 1e-10}}) {
        const Matrix out = apply_channel(decoherence_error(t1, t2, 1e300).karus_matrices(), rho);
        // An infinite T1 stops damping, so only the coherences vanish and the diagonal of rho
        // survives.
        const Matrix expected = t1 == inf ? Matrix(rho.diagonal().asDiagonal()) : ground;
        EXPECT_LT((out - expected).cwiseAbs().maxCoeff(), kTol) << t1 << " " << t2 << "\n" << out;
    }
}

TEST(NoiseErrorFactories, ProbabilitiesOutsideTheirRangeAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& factory : probability_factories()) {
        // Just below zero, just above `max_p`, and NaN must all be refused.
        for (double p : {-1e-9, factory.max_p + 1e-9, nan}) {
            const std::string text = error_text([&] { factory.make(p); });
            EXPECT_EQ(text, std::string(factory.name) + ": the probability must lie in [0, " +
                                (factory.max_p == 1.0 ? "1" : "4/3") + "].")
                << p;
        }
        // `max_p` itself is accepted.
        EXPECT_NO_THROW(factory.make(factory.max_p));
    }
}
