/*
 * Tests NameGenerator::generate, which returns the prefix, an underscore and a counter kept per
 * prefix starting at 0. It also checks that concurrent calls on one prefix neither repeat nor skip
 * a number, and that circuits and programs built on many threads all get distinct names.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "Core/QuantumCircuit/NameGenerator.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

using namespace Vantor3;

// The prefixes are used nowhere else here, so each counter is still at 0 when the test starts; a
// different prefix does not advance another's counter.
TEST(NameGeneratorNames, PrefixUnderscoreAndACounterPerPrefix) {
    EXPECT_EQ(NameGenerator::generate("NameGeneratorTestA"), "NameGeneratorTestA_0");
    EXPECT_EQ(NameGenerator::generate("NameGeneratorTestA"), "NameGeneratorTestA_1");
    EXPECT_EQ(NameGenerator::generate("NameGeneratorTestB"), "NameGeneratorTestB_0");
    EXPECT_EQ(NameGenerator::generate("NameGeneratorTestA"), "NameGeneratorTestA_2");
}

TEST(NameGeneratorNames, UniqueAndGaplessUnderConcurrentGeneration) {
    constexpr int thread_count = 8;
    constexpr int per_thread = 2000;
    std::vector<std::vector<std::string>> names(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        // Each thread writes only its own vector, so the results need no lock; only the generator
        // is shared.
        threads.emplace_back([&names, t] {
            for (int i = 0; i < per_thread; ++i) {
                names[t].push_back(NameGenerator::generate("NameGeneratorConcurrent"));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::string> all;
    for (const auto& list : names) {
        all.insert(list.begin(), list.end());
    }
    // 8 threads of 2000 calls give 16000 names. Combined with the loop below, every number from 0
    // through 15999 must appear, so no counter value was lost or handed out twice.
    ASSERT_EQ(all.size(), size_t{thread_count * per_thread});
    for (int n = 0; n < thread_count * per_thread; ++n) {
        EXPECT_TRUE(all.count("NameGeneratorConcurrent_" + std::to_string(n))) << n;
    }
}

TEST(NameGeneratorNames, CircuitsAndProgramsBuiltOnManyThreadsGetDistinctNames) {
    constexpr int thread_count = 6;
    std::vector<std::vector<std::string>> names(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&names, t] {
            for (int i = 0; i < 200; ++i) {
                names[t].push_back(QCircuit().name());
                names[t].push_back(QProg(2).name());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::string> all;
    for (const auto& list : names) {
        all.insert(list.begin(), list.end());
    }
    // Each thread makes 200 circuits and 200 programs, so all 6 × 400 = 2400 names must differ,
    // circuit names and program names included.
    EXPECT_EQ(all.size(), size_t{thread_count * 400});
}
