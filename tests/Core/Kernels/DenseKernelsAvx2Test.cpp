#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/KernelDispatch.h"
#include "KernelTestSupport.h"

using namespace Vantor3;
using namespace Vantor3::Kernels;
using namespace KernelTestSupport;

namespace {

// The documented per-amplitude arithmetic of the AVX2 kernels, one amplitude at a time, in T with the
// matrix rounded to T. Every step is an explicit std::fma so that no compiler contraction can creep in:
// a product alone is fma(x, y, -0), which rounds exactly like x * y.
template <class T>
std::vector<std::complex<T>> fma_order_emulation(const std::vector<std::complex<T>>& state,
                                                 const std::vector<std::size_t>& sorted_targets,
                                                 const Eigen::MatrixXcd& applied) {
    const std::size_t k = sorted_targets.size();
    std::uint64_t target_bits = 0;
    for (const std::size_t q : sorted_targets) {
        target_bits |= std::uint64_t{1} << q;
    }
    const T minus_zero = -T(0);
    std::vector<std::complex<T>> result(state.size());
    for (std::uint64_t index = 0; index < state.size(); ++index) {
        const std::uint64_t rest = index & ~target_bits;
        std::size_t row = 0;
        for (std::size_t j = 0; j < k; ++j) {
            row |= ((index >> sorted_targets[j]) & 1U) << j;
        }
        T re = 0, im = 0;
        for (std::size_t column = 0; column < (std::size_t{1} << k); ++column) {
            std::uint64_t source = rest;
            for (std::size_t j = 0; j < k; ++j) {
                source |= static_cast<std::uint64_t>((column >> j) & 1U) << sorted_targets[j];
            }
            const std::complex<double> entry =
                applied(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(column));
            const T m_re = static_cast<T>(entry.real()), m_im = static_cast<T>(entry.imag());
            const T a_re = state[source].real(), a_im = state[source].imag();
            if (column == 0) {
                re = std::fma(-m_im, a_im, std::fma(m_re, a_re, minus_zero));
                im = std::fma(m_re, a_im, std::fma(m_im, a_re, minus_zero));
            } else {
                re = std::fma(m_re, a_re, re);
                im = std::fma(m_im, a_re, im);
                re = std::fma(-m_im, a_im, re);
                im = std::fma(m_re, a_im, im);
            }
        }
        result[index] = {re, im};
    }
    return result;
}

// Every combination of low targets (qubits 0, 1, 2, the span of one 64-byte block in single precision;
// double precision uses qubits 0 and 1) with 2 to 5 targets, the rest high: this selects every lane
// layout of both precisions. Targets are listed unsorted.
std::vector<std::vector<std::size_t>> layout_target_sets() {
    const std::size_t high_pool[] = {8, 3, 6, 4, 7, 5};
    std::vector<std::vector<std::size_t>> sets;
    for (std::size_t k = 2; k <= 5; ++k) {
        for (unsigned low = 0; low < 8; ++low) {
            if (static_cast<std::size_t>(std::popcount(low)) > k) {
                continue;
            }
            std::vector<std::size_t> targets;
            for (std::size_t high = 0; high + static_cast<std::size_t>(std::popcount(low)) < k; ++high) {
                targets.push_back(high_pool[high]);
            }
            for (std::size_t q = 0; q < 3; ++q) {
                if ((low >> q) & 1U) {
                    targets.push_back(q);
                }
            }
            sets.push_back(targets);
        }
    }
    return sets;
}

template <class T>
class CpuDenseGateAvx2 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!is_supported_avx2()) {
            GTEST_SKIP() << "the processor or the operating system does not offer AVX2 and FMA";
        }
    }

    // Applies a random unitary through the AVX2 path and checks it against the dense reference and,
    // bit for bit, against the documented arithmetic.
    static void check(std::size_t qubit_num, const std::vector<std::size_t>& listed, bool dagger,
                      std::uint64_t seed) {
        auto targets = listed;
        std::vector<std::size_t> ascending = listed;
        std::sort(ascending.begin(), ascending.end());
        const Eigen::MatrixXcd matrix = random_unitary(static_cast<int>(listed.size()), seed);
        const Eigen::MatrixXcd applied = dagger ? Eigen::MatrixXcd(matrix.adjoint()) : matrix;
        const auto start = narrowed<T>(random_amplitudes(qubit_num, seed + 1));
        auto state = start;
        apply_dense_gate<T>(state, qubit_num, targets, {}, flatten(matrix), dagger);
        EXPECT_EQ(targets, ascending);
        EXPECT_LE(
            max_difference(state, apply_matrix(narrowed<double>(Amplitudes(start.begin(), start.end())),
                                                  ascending, {}, applied)),
            kernel_tolerance<T>());
        EXPECT_TRUE(state == fma_order_emulation(start, ascending, applied));
    }
};
using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(CpuDenseGateAvx2, Precisions);

TYPED_TEST(CpuDenseGateAvx2, EveryLaneLayoutMatchesReferenceAndDocumentedArithmetic) {
    std::uint64_t seed = 900;
    for (const auto& targets : layout_target_sets()) {
        for (const bool dagger : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "targets=" << ::testing::PrintToString(targets) << " dagger=" << dagger);
            this->check(9, targets, dagger, seed += 2);
        }
    }
}

// One group: the whole state is a single work item.
TYPED_TEST(CpuDenseGateAvx2, TargetsCoveringWholeState) {
    this->check(3, {2, 1}, true, 29);
    this->check(3, {2, 0, 1}, false, 31);
    this->check(4, {3, 1, 0, 2}, true, 33);
    this->check(5, {0, 4, 1, 3, 2}, false, 35);
}

// More than 512 groups, so a team of threads shares the work items; the result stays the documented
// arithmetic bit for bit.
TYPED_TEST(CpuDenseGateAvx2, ManyThreadsKeepDocumentedArithmetic) {
    ThreadCountGuard threads(many_threads);
    std::uint64_t seed = 1300;
    for (const auto& targets : layout_target_sets()) {
        SCOPED_TRACE(::testing::PrintToString(targets));
        const std::size_t n = 10 + targets.size();
        const Eigen::MatrixXcd matrix = random_unitary(static_cast<int>(targets.size()), ++seed);
        const auto start = narrowed<TypeParam>(random_amplitudes(n, ++seed));
        auto state = start;
        auto sorted_targets = targets;
        apply_dense_gate<TypeParam>(state, n, sorted_targets, {}, flatten(matrix), false);
        EXPECT_TRUE(state == fma_order_emulation(start, sorted_targets, matrix));
    }
}

}  // namespace
