#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Core/QuantumMachine/MachineErrors.h"
#include "Core/QuantumMachine/OutcomeSampling.h"
#include "Core/QuantumMachine/RandomGenerator.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Support/ErrorCapture.h"

using namespace Vantor3;
using executor::OutcomeCount;
using executor::sample_outcome_counts;

namespace {

// Inverse transform one draw at a time, by a linear walk over the weights: the index whose interval of
// the running sum of positive weights holds u * total, or the last positive one when rounding puts the
// draw beyond every sum.
std::vector<size_t> reference_tally(const std::vector<double>& weights, size_t shots, std::uint64_t seed) {
    double total = 0.0;
    for (double w : weights) {
        total += w > 0.0 ? w : 0.0;
    }
    std::vector<size_t> tally(weights.size(), 0);
    seed_random_generator19937(seed);
    for (size_t shot = 0; shot < shots; ++shot) {
        const double target = random_generator19937(0.0, 1.0) * total;
        double sum = 0.0;
        size_t picked = weights.size();
        size_t last_positive = 0;
        for (size_t i = 0; i < weights.size() && picked == weights.size(); ++i) {
            if (weights[i] > 0.0) {
                sum += weights[i];
                last_positive = i;
                if (sum > target) {
                    picked = i;
                }
            }
        }
        ++tally[picked == weights.size() ? last_positive : picked];
    }
    return tally;
}

std::vector<size_t> tally_of(const std::vector<OutcomeCount>& drawn, size_t size) {
    std::vector<size_t> tally(size, 0);
    for (const auto& [outcome, count] : drawn) {
        tally.at(outcome) = count;
    }
    return tally;
}

std::vector<double> random_weights(size_t size, double zero_share, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::exponential_distribution<double> exponential;
    std::uniform_real_distribution<double> unit;
    std::vector<double> weights(size);
    for (double& w : weights) {
        w = unit(rng) < zero_share ? 0.0 : exponential(rng);
    }
    return weights;
}

}  // namespace

// The guided search must pick what the plain inverse transform picks for every draw of the seeded
// sequence, including when the table has fewer buckets than entries and around runs of zero weight.
TEST(OutcomeSampling, TallyEqualsTheInverseTransformOfTheSameDraws) {
    struct Case {
        std::string name;
        std::vector<double> weights;
        size_t shots;
    };
    std::vector<double> tiny_and_huge(64, 1e-300);
    tiny_and_huge[17] = 1e300;
    tiny_and_huge[63] = 0.0;
    const std::vector<Case> cases{
        {"one positive entry among zeros", {0.0, 0.0, 0.7, 0.0}, 1000},
        {"zeros at both ends and between", {0.0, 0.25, 0.0, 0.0, 0.5, 0.25, 0.0}, 20000},
        {"negative entries count as zero", {0.3, -0.2, 0.3, -1.0, 0.4}, 20000},
        {"tiny weights beside a huge one", tiny_and_huge, 5000},
        {"a few entries, some too small to move the sum", {1e-300, 1.0, 1e-300, 0.0, 1e-300, 0.5}, 20000},
        {"fewer shots than entries", random_weights(1 << 12, 0.3, 7), 100},
        {"many shots over many entries", random_weights(1 << 10, 0.3, 8), 50000},
        {"mostly zero", random_weights(1 << 10, 0.99, 9), 50000},
        {"many outcomes, mostly zero", random_weights(1 << 13, 0.85, 10), 50000},
        {"a quarter positive", random_weights(1 << 12, 0.75, 11), 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed_random_generator19937(1234);
        const std::vector<OutcomeCount> drawn = sample_outcome_counts(c.weights, c.shots);
        EXPECT_EQ(tally_of(drawn, c.weights.size()), reference_tally(c.weights, c.shots, 1234));
        size_t total = 0;
        for (size_t k = 0; k < drawn.size(); ++k) {
            EXPECT_GT(c.weights[drawn[k].outcome], 0.0);
            EXPECT_GT(drawn[k].count, 0U);
            if (k > 0) {
                EXPECT_LT(drawn[k - 1].outcome, drawn[k].outcome);
            }
            total += drawn[k].count;
        }
        EXPECT_EQ(total, c.shots);
    }
}

TEST(OutcomeSampling, NoWeightFailsUnlessNoShotIsDrawn) {
    EXPECT_TRUE(sample_outcome_counts({0.0, 0.0}, 0).empty());
    for (const std::vector<double>& weights : {std::vector<double>{}, std::vector<double>{0.0, -1.0, 0.0}}) {
        EXPECT_THROW_WITH(sample_outcome_counts(weights, 3), std::runtime_error, machine_errors::shots_without_weight);
    }
}

// Spreading the same weights among many zeros turns a dense distribution into a sparse one; the draws of
// one seed must pick the same weight either way, draw for draw (a single shot per seed shows each pick).
TEST(OutcomeSampling, SparseWeightsPickWhatTheSameWeightsPickDense) {
    const std::vector<double> dense = random_weights(2048, 0.0, 12);
    constexpr size_t spread = 16;
    std::vector<double> sparse(dense.size() * spread, 0.0);
    for (size_t k = 0; k < dense.size(); ++k) {
        sparse[k * spread + 3] = dense[k];
    }
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        seed_random_generator19937(seed);
        const std::vector<OutcomeCount> from_dense = sample_outcome_counts(dense, 1);
        seed_random_generator19937(seed);
        const std::vector<OutcomeCount> from_sparse = sample_outcome_counts(sparse, 1);
        ASSERT_EQ(from_sparse.size(), 1U);
        EXPECT_EQ(from_sparse[0].outcome, from_dense[0].outcome * spread + 3) << "seed " << seed;
    }
    seed_random_generator19937(99);
    const std::vector<size_t> dense_tally = tally_of(sample_outcome_counts(dense, 100000), dense.size());
    seed_random_generator19937(99);
    const std::vector<size_t> sparse_tally = tally_of(sample_outcome_counts(sparse, 100000), sparse.size());
    for (size_t k = 0; k < dense.size(); ++k) {
        EXPECT_EQ(sparse_tally[k * spread + 3], dense_tally[k]) << "weight " << k;
    }
}

// Each count of a few outcomes among 2^20 zero weights lies within five standard deviations of its
// binomial mean.
TEST(OutcomeSampling, SparseCountsFollowTheirProbabilities) {
    struct Case {
        std::string name;
        std::vector<std::pair<size_t, double>> outcomes;
    };
    const std::vector<Case> cases{
        {"two ends, as a GHZ state", {{0, 0.5}, {(1U << 20) - 1, 0.5}}},
        {"uneven, in the middle", {{5, 0.05}, {4096, 0.15}, {700000, 0.8}}},
    };
    constexpr size_t shots = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> weights(size_t{1} << 20, 0.0);
        for (const auto& [outcome, p] : c.outcomes) {
            weights[outcome] = p;
        }
        seed_random_generator19937(2026);
        const std::vector<OutcomeCount> drawn = sample_outcome_counts(weights, shots);
        ASSERT_EQ(drawn.size(), c.outcomes.size());
        for (size_t k = 0; k < drawn.size(); ++k) {
            const auto [outcome, p] = c.outcomes[k];
            EXPECT_EQ(drawn[k].outcome, outcome);
            const double mean = p * static_cast<double>(shots);
            EXPECT_NEAR(static_cast<double>(drawn[k].count), mean, 5.0 * std::sqrt(mean * (1.0 - p)));
        }
    }
}
