#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Core/Kernels/OneQubitKernels.h"
#include "Core/Kernels/PairKernelsAvx2.h"
#include "KernelTestSupport.h"

using namespace Vantor3;
using namespace Vantor3::Kernels;
using namespace KernelTestSupport;

namespace {

template <class T>
class PairKernelsAvx2 : public Avx2KernelTest {};

using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(PairKernelsAvx2, Precisions);

template <class T>
using PairKernel = std::function<void(std::complex<T>*, std::size_t, std::size_t, std::uint64_t)>;

// A kernel in both forms, its entries random but shared.
template <class T>
struct PairCase {
    std::string name;
    PairKernel<T> portable;
    PairKernel<T> avx2;
};

template <class T>
std::vector<PairCase<T>> pair_cases() {
    const auto m = narrowed<T>(flatten(random_matrix(2, 7)));
    const std::complex<T> d0 = m[0], d1 = m[3];
    return {
        {"matrix", [m](auto... a) { one_qubit_matrix(a..., m.data()); },
         [m](auto... a) { one_qubit_matrix_avx2(a..., m.data()); }},
        {"h", [](auto... a) { one_qubit_h(a...); }, [](auto... a) { one_qubit_h_avx2(a...); }},
        {"x", [](auto... a) { one_qubit_x(a...); }, [](auto... a) { one_qubit_x_avx2(a...); }},
        {"y", [](auto... a) { one_qubit_y(a...); }, [](auto... a) { one_qubit_y_avx2(a...); }},
        {"diagonal", [d0, d1](auto... a) { one_qubit_diagonal(a..., d0, d1); },
         [d0, d1](auto... a) { one_qubit_diagonal_avx2(a..., d0, d1); }},
    };
}

}  // namespace

// Every kernel, every target (inside the block and above it) under every set of controls, those on the
// target included (nothing changes), on a state of one block and on one of several.
TYPED_TEST(PairKernelsAvx2, EveryKernelEqualsPortableKernelBitForBitForEveryPlacement) {
    using T = TypeParam;
    std::mt19937_64 rng(11);
    for (const auto& kernel : pair_cases<T>()) {
        for (const std::size_t qubit_num : {pair_block_bits<T>, pair_block_bits<T> + 3}) {
            for (std::size_t qubit = 0; qubit < qubit_num; ++qubit) {
                for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << qubit_num); ++mask) {
                    const auto initial = narrowed<T>(to_std(random_state(qubit_num, rng)));
                    auto expected = initial, actual = initial;
                    kernel.portable(expected.data(), qubit_num, qubit, mask);
                    kernel.avx2(actual.data(), qubit_num, qubit, mask);
                    ASSERT_TRUE(same_bits(expected, actual))
                        << kernel.name << ": qubits " << qubit_num << ", target " << qubit
                        << ", control mask " << mask;
                }
            }
        }
    }
}

// Runs long enough to be walked as two halves side by side: on one thread (whole runs), on three (odd
// shares, so one half is a group shorter than the other) and on four, with controls inside and above the
// block, one of them cutting the runs short. The portable kernels walk their runs the same way, so the
// matrix kernel is held against the dense reference as well.
TYPED_TEST(PairKernelsAvx2, EveryKernelGivesTheSameBitsOnLongRunsOnAnyTeam) {
    using T = TypeParam;
    const std::size_t qubit_num = 18;
    std::mt19937_64 rng(5);
    const FlatMatrix initial_wide = to_std(random_state(qubit_num, rng));
    const auto initial = narrowed<T>(initial_wide);
    for (const int team : {1, 3, 4}) {
        const ThreadCountGuard threads(team);
        for (const auto& kernel : pair_cases<T>()) {
            for (const std::size_t qubit :
                 {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{12}}) {
                for (const Qubits& controls : {Qubits{}, Qubits{9}, Qubits{4}, Qubits{1 - qubit % 2}}) {
                    const std::uint64_t mask = controls.empty() ? 0 : std::uint64_t{1} << controls[0];
                    auto expected = initial, actual = initial;
                    kernel.portable(expected.data(), qubit_num, qubit, mask);
                    kernel.avx2(actual.data(), qubit_num, qubit, mask);
                    EXPECT_TRUE(same_bits(expected, actual))
                        << kernel.name << ": team " << team << ", target " << qubit << ", control mask "
                        << mask;
                    if (kernel.name == "matrix") {
                        const FlatMatrix reference =
                            apply_matrix(initial_wide, {qubit}, controls, random_matrix(2, 7));
                        EXPECT_LT(max_difference(actual, reference), kernel_tolerance<T>())
                            << "team " << team << ", target " << qubit << ", control mask " << mask;
                    }
                }
            }
        }
    }
}
