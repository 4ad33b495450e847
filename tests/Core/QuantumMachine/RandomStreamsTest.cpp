#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/Noise/NoiseRandom.h"
#include "Core/QuantumMachine/RandomGenerator.h"
#include "Core/QuantumMachine/RandomGeneratorBlock.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/QuantumMachine/ReadOutRandom.h"

using namespace Vantor3;

namespace {

// One per-thread engine of the library: how a draw is taken from it and how a test reseeds it.
struct ThreadEngine {
    std::string name;
    std::function<double()> draw;
    std::function<void(std::uint64_t)> seed;
};

const std::vector<ThreadEngine>& thread_engines() {
    static const std::vector<ThreadEngine> engines = {
        {"measurement", [] { return random_generator19937(0.0, 1.0); },
         [](std::uint64_t s) { seed_random_generator19937(s); }},
        {"read-out", [] { return read_out_uniform(); }, [](std::uint64_t s) { seed_read_out_engine(s); }},
        {"noise", [] { return static_cast<double>(noise_circuit_engine()()); },
         [](std::uint64_t s) { noise_circuit_engine().seed(s); }},
    };
    return engines;
}

using Draws = std::vector<double>;

Draws draws_of(const ThreadEngine& engine, int count) {
    Draws draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(engine.draw());
    }
    return draws;
}

// Runs body on `threads` new threads released at the same moment, so that their engines are created within
// the same few clock ticks, and returns what each drew.
std::vector<Draws> draws_of_threads_started_together(int threads, const std::function<Draws()>& body) {
    std::vector<Draws> drawn(static_cast<size_t>(threads));
    std::latch start(threads);
    {
        std::vector<std::jthread> team;
        for (int t = 0; t < threads; ++t) {
            team.emplace_back([&, t] {
                start.arrive_and_wait();
                drawn[static_cast<size_t>(t)] = body();
            });
        }
    }
    return drawn;
}

}  // namespace

TEST(RandomStreams, ThreadsStartedTogetherDrawDifferentSequences) {
    for (const ThreadEngine& engine : thread_engines()) {
        const std::vector<Draws> drawn =
            draws_of_threads_started_together(8, [&] { return draws_of(engine, 16); });
        for (size_t a = 0; a < drawn.size(); ++a) {
            for (size_t b = a + 1; b < drawn.size(); ++b) {
                EXPECT_NE(drawn[a], drawn[b]) << engine.name << ": threads " << a << " and " << b;
            }
        }
    }
}

TEST(RandomStreams, ASeededThreadReplaysItsDrawsOnAnyThread) {
    for (const ThreadEngine& engine : thread_engines()) {
        engine.seed(20261212);
        const Draws here = draws_of(engine, 16);
        engine.seed(20261212);
        EXPECT_EQ(draws_of(engine, 16), here) << engine.name;
        const std::vector<Draws> elsewhere = draws_of_threads_started_together(2, [&] {
            engine.seed(20261212);
            return draws_of(engine, 16);
        });
        EXPECT_EQ(elsewhere[0], here) << engine.name;
        EXPECT_EQ(elsewhere[1], here) << engine.name;
    }
}

// Filling a block must be the same stream as drawing one at a time: the engine's outputs scaled by 2^-64,
// in order, and the next single draw continues after the block. A hundred thousand outputs hold a few
// dozen that lie halfway between two doubles, where the rounding of the conversion shows.
TEST(RandomStreams, AFilledBlockIsTheStreamOfSingleDraws) {
    std::mt19937_64 reference(77);
    Draws expected(100001);
    for (double& u : expected) {
        u = static_cast<double>(reference()) * 0x1p-64;
    }
    for (const size_t block : {size_t{0}, size_t{1}, size_t{312}, size_t{100000}}) {
        seed_random_generator19937(77);
        Draws drawn(block);
        fill_unit_draws(drawn.data(), block);
        while (drawn.size() < expected.size()) {
            drawn.push_back(random_generator19937(0.0, 1.0));
        }
        EXPECT_EQ(drawn, expected) << "block of " << block;
    }
}
