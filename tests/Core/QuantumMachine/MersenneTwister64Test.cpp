/*
 * Checks that MersenneTwister64 yields, output for output, what std::mt19937_64 yields from the
 * same seed. It is drawn one call at a time and also in runs through generate. The test also
 * checks that seed() restarts the sequence. standard_outputs supplies the reference sequence from
 * the standard engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "Core/QuantumMachine/MersenneTwister64.h"

using Vantor3::MersenneTwister64;

namespace {

std::vector<std::uint64_t> standard_outputs(std::uint64_t seed, std::size_t count) {
    std::mt19937_64 standard(seed);
    std::vector<std::uint64_t> outputs(count);
    for (std::uint64_t& output : outputs) {
        output = standard();
    }
    return outputs;
}

}  // namespace

// Output for output the standard engine, across several refills of the state, one at a time and in runs
// that start and end anywhere within a refill.
TEST(MersenneTwister64, OutputsAreThoseOfTheStandardEngine) {
    constexpr std::size_t count = 2000;
    // The seeds include zero, the engine's default seed and all bits set.
    for (const std::uint64_t seed : {std::uint64_t{0}, MersenneTwister64::default_seed, std::uint64_t{20261213},
                                     ~std::uint64_t{0}}) {
        const std::vector<std::uint64_t> expected = standard_outputs(seed, count);
        MersenneTwister64 single(seed);
        std::vector<std::uint64_t> one_at_a_time(count);
        for (std::uint64_t& output : one_at_a_time) {
            output = single();
        }
        EXPECT_EQ(one_at_a_time, expected) << "seed " << seed;

        MersenneTwister64 runs(seed);
        std::vector<std::uint64_t> in_runs(count);
        std::size_t done = 0;
        // Run lengths 1, 4, 13, 40, 121, 364 and 1093 end at 1, 5, 18, 58, 179, 543 and 1636
        // outputs, and the last run is cut to the 364 left, so the run boundaries fall at varied
        // offsets of the 312-word state.
        for (std::size_t run = 1; done < count; run = run * 3 + 1) {
            const std::size_t length = std::min(run, count - done);
            // The identity transform makes generate write the raw outputs.
            runs.generate(in_runs.data() + done, length, [](std::uint64_t output) { return output; });
            done += length;
        }
        EXPECT_EQ(in_runs, expected) << "seed " << seed;
    }
    MersenneTwister64 reseeded(1);
    reseeded();
    // Reseeding after a draw must restart at the first output for seed 7.
    reseeded.seed(7);
    EXPECT_EQ(reseeded(), standard_outputs(7, 1)[0]);
}
