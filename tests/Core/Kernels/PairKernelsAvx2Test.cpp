#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/OneQubitKernels.h"
#include "Core/Kernels/PairKernelsAvx2.h"
#include "KernelTestSupport.h"

using namespace Vantor3;
using namespace Vantor3::Kernels;
using namespace KernelTestSupport;

namespace {

template <class T>
class PairKernelsAvx2 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!is_supported_avx2()) {
            GTEST_SKIP() << "the processor has no AVX2 and FMA";
        }
    }
};

using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(PairKernelsAvx2, Precisions);

template <class T>
bool same_bits(const std::vector<std::complex<T>>& a, const std::vector<std::complex<T>>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

// Every target inside the block under every set of controls above it (the ones the walk skips by), on
// states of one block and of several.
template <class T, class Portable, class Avx2>
void expect_portable_bits_for_every_placement(Portable portable, Avx2 avx2) {
    constexpr std::size_t block_bits = pair_block_bits<T>;
    std::mt19937_64 rng(block_bits);
    for (const std::size_t qubit_num : {block_bits, block_bits + 3}) {
        for (std::size_t qubit = 0; qubit < block_bits; ++qubit) {
            for (std::uint64_t high = 0; high < (std::uint64_t{1} << (qubit_num - block_bits)); ++high) {
                const std::uint64_t mask = high << block_bits;
                const auto initial = narrowed<T>(to_std(random_state(qubit_num, rng)));
                auto expected = initial, actual = initial;
                portable(expected.data(), qubit_num, qubit, mask);
                avx2(actual.data(), qubit_num, qubit, mask);
                EXPECT_TRUE(same_bits(expected, actual))
                    << "qubits " << qubit_num << ", target " << qubit << ", control mask " << mask;
            }
        }
    }
}

}  // namespace

TYPED_TEST(PairKernelsAvx2, MatrixEqualsPortableKernelBitForBit) {
    using T = TypeParam;
    const auto matrix = narrowed<T>(flatten(random_matrix(2, 7)));
    expect_portable_bits_for_every_placement<T>(
        [&](std::complex<T>* state, std::size_t n, std::size_t q, std::uint64_t mask) {
            one_qubit_matrix(state, n, q, mask, matrix.data());
        },
        [&](std::complex<T>* state, std::size_t n, std::size_t q, std::uint64_t mask) {
            one_qubit_matrix_avx2(state, n, q, mask, matrix.data());
        });
}

// Only single precision has an AVX2 Hadamard.
TEST(PairKernelsAvx2Float, HadamardEqualsPortableKernelBitForBit) {
    if (!is_supported_avx2()) {
        GTEST_SKIP() << "the processor has no AVX2 and FMA";
    }
    expect_portable_bits_for_every_placement<float>(
        [](std::complex<float>* state, std::size_t n, std::size_t q, std::uint64_t mask) {
            one_qubit_h(state, n, q, mask);
        },
        [](std::complex<float>* state, std::size_t n, std::size_t q, std::uint64_t mask) {
            one_qubit_h_avx2(state, n, q, mask);
        });
}

// Enough blocks for the walk to split them among threads, with and without a control above the block.
TYPED_TEST(PairKernelsAvx2, TeamOfThreadsGivesTheSameBits) {
    using T = TypeParam;
    const ThreadCountGuard threads(4);
    const std::size_t qubit_num = 13;
    const auto matrix = narrowed<T>(flatten(random_matrix(2, 3)));
    std::mt19937_64 rng(5);
    for (std::size_t qubit = 0; qubit < pair_block_bits<T>; ++qubit) {
        for (const std::uint64_t mask : {std::uint64_t{0}, std::uint64_t{1} << 9}) {
            const auto initial = narrowed<T>(to_std(random_state(qubit_num, rng)));
            auto expected = initial, actual = initial;
            one_qubit_matrix(expected.data(), qubit_num, qubit, mask, matrix.data());
            one_qubit_matrix_avx2(actual.data(), qubit_num, qubit, mask, matrix.data());
            EXPECT_TRUE(same_bits(expected, actual)) << "target " << qubit << ", control mask " << mask;
        }
    }
}
