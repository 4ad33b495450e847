/*
 * Checks that each AVX2 two-qubit kernel leaves a state with exactly the same bits as its portable
 * counterpart, and pins down when `quad_kernels_fit_avx2` lets the AVX2 forms run. `quad_cases`
 * builds every kernel pair from one seeded random 4×4 matrix narrowed to the test's precision, so
 * both forms see identical entries. The placement test sweeps every ordered target pair and every
 * control mask on small states, skipping placements the fit check refuses. The long-run test
 * repeats a chosen set of placements on 18 qubits under teams of one, three and four threads and
 * also holds the matrix kernel against the dense reference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Core/Kernels/QuadKernelsAvx2.h"
#include "Core/Kernels/TwoQubitKernels.h"
#include "KernelTestSupport.h"

using namespace Vantor3;
using namespace Vantor3::Kernels;
using namespace KernelTestSupport;

namespace {

// Inherits the skip on processors without AVX2 and FMA; the typed suite below runs each test once
// for `double` and once for `float`.
template <class T>
class QuadKernelsAvx2 : public Avx2KernelTest {};

using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(QuadKernelsAvx2, Precisions);

// Both forms share this signature: state pointer, qubit count, the two targets, and the control
// mask.
template <class T>
using QuadKernel =
    std::function<void(std::complex<T>*, std::size_t, std::size_t, std::size_t, std::uint64_t)>;

template <class T>
struct QuadCase {
    std::string name;
    QuadKernel<T> portable;
    QuadKernel<T> avx2;
};

template <class T>
std::vector<QuadCase<T>> quad_cases() {
    // Seed 13 is reused in the long-run test, which rebuilds the same matrix at double precision
    // for the dense reference.
    const auto m = narrowed<T>(flatten(random_matrix(4, 13)));
    // The fixed entries for the cross and exchange kernels are taken from indices 5, 6, 9 and 10
    // of the flattened matrix, so they are random but the same for both forms.
    const std::complex<T> a = m[5], b = m[6], c = m[9], d = m[10];
    return {
        {"matrix", [m](auto... x) { two_qubit_matrix(x..., m.data()); },
         [m](auto... x) { two_qubit_matrix_avx2(x..., m.data()); }},
        {"cnot", [](auto... x) { two_qubit_cnot(x...); }, [](auto... x) { two_qubit_cnot_avx2(x...); }},
        {"swap", [](auto... x) { two_qubit_swap(x...); }, [](auto... x) { two_qubit_swap_avx2(x...); }},
        {"controlled block", [m](auto... x) { two_qubit_controlled_block(x..., m.data() + 4); },
         [m](auto... x) { two_qubit_controlled_block_avx2(x..., m.data() + 4); }},
        {"cross", [a, b](auto... x) { two_qubit_cross(x..., a, b); },
         [a, b](auto... x) { two_qubit_cross_avx2(x..., a, b); }},
        {"exchange", [=](auto... x) { two_qubit_exchange(x..., a, b, c, d); },
         [=](auto... x) { two_qubit_exchange_avx2(x..., a, b, c, d); }},
    };
}

}  // namespace

// Every kernel, every ordered pair of targets (both inside the block, one inside, none) under every set of
// controls, those on a target included (nothing changes), wherever the kernels fit the state.
TYPED_TEST(QuadKernelsAvx2, EveryKernelEqualsPortableKernelBitForBitForEveryPlacement) {
    using T = TypeParam;
    std::mt19937_64 rng(17);
    for (const auto& kernel : quad_cases<T>()) {
        for (const std::size_t qubit_num : {pair_block_bits<T>, pair_block_bits<T> + 3}) {
            for (std::size_t q0 = 0; q0 < qubit_num; ++q0) {
                for (std::size_t q1 = 0; q1 < qubit_num; ++q1) {
                    // The `q0 != q1` test in the loop condition runs no masks at all for equal
                    // targets; masks cover all 2^qubit_num subsets, controls on a target included.
                    for (std::uint64_t mask = 0; q0 != q1 && mask < (std::uint64_t{1} << qubit_num); ++mask) {
                        // Placements the AVX2 kernels do not accept are not compared at all.
                        if (!quad_kernels_fit_avx2<T>(qubit_num, q0, q1, mask)) {
                            continue;
                        }
                        // One generator feeds every placement, so each comparison gets a fresh
                        // state and the sequence depends on loop order.
                        const auto initial = narrowed<T>(to_std(random_state(qubit_num, rng)));
                        auto expected = initial, actual = initial;
                        kernel.portable(expected.data(), qubit_num, q0, q1, mask);
                        kernel.avx2(actual.data(), qubit_num, q0, q1, mask);
                        ASSERT_TRUE(same_bits(expected, actual))
                            << kernel.name << ": qubits " << qubit_num << ", targets " << q0 << ", " << q1
                            << ", control mask " << mask;
                    }
                }
            }
        }
    }
}

// Both targets inside the block need a second block not held back by a control.
TEST(QuadKernelsAvx2Fit, BothTargetsInsideTheBlockNeedAPartnerBlock) {
    // Two qubits with both targets inside the block leave no second block, so the kernels do not
    // fit.
    EXPECT_FALSE(quad_kernels_fit_avx2<double>(2, 0, 1, 0));
    EXPECT_TRUE(quad_kernels_fit_avx2<double>(3, 0, 1, 0));
    // On three qubits, a control on qubit 2 holds back the only other block; a fourth qubit in the
    // next case gives a free one.
    EXPECT_FALSE(quad_kernels_fit_avx2<double>(3, 1, 0, 0b100));
    EXPECT_TRUE(quad_kernels_fit_avx2<double>(4, 1, 0, 0b100));
    EXPECT_TRUE(quad_kernels_fit_avx2<double>(3, 0, 2, 0));
    // The same targets fit for `double` but not for `float` on three qubits; for `float`, a fourth
    // qubit makes them fit even with a control on target qubit 0.
    EXPECT_FALSE(quad_kernels_fit_avx2<float>(3, 0, 2, 0));
    EXPECT_TRUE(quad_kernels_fit_avx2<float>(4, 0, 2, 0b1));
    // A target beyond the state's one qubit is refused.
    EXPECT_FALSE(quad_kernels_fit_avx2<double>(1, 0, 1, 0));
}

// As for the pair kernels: long runs walked as two halves, on one thread, an odd split and an even one,
// the matrix kernel held against the dense reference too.
TYPED_TEST(QuadKernelsAvx2, EveryKernelGivesTheSameBitsOnLongRunsOnAnyTeam) {
    using T = TypeParam;
    const std::size_t qubit_num = 18;
    std::mt19937_64 rng(5);
    const FlatMatrix initial_wide = to_std(random_state(qubit_num, rng));
    const auto initial = narrowed<T>(initial_wide);
    // Adjacent targets in both orders, a low pair with a gap, one low and one high target, and two
    // high targets.
    const std::size_t placements[][2] = {{0, 1}, {1, 0}, {0, 2}, {0, 12}, {14, 1}, {15, 9}};
    for (const int team : {1, 3, 4}) {
        const ThreadCountGuard threads(team);
        for (const auto& kernel : quad_cases<T>()) {
            for (const auto& targets : placements) {
                // A control on qubit 2 overlaps the target pair {0, 2}, so that placement
                // exercises the case where nothing changes.
                for (const Qubits& controls : {Qubits{}, Qubits{5}, Qubits{2}}) {
                    const std::uint64_t mask = controls.empty() ? 0 : std::uint64_t{1} << controls[0];
                    if (!quad_kernels_fit_avx2<T>(qubit_num, targets[0], targets[1], mask)) {
                        continue;
                    }
                    auto expected = initial, actual = initial;
                    kernel.portable(expected.data(), qubit_num, targets[0], targets[1], mask);
                    kernel.avx2(actual.data(), qubit_num, targets[0], targets[1], mask);
                    EXPECT_TRUE(same_bits(expected, actual))
                        << kernel.name << ": team " << team << ", targets " << targets[0] << ", "
                        << targets[1] << ", control mask " << mask;
                    const std::uint64_t target_bits =
                        (std::uint64_t{1} << targets[0]) | (std::uint64_t{1} << targets[1]);
                    // The dense reference is consulted only when no control shares a qubit with a
                    // target.
                    if (kernel.name == "matrix" && (mask & target_bits) == 0) {
                        const FlatMatrix reference = apply_matrix(initial_wide, {targets[0], targets[1]},
                                                                  controls, random_matrix(4, 13));
                        // `kernel_tolerance` allows 1e-12 for `double` and 1e-5 for `float`, since
                        // the AVX2 result was computed from narrowed entries.
                        EXPECT_LT(max_difference(actual, reference), kernel_tolerance<T>())
                            << "team " << team << ", targets " << targets[0] << ", " << targets[1]
                            << ", control mask " << mask;
                    }
                }
            }
        }
    }
}
