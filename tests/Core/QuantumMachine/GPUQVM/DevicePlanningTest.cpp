/*
 * Checks on the host, with no device, the arithmetic the GPU machine plans with. It covers launch
 * sizes, how state chunks split a gate's work items, how a state is spread over devices above a
 * byte reserve, where functors open zero bits for their targets, and how functors and the chunk
 * list reach amplitudes. Each test calls a helper directly and compares it to hand-worked numbers.
 */
#include <gtest/gtest.h>

#include <random>

#include "Core/QuantumMachine/GPUQVM/DevicePlanning.h"
#include "Core/QuantumMachine/GPUQVM/GateFunctors.h"

namespace {

using namespace QCuda;

TEST(LaunchShape, ThirtyTwoWorkItemsPerThreadUpToFullBlocks) {
    struct Case {
        std::size_t m, blocks, threads;
    };
    // Up to 1024 items the cases expect m/32 threads rounded up and enough blocks to cover m, e.g.
    // 100 gives 4 threads and 25 blocks; from 1025 on blocks are full at 1024 threads.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 1}, Case{100, 25, 4}, Case{1024, 32, 32}, Case{1025, 2, 1024},
                          Case{4096, 4, 1024}}) {
        const LaunchShape shape = launch_shape(c.m);
        EXPECT_EQ(shape.blocks, c.blocks) << c.m;
        EXPECT_EQ(shape.threads, c.threads) << c.m;
        EXPECT_GE(shape.blocks * shape.threads, c.m);
    }
}

TEST(WorkShare, ConsecutiveChunksShareTheWorkItemsExactlyOnce) {
    std::mt19937_64 engine(7);
    for (int trial = 0; trial < 200; ++trial) {
        const std::size_t n = 1 + engine() % 8;
        const std::size_t amplitudes = std::size_t{1} << n;
        std::vector<std::size_t> cuts = {0, amplitudes};
        // Repeated cuts or a cut at 0 give empty chunks, which must claim no work items.
        for (std::size_t i = engine() % 4; i > 0; --i) {
            cuts.push_back(engine() % amplitudes);
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t k = 1; k <= n; ++k) {
            // A gate on k qubits has amplitudes >> k work items, e.g. 8 for k = 1 on 16
            // amplitudes.
            const std::size_t m = amplitudes >> k;
            std::vector<int> covered(m, 0);
            for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
                const WorkShare share = work_share(cuts[c], cuts[c + 1] - cuts[c], k, m);
                for (std::size_t w = share.first; w < share.first + share.count; ++w) {
                    ++covered.at(w);
                }
            }
            // Exactly m entries at 1 means no item was missed or claimed twice; covered.at throws
            // if a share runs past m.
            EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), static_cast<long>(m));
        }
    }
}

TEST(PlanAllocation, FillsTheDevicesInOrderAndKeepsTheReserve) {
    // Each amplitude takes 16 bytes. In the last case the devices hold 4.5 and 3.5 amplitudes,
    // which rounded down per device give 4 + 3 = 7, short of 8.
    const std::size_t reserve = 1000;
    // One device with room: one chunk.
    auto plan = plan_allocation({{0, reserve + 16 * 8, 0}, {1, reserve + 16 * 8, 0}}, 8, reserve);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 1U);
    EXPECT_EQ((*plan)[0].size, 8U);
    // Room for 3/4 of the state on the first device, then the rest on the second; a third is not taken.
    plan = plan_allocation({{0, reserve + 16 * 6 + 15, 0}, {2, reserve + 16 * 8, 0}, {5, reserve + 16 * 8, 0}}, 8,
                           reserve);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 2U);
    EXPECT_EQ((*plan)[0].id, 0);
    // The 15 bytes left over are not used; the second device takes the other 2 amplitudes at
    // offset 6.
    EXPECT_EQ((*plan)[0].size, 6U);
    EXPECT_EQ((*plan)[1].id, 2);
    EXPECT_EQ((*plan)[1].size, 2U);
    EXPECT_EQ((*plan)[1].offset, 6U);
    // Devices under the reserve, or with room for less than one amplitude, take nothing.
    EXPECT_FALSE(plan_allocation({{0, reserve, 0}, {1, reserve + 15, 0}}, 1, reserve));
    // Free memory that is not a multiple of 16 bytes never leaves the state a few amplitudes short.
    EXPECT_FALSE(plan_allocation({{0, reserve + 16 * 4 + 8, 0}, {1, reserve + 16 * 3 + 8, 0}}, 8, reserve));
}

TEST(GateFunctorInsert, ZeroBitsGoAtTheTargets) {
    std::uint64_t buffer[64] = {};
    SingleGateFun single{};
    single.first_target_bit = 4;
    EXPECT_EQ(single.insert(3), 3U);
    // Mask 4 is bit 2: 0b11 sits below it unchanged, while 0b101 keeps 0b01 and shifts the upper 1
    // past bit 2, giving 0b1001 = 9.
    EXPECT_EQ(single.insert(5), 9U);
    for (auto [a, b] : {std::pair{3, 1}, std::pair{1, 3}}) {
        DoubleGateFun pair{};
        pair.first_target_bit = std::uint64_t{1} << a;
        pair.second_target_bit = std::uint64_t{1} << b;
        // Zeros opened at bits 1 and 3 turn 0b111 into 0b10101 = 21, in either target order.
        EXPECT_EQ(pair.insert(7), 21U);
    }
    ORACLEFun oracle{};
    oracle.qubits = buffer;
    oracle.target_count = 2;
    // The oracle reads sorted qubit numbers from its buffer, not bit masks.
    buffer[kSortedTargetsAt] = 0;
    buffer[kSortedTargetsAt + 1] = 2;
    for (std::size_t w = 0; w < 8; ++w) {
        EXPECT_EQ(oracle.insert(w) & 0b101U, 0U);
    }
    EXPECT_EQ(oracle.insert(0b111), 0b11010U);
}

TEST(GateFunctor, TwoHadamardsGiveTheRoundingOfTheirConstant) {
    Complex state[2] = {{1.0, 0.0}, {0.0, 0.0}};
    HFun h{};
    h.state = state;
    h.first_target_bit = 1;
    h[0];
    h[0];
    // The exact double just above 1 is expected, so any change in how the constant is stored or
    // multiplied shows here.
    EXPECT_EQ(state[0].re, 1.0000000000000002);
    EXPECT_EQ(state[0].im, 0.0);
    EXPECT_EQ(state[1].re, 0.0);
    Complex fresh[2] = {{1.0, 0.0}, {0.0, 0.0}};
    h.state = fresh;
    h[0];
    MeasureFun measure{};
    measure.state = fresh;
    measure.first_target_bit = 1;
    EXPECT_EQ(measure(0), 0.5000000000000001);
}

TEST(GateFunctor, TheChunkListReachesEveryAmplitudeOfEveryChunk) {
    Complex first[3] = {};
    Complex second[5] = {};
    // Nodes hold size, offset, data and next: global indices 0 to 2 land in first, 3 to 7 in
    // second.
    device_data_ptr nodes[2] = {{3, 0, first, nodes + 1}, {5, 3, second, nullptr}};
    ChunkListAmplitudes amplitudes{nodes};
    for (std::size_t i = 0; i < 8; ++i) {
        amplitudes[i].re = static_cast<double>(i);
    }
    EXPECT_EQ(first[2].re, 2.0);
    EXPECT_EQ(second[0].re, 3.0);
    EXPECT_EQ(second[4].re, 7.0);
}

}  // namespace
