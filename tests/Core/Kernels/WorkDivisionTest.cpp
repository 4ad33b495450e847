#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/WorkDivision.h"
#include "KernelTestSupport.h"

using namespace Vantor3::Kernels;

namespace {

TEST(CpuKernelWorkDivision, TeamOnlyAbove512Items) {
    test_support::ThreadCountGuard threads(3);
    EXPECT_EQ(work_thread_count(0), 1);
    EXPECT_EQ(work_thread_count(512), 1);
    EXPECT_EQ(work_thread_count(513), 3);
}

// Gate passes go by the amplitudes they touch, however many of them an item holds.
TEST(CpuKernelWorkDivision, GatePassTeamOnlyAboveTheAmplitudeLimit) {
    test_support::ThreadCountGuard threads(3);
    EXPECT_EQ(state_pass_thread_count(0), 1);
    EXPECT_EQ(state_pass_thread_count(serial_amplitude_limit), 1);
    EXPECT_EQ(state_pass_thread_count(serial_amplitude_limit + 1), 3);
}

// Pauli passes keep to one thread up to their own limit, and above it take the team their caller gives.
TEST(CpuKernelWorkDivision, PauliPassTeamOnlyAboveItsAmplitudeLimit) {
    EXPECT_EQ(pauli_pass_thread_count(1024, 8), 1);
    EXPECT_EQ(pauli_pass_thread_count(serial_pauli_amplitude_limit, 8), 1);
    EXPECT_EQ(pauli_pass_thread_count(serial_pauli_amplitude_limit + 1, 8), 8);
    EXPECT_EQ(pauli_pass_thread_count(serial_pauli_amplitude_limit + 1, 0), 1);
}

// Teams for a state of `items` items under a runtime team of `team`: whole, half, and as many as a caller
// asks for (here 2 and 100). The calling thread alone up to 512 items, and never 0 threads.
TEST(CpuKernelWorkDivision, TeamPoliciesKeepTheThresholdAndNeverGiveZero) {
    struct Case {
        int team;
        std::int64_t items;
        int whole, half, two_asked, hundred_asked;
    };
    for (const Case& c : {Case{1, 513, 1, 1, 1, 1}, Case{3, 513, 3, 1, 2, 3}, Case{8, 512, 1, 1, 1, 1},
                          Case{8, 513, 8, 4, 2, 8}, Case{5, 1 << 20, 5, 2, 2, 5}}) {
        test_support::ThreadCountGuard threads(c.team);
        EXPECT_EQ(work_thread_count(c.items), c.whole) << c.team << " " << c.items;
        EXPECT_EQ(half_team_thread_count(c.items), c.half) << c.team << " " << c.items;
        EXPECT_EQ(requested_thread_count(c.items, 2), c.two_asked) << c.team << " " << c.items;
        EXPECT_EQ(requested_thread_count(c.items, 100), c.hundred_asked) << c.team << " " << c.items;
        EXPECT_EQ(requested_thread_count(c.items, 0), 1) << c.team << " " << c.items;
    }
}

// Each chunk's partial sum counts once, whatever the team; complex partials add part by part.
TEST(CpuKernelWorkDivision, SumBlocksAddsEveryBlockOnce) {
    for (const int team : {1, test_support::many_threads}) {
        const auto sum =
            sum_blocks<std::complex<double>>(1001, team, [](std::int64_t begin, std::int64_t end) {
                std::complex<double> partial;
                for (std::int64_t i = begin; i < end; ++i) {
                    partial += std::complex<double>(static_cast<double>(i), 1.0);
                }
                return partial;
            });
        EXPECT_EQ(sum, std::complex<double>(500500.0, 1001.0)) << team;
    }
}

// Terms of wildly different sizes, so that any other grouping of the additions shows in the last bits:
// a seeded run must give the same sum on any team.
TEST(CpuKernelWorkDivision, SumsAreBitIdenticalOnEveryTeam) {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::vector<double> terms(std::size_t{1} << 20);
    for (double& term : terms) {
        term = std::ldexp(mantissa(rng), static_cast<int>(rng() % 60) - 30);
    }
    for (const std::int64_t items : {std::int64_t{513}, std::int64_t{4099}, std::int64_t{1} << 20}) {
        const auto sum_on = [&](int team) {
            const test_support::ThreadCountGuard threads(team);
            return parallel_sum(items,
                                [&terms](std::int64_t i) { return terms[static_cast<std::size_t>(i)]; });
        };
        const double serial = sum_on(1);
        for (const int team : {2, 3, 8}) {
            EXPECT_EQ(sum_on(team), serial) << items << " items on " << team << " threads";
        }
    }
}

TEST(CpuKernelWorkDivision, BlocksAreContiguousInThreadOrder) {
    const std::vector<std::pair<std::int64_t, std::int64_t>> ten_over_four = {
        {0, 3}, {3, 6}, {6, 8}, {8, 10}};
    for (int t = 0; t < 4; ++t) {
        const ItemBlock block = item_block(10, 4, t);
        EXPECT_EQ(std::make_pair(block.begin, block.end), ten_over_four[t]) << "thread " << t;
    }
    // Fewer items than threads: the last threads get nothing.
    EXPECT_EQ(item_block(2, 4, 3).begin, item_block(2, 4, 3).end);
}

// Every item of [0, items) is visited once whatever the team.
TEST(CpuKernelWorkDivision, ForEachBlockCoversEveryItemOnce) {
    test_support::ThreadCountGuard threads(test_support::many_threads);
    for (const std::int64_t items : {std::int64_t{1}, std::int64_t{7}, std::int64_t{1031}}) {
        std::vector<int> visits(static_cast<std::size_t>(items));
        for_each_block(items, test_support::many_threads, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) {
                ++visits[static_cast<std::size_t>(i)];
            }
        });
        EXPECT_EQ(visits, std::vector<int>(static_cast<std::size_t>(items), 1)) << items;
    }
}

// Bit by bit: the group index's bits fill the non-target positions from the bottom.
std::uint64_t insert_by_walking(std::uint64_t group, const std::vector<std::size_t>& sorted_positions) {
    std::uint64_t result = 0;
    std::size_t next_target = 0, source_bit = 0;
    for (std::size_t bit = 0; bit < 64; ++bit) {
        if (next_target < sorted_positions.size() && sorted_positions[next_target] == bit) {
            ++next_target;
            continue;
        }
        result |= ((group >> source_bit++) & 1U) << bit;
    }
    return result;
}

TEST(CpuKernelIndexInsertion, ExamplesAndRandomPositionsMatchBitWalk) {
    struct Case {
        std::int64_t group;
        std::vector<std::size_t> positions;
        std::int64_t base;
    };
    for (const Case& c : {Case{5, {1}, 9}, Case{3, {0, 2}, 10}, Case{7, {0, 1, 2}, 56},
                          Case{std::int64_t{1} << 40, {3}, std::int64_t{1} << 41}}) {
        EXPECT_EQ(insert_zero_bits(insertion_masks(c.positions.data(), c.positions.size()), c.group), c.base);
    }
    std::mt19937_64 engine(5);
    for (int trial = 0; trial < 2000; ++trial) {
        const std::size_t count = 1 + trial % 5;
        std::vector<std::size_t> positions;
        while (positions.size() < count) {
            const std::size_t p = engine() % 64;
            if (std::find(positions.begin(), positions.end(), p) == positions.end()) {
                positions.push_back(p);
            }
        }
        std::sort(positions.begin(), positions.end());
        const std::uint64_t group = engine() >> count;
        EXPECT_EQ(static_cast<std::uint64_t>(insert_zero_bits(insertion_masks(positions.data(), count),
                                                              static_cast<std::int64_t>(group))),
                  insert_by_walking(group, positions))
            << ::testing::PrintToString(positions);
    }
}

}  // namespace

namespace {

// Every run the kernels take for granted holds: within a run the bit walk's base indices advance by the
// step, and a run never crosses a multiple of its length. Position sets on 8 qubits, with qubits 0, 1, 2
// taken or free in every combination.
TEST(CpuKernelGroupRuns, RunsMatchTheBitWalk) {
    const std::vector<std::vector<std::size_t>> cases = {
        {0},    {1},       {5},       {0, 1},    {0, 2},    {1, 2},
        {2, 6}, {0, 1, 2}, {0, 1, 3}, {0, 3, 7}, {1, 4, 5}, {0, 1, 2, 3, 4},
    };
    constexpr std::size_t qubits = 8;
    for (const auto& positions : cases) {
        const GroupRuns runs = group_runs(positions.data(), positions.size());
        const auto groups = static_cast<std::int64_t>(std::uint64_t{1} << (qubits - positions.size()));
        for (std::int64_t begin = 0; begin < groups; begin += 3) {
            const std::int64_t end = std::min(groups, begin + 11);
            for (std::int64_t group = begin; group < end;) {
                const std::int64_t length = run_count(runs, group, end);
                ASSERT_GE(length, 1);
                const std::uint64_t first = insert_by_walking(static_cast<std::uint64_t>(group), positions);
                for (std::int64_t j = 0; j < length; ++j) {
                    EXPECT_EQ(insert_by_walking(static_cast<std::uint64_t>(group + j), positions),
                              first + static_cast<std::uint64_t>(j) * runs.step)
                        << ::testing::PrintToString(positions) << " group " << group + j;
                }
                group += length;
            }
        }
    }
}

}  // namespace
