/*
 * Tests random_seed, which mixes a clock reading and an ordinal into a 64-bit seed, and
 * fresh_random_seed, called with no arguments. The tests check that ordinals under one reading
 * never collide, that neighbouring inputs flip many bits, and that threads released together by a
 * latch get no repeated seed.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "Core/Utilities/RandomSeed.h"

using namespace Vantor3;

TEST(RandomSeed, OneClockReadingGivesEveryOrdinalItsOwnSeed) {
    for (const std::uint64_t clock :
         {std::uint64_t{0}, std::uint64_t{1765000000123456789}, ~std::uint64_t{0}}) {
        std::set<std::uint64_t> seeds;
        for (std::uint64_t ordinal = 0; ordinal < 4096; ++ordinal) {
            seeds.insert(random_seed(clock, ordinal));
        }
        // 4096 distinct seeds means no two ordinals from 0 to 4095 collide under that reading.
        EXPECT_EQ(seeds.size(), 4096U) << clock;
    }
}

TEST(RandomSeed, NeighbouringReadingsAndOrdinalsGiveUnrelatedSeeds) {
    // A seed differing from its neighbour in a few bits would start Mersenne Twisters that stay alike for a
    // while; a good mix flips about half of the 64 bits.
    for (std::uint64_t step = 0; step < 64; ++step) {
        const int by_ordinal = std::popcount(random_seed(1000, step) ^ random_seed(1000, step + 1));
        const int by_clock = std::popcount(random_seed(1000 + step, 7) ^ random_seed(1001 + step, 7));
        // More than 12 of the 64 bits must differ, against about 32 for a good mix.
        EXPECT_GT(by_ordinal, 12) << step;
        EXPECT_GT(by_clock, 12) << step;
    }
}

TEST(RandomSeed, ThreadsStartedTogetherGetDistinctSeeds) {
    constexpr int threads = 8;
    constexpr int seeds_per_thread = 64;
    std::vector<std::vector<std::uint64_t>> drawn(threads);
    // Each thread waits at the latch until all eight arrive, so their first calls start together.
    std::latch start(threads);
    {
        std::vector<std::jthread> team;
        for (int t = 0; t < threads; ++t) {
            team.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int i = 0; i < seeds_per_thread; ++i) {
                    drawn[static_cast<size_t>(t)].push_back(fresh_random_seed());
                }
            });
        }
    }
    std::set<std::uint64_t> seeds;
    for (const auto& own : drawn) {
        seeds.insert(own.begin(), own.end());
    }
    // 8 threads times 64 calls gives 512 seeds, all of which must differ, across threads as well
    // as within one.
    EXPECT_EQ(seeds.size(), static_cast<size_t>(threads * seeds_per_thread));
}
