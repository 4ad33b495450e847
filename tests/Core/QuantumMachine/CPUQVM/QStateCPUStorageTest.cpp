/*
 * Tests the storage layer under QStateCPU. The kernels split work into contiguous blocks, and a
 * thread threshold decides when a loop uses the whole team. Group indices become amplitude indices
 * by inserting zero bits at target positions. The amplitude vector is set up, widened, reused and
 * handed out through the state's start and read-out methods. A vector passed to init_state is
 * held, and every later argument-free init_state restarts from it until an empty vector or
 * disable_holding_init_state ends the holding. Rejected inputs are checked to leave the qubit
 * count, amplitudes and held vector as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/StateTestSupport.h"

using namespace Vantor3;
using namespace test_support;

namespace {

// Bit-by-bit reference of the index insertion: walk the bits of the result, skipping target positions.
std::uint64_t insert_by_walking_bits(std::uint64_t group, std::vector<size_t> positions) {
    // Each of the 64 result bits is either a target, left 0, or filled from the next group bit;
    // group 0b11 with positions {0, 2} fills bits 1 and 3, giving 0b1010 = 10.
    std::uint64_t result = 0;
    std::size_t next_group_bit = 0;
    for (std::size_t bit = 0; bit < 64; ++bit) {
        if (std::find(positions.begin(), positions.end(), bit) != positions.end()) {
            continue;
        }
        result |= ((group >> next_group_bit++) & 1) << bit;
    }
    return result;
}

TEST(QStateCPUWorkDivision, BlocksAreContiguousAndTheFirstOnesTakeTheRemainder) {
    using Kernels::item_block;
    // 10 items over 4 threads leaves a remainder of 2, so threads 0 and 1 take 3 items each and
    // threads 2 and 3 take 2.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{0, 3}, {3, 6}, {6, 8}, {8, 10}};
    for (int thread = 0; thread < 4; ++thread) {
        const auto block = item_block(10, 4, thread);
        EXPECT_EQ(block.begin, expected[thread].first) << thread;
        EXPECT_EQ(block.end, expected[thread].second) << thread;
    }
    // Fewer items than threads: the later threads get empty blocks.
    EXPECT_EQ(item_block(2, 4, 1).begin, 1);
    EXPECT_EQ(item_block(2, 4, 3).begin, item_block(2, 4, 3).end);
}

TEST(QStateCPUWorkDivision, LoopsAboveFiveHundredTwelveItemsUseTheWholeTeam) {
    ThreadCountGuard team(4);
    // 512 items stay on one thread and 513 use all 4, while 0 items still report one thread.
    EXPECT_EQ(_omp_thread_num(512), 1);
    EXPECT_EQ(_omp_thread_num(513), 4);
    EXPECT_EQ(QStateCPU<float>::_omp_thread_num(0), 1);

    for (const std::int64_t items : {std::int64_t{512}, std::int64_t{513}}) {
        std::mutex guard;
        std::set<int> threads;
        std::vector<int> visits(static_cast<size_t>(items), 0);
        // Each index must be visited exactly once; the set of thread ids is filled under the mutex
        // because blocks run concurrently.
        Kernels::parallel_blocks(items, [&](int thread, std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) {
                ++visits[static_cast<size_t>(i)];
            }
            const std::lock_guard<std::mutex> lock(guard);
            threads.insert(thread);
        });
        EXPECT_EQ(threads.size(), items == 512 ? 1U : 4U);
        EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](int count) { return count == 1; }));
    }
}

TEST(QStateCPUWorkDivision, ParallelSumAddsEveryItemOnce) {
    ThreadCountGuard team(3);
    // 0 + 1 + ... + 999 = 499500, exact in double; an empty range sums to 0.
    EXPECT_EQ(Kernels::parallel_sum(1000, [](std::int64_t i) { return static_cast<double>(i); }), 499500.0);
    EXPECT_EQ(Kernels::parallel_sum(0, [](std::int64_t) { return 1.0; }), 0.0);
}

TEST(QStateCPUIndexInsertion, FixedFormsMatchABitByBitReference) {
    using State = QStateCPU<double>;
    // 5 = 0b101: the bit below position 1 stays and the rest shift up, giving 0b1001 = 9.
    EXPECT_EQ(State::_insert(5, 1), 9);
    EXPECT_EQ(State::_insert(3, 0, 2), 10);
    // The order of two positions does not matter: 3 spread over bits 1 and 3 gives 10 either way.
    EXPECT_EQ(State::_insert(3, 2, 0), 10);
    // Clearing bits 0 to 2 shifts 7 up by three, giving 56.
    EXPECT_EQ(State::_insert(7, 0, 1, 2), 56);
    // Group bits above 32 must shift too: bit 40 moves to bit 41.
    EXPECT_EQ(State::_insert(std::int64_t{1} << 40, 3), std::int64_t{1} << 41);

    std::mt19937_64 rng(17);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<size_t> positions(64);
        for (size_t p = 0; p < 64; ++p) {
            positions[p] = p;
        }
        std::shuffle(positions.begin(), positions.end(), rng);
        const size_t k = 1 + trial % 5;
        positions.resize(k);
        std::sort(positions.begin(), positions.end());
        // Shifting right by k+1 keeps the group below 2^(63-k), so after k insertions its top bit
        // lands at 62 or lower and the result stays positive in int64.
        const auto group = static_cast<std::int64_t>(rng() >> (k + 1));
        const auto expected =
            static_cast<std::int64_t>(insert_by_walking_bits(static_cast<std::uint64_t>(group), positions));
        const auto& p = positions;
        switch (k) {
            case 1:
                EXPECT_EQ(State::_insert(group, p[0]), expected);
                break;
            case 2:
                // The larger position is passed first here, on purpose, to cover the unsorted
                // argument order.
                EXPECT_EQ(State::_insert(group, p[1], p[0]), expected);
                break;
            case 3:
                EXPECT_EQ(State::_insert(group, p[0], p[1], p[2]), expected);
                break;
            case 4:
                EXPECT_EQ(State::_insert(group, p[0], p[1], p[2], p[3]), expected);
                break;
            default:
                EXPECT_EQ(State::_insert(group, p[0], p[1], p[2], p[3], p[4]), expected);
                break;
        }
        // The vector form takes the ascending positions and their count.
        EXPECT_EQ(State::_insert(positions, k, group), expected);
    }
}

template <typename T>
class QStateCPUStorage : public ::testing::Test {};
using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(QStateCPUStorage, Precisions);

TYPED_TEST(QStateCPUStorage, StartsFromZeroOrTheFlattenedIdentity) {
    QStateCPU<TypeParam> state;
    // A fresh object has no qubits and no amplitudes.
    EXPECT_EQ(state.qubits_num(), 0U);
    EXPECT_TRUE(state.current_state().empty());
    // Starting with zero qubits gives the single amplitude 1.
    state.init_state();
    EXPECT_EQ(state.current_state(), (std::vector<std::complex<TypeParam>>{1}));

    // An empty vector starts |0...0> over 2^3 amplitudes.
    state.init_state(3, {});
    std::vector<std::complex<TypeParam>> zero(8);
    zero[0] = 1;
    EXPECT_EQ(state.current_state(), zero);
    EXPECT_EQ(state.qubits_num(), 3U);

    const auto ones_at = [&](size_t n) {
        // An empty vector flattens an identity of side 2^(n/2) with integer halving: 4 qubits give
        // a 4x4 with ones at 0, 5, 10 and 15, and 3 qubits give a 2x2 with ones at 0 and 3.
        state.init_matrix_state(n, {});
        std::vector<size_t> ones;
        for (size_t i = 0; i < state.current_state().size(); ++i) {
            if (state.current_state()[i] == std::complex<TypeParam>(1)) {
                ones.push_back(i);
            }
        }
        return ones;
    };
    EXPECT_EQ(ones_at(4), (std::vector<size_t>{0, 5, 10, 15}));
    EXPECT_EQ(ones_at(3), (std::vector<size_t>{0, 3}));
    EXPECT_EQ(state.qubits_num(), 3U);
    state.init_matrix_state(5, {{1, 0}});
    EXPECT_EQ(state.qubits_num(), 3U) << "a non-empty vector changes nothing";
    EXPECT_EQ(state.current_state().size(), 8U);
}

TYPED_TEST(QStateCPUStorage, HeldInitialStateComesBackAtEveryStart) {
    // The held vector is not normalised, and init_state accepts it as given.
    const std::vector<Complex> v = {{0.1, 0.2}, {0.3, -0.4}, {1.5, 0}, {0, 0.7}};  // not normalised
    QStateCPU<TypeParam> state;
    state.init_state(2, v);
    const std::vector<std::complex<TypeParam>> narrowed(v.begin(), v.end());
    EXPECT_EQ(state.current_state(), narrowed);

    // A gate alters the amplitudes, yet the argument-free restart brings back the held vector.
    state._X(0);
    state.init_state();
    EXPECT_EQ(state.current_state(), narrowed);

    // A held state of more qubits than the count raises the count; of fewer, it is an error.
    state.set_qubits_num(1);
    state.init_state();
    EXPECT_EQ(state.qubits_num(), 2U);
    state.set_qubits_num(3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_text([&] { state.init_state(); }), "init_state qubits num error.");
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find("init_state init_state qubits num error."), std::string::npos) << line;
    EXPECT_EQ(state.current_state(), narrowed);

    // Without holding, the restart of the 3-qubit count gives |000>.
    state.disable_holding_init_state();
    state.init_state();
    EXPECT_EQ(state.current_state().size(), 8U);
    EXPECT_EQ(state.current_state()[0], std::complex<TypeParam>(1));
}

// A start within a few qubits keeps the first amplitudes of |0...0>, never fewer than the least window
// nor more than the qubit count; widening adds qubits in |0> behind what is kept; a held initial state
// starts whole.
TYPED_TEST(QStateCPUStorage, AStartWithinAFewQubitsKeepsTheirAmplitudes) {
    using Amplitudes = std::vector<std::complex<TypeParam>>;
    constexpr size_t least = QStateCPU<TypeParam>::least_window_qubits;
    QStateCPU<TypeParam> state;
    state.set_qubits_num(least + 3);
    // Asking for 1 qubit still starts the least window, 2^least amplitudes with 1 at index 0.
    EXPECT_EQ(state.init_state_within(1), least);
    Amplitudes kept(size_t{1} << least);
    kept[0] = 1;
    EXPECT_EQ(state.current_state(), kept);

    // Flipping the top qubit of the window and widening by two keeps the 1 at index 2^(least-1),
    // since the new qubits sit at higher bits in |0>.
    state._X(least - 1);
    state.widen_to(least + 2);
    Amplitudes widened(size_t{1} << (least + 2));
    widened[size_t{1} << (least - 1)] = 1;
    EXPECT_EQ(state.current_state(), widened);
    EXPECT_EQ(state.qubits_num(), least + 2);
    state.widen_to(least + 1);
    EXPECT_EQ(state.current_state(), widened) << "widening never narrows";

    state.set_qubits_num(3);
    // With only 3 qubits counted, the window is capped at 3.
    EXPECT_EQ(state.init_state_within(1), 3U);
    EXPECT_EQ(state.current_state(), (Amplitudes{1, 0, 0, 0, 0, 0, 0, 0}));

    state.init_state(2, {{0, 0}, {0, 0}, {0, 1}, {0, 0}});
    // A held initial state starts whole, ignoring the requested window.
    EXPECT_EQ(state.init_state_within(1), 2U);
    EXPECT_EQ(state.current_state(), (Amplitudes{0, 0, {0, 1}, 0}));

    state.disable_holding_init_state();
    state.set_qubits_num(64);
    // A count of 64 is refused, and the earlier amplitudes remain.
    EXPECT_EQ(error_text([&] { state.init_state_within(1); }), "QStateCPU: the qubit count must be below 64");
    EXPECT_EQ(state.current_state(), (Amplitudes{0, 0, {0, 1}, 0}));
}

// In double precision the next start runs in the memory handed over, when it is the larger; the state
// is that start's all the same.
TYPED_TEST(QStateCPUStorage, TheNextStartRunsInReusedMemory) {
    QStateCPU<TypeParam> state;
    state.init_state(3, {});
    (void)state.get_state_vector();
    std::vector<Complex> spare(8, Complex(5, 5));
    const Complex* spare_memory = spare.data();
    // The spare holds 8 amplitudes, enough for 3 qubits, so in double the start writes into it;
    // its old (5, 5) entries are overwritten.
    state.reuse_storage(std::move(spare));
    state.init_state();
    EXPECT_EQ(state.current_state(), (std::vector<std::complex<TypeParam>>{1, 0, 0, 0, 0, 0, 0, 0}));
    if constexpr (std::is_same_v<TypeParam, double>) {
        EXPECT_EQ(state.current_state().data(), spare_memory);
    }
    const auto* held = state.current_state().data();
    // A 2-amplitude spare is too small for 8 amplitudes, so the current buffer stays in use.
    state.reuse_storage(std::vector<Complex>(2));
    state.init_state();
    EXPECT_EQ(state.current_state().data(), held) << "a smaller spare is dropped";
}

TYPED_TEST(QStateCPUStorage, EmptyInitialStateEndsTheHolding) {
    QStateCPU<TypeParam> state;
    state.init_state(1, {{0, 0}, {1, 0}});
    // init_state with an empty vector ends holding, so after X the restart gives |00> rather than
    // the earlier |1>.
    state.init_state(2, {});
    state._X(1);
    state.init_state();
    EXPECT_EQ(state.current_state(), (std::vector<std::complex<TypeParam>>{1, 0, 0, 0}));
}

// A rejected initial state leaves the object exactly as it was: count, state, holding and held vector.
TYPED_TEST(QStateCPUStorage, WrongSizedInitialStateChangesNothing) {
    QStateCPU<TypeParam> state;
    state.init_state(1, {{0.6, 0}, {0.8, 0}});
    state._X(0);
    const std::vector<std::complex<TypeParam>> before = state.current_state();

    // Five amplitudes do not fill 2 qubits, and two do not fill 64; both are size errors.
    EXPECT_EQ(error_text([&] { state.init_state(2, std::vector<Complex>(5)); }),
              "Error: init_state size.");
    EXPECT_EQ(error_text([&] { state.init_state(64, std::vector<Complex>(2)); }),
              "Error: init_state size.");
    EXPECT_EQ(state.qubits_num(), 1U);
    EXPECT_EQ(state.current_state(), before);
    state.init_state();
    // The held 0.6/0.8 vector survived the rejected calls, so the restart returns it.
    EXPECT_EQ(state.current_state(), (std::vector<std::complex<TypeParam>>{TypeParam(0.6), TypeParam(0.8)}));

    // With an empty vector the size check does not apply, so the qubit-count limit is what refuses
    // 64.
    EXPECT_EQ(error_text([&] { state.init_state(64, {}); }),
              "QStateCPU: the qubit count must be below 64");
    EXPECT_EQ(state.qubits_num(), 1U);
}

TYPED_TEST(QStateCPUStorage, ReadOutMovesDoubleAndCopiesFloat) {
    QStateCPU<TypeParam> state;
    state.init_state(1, {{0.6, 0}, {0, 0.8}});
    const std::vector<Complex> first = state.get_state_vector();
    EXPECT_EQ(first, (std::vector<Complex>{Complex(TypeParam(0.6)), Complex(0, TypeParam(0.8))}));
    // In double the first read-out moved the amplitudes away, so the second is empty while the
    // count stays 1; float copies each time.
    const std::vector<Complex> second = state.get_state_vector();
    if constexpr (std::is_same_v<TypeParam, double>) {
        EXPECT_TRUE(second.empty());
        EXPECT_EQ(state.qubits_num(), 1U);
    } else {
        EXPECT_EQ(second, first);
    }
}

TEST(QStateCPUStorageHelpers, ConvertNarrowsEachPart) {
    // Each part is cast on its own; 1e-40 falls below the smallest normal float and narrows as the
    // plain cast does.
    const std::vector<Complex> m = {{0.1, -0.3}, {1e-40, 1.0 / 3}};
    const auto narrowed = QStateCPU<float>().convert(m);
    ASSERT_EQ(narrowed.size(), 2U);
    EXPECT_EQ(narrowed[0], std::complex<float>(0.1f, -0.3f));
    EXPECT_EQ(narrowed[1], std::complex<float>(static_cast<float>(1e-40), 1.0f / 3));
    // In double precision the vector comes back equal.
    EXPECT_EQ(QStateCPU<double>().convert(m), m);
}

TEST(QStateCPUStorageHelpers, VerifyStateAcceptsOnlyUnitNorm) {
    // Norm 1 passes; a norm of 2 fails, and so does an amplitude of 1 + 2e-10, so the accepted
    // deviation is tighter than that.
    EXPECT_NO_THROW(QStateCPU<double>::_verify_state({{1, 0}}));
    EXPECT_NO_THROW(QStateCPU<float>::_verify_state({{0.6, 0}, {0, 0.8}}));
    EXPECT_EQ(error_text([] {
                  QStateCPU<double>::_verify_state({{1, 0}, {1, 0}});
              }),
              "Error: init_state state.");
    EXPECT_EQ(error_text([] {
                  QStateCPU<double>::_verify_state({{1 + 2e-10, 0}});
              }),
              "Error: init_state state.");
}

}  // namespace
