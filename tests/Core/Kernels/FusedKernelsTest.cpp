/*
 * Tests the fused one- and two-qubit kernels, which apply the transpose of the matrix they are
 * given. Each result is compared with apply_matrix on a widened copy. double_qubit_gate_fusion
 * takes q0 as the low matrix bit in the order given, while triple_qubit_gate_fusion, as its
 * expected result shows, uses the smaller qubit as the low bit. Further tests run the kernels on a
 * flattened matrix held as a state, pass a state too small for two qubits, and compare one thread
 * with many.
 */
#include <gtest/gtest.h>

#include <functional>
#include <unsupported/Eigen/KroneckerProduct>

#include "Core/Kernels/KernelDispatch.h"
#include "KernelTestSupport.h"

using namespace Vantor3::Kernels;
using namespace KernelTestSupport;

namespace {

template <class T>
class CpuFusedGate : public ::testing::Test {};
using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(CpuFusedGate, Precisions);

// Widens a T state to double Amplitudes for the reference.
template <class T>
Amplitudes widened(const std::vector<std::complex<T>>& state) {
    return Amplitudes(state.begin(), state.end());
}

// The fused kernels apply the transpose of their matrix; for the two-qubit ones q0 is the low matrix bit.
TYPED_TEST(CpuFusedGate, ApplyTransposeOfMatrix) {
    const std::size_t n = 6;
    const auto start = narrowed<TypeParam>(random_amplitudes(n, 21));
    for (std::size_t q = 0; q < n; ++q) {
        const Eigen::MatrixXcd m = random_matrix(2, 30 + q);
        auto state = start;
        single_qubit_gate_fusion<TypeParam>(state, n, q, flatten(m));
        EXPECT_LE(max_difference(state, apply_matrix(widened(start), {q}, {}, m.transpose())),
                  kernel_tolerance<TypeParam>())
            << "qubit " << q;
    }
    // Each pair appears in both orders, so the two two-qubit kernels can be told apart.
    const std::pair<std::size_t, std::size_t> pairs[] = {{0, 1}, {1, 0}, {2, 5}, {5, 2}, {0, 3}, {4, 3}};
    for (const auto& [q0, q1] : pairs) {
        const Eigen::MatrixXcd m = random_matrix(4, 40 + q0 * 8 + q1);
        auto in_given_order = start, low_first = start;
        double_qubit_gate_fusion<TypeParam>(in_given_order, n, q0, q1, flatten(m));
        triple_qubit_gate_fusion<TypeParam>(low_first, n, q0, q1, flatten(m));
        EXPECT_LE(max_difference(in_given_order, apply_matrix(widened(start), {q0, q1}, {}, m.transpose())),
                  kernel_tolerance<TypeParam>())
            << q0 << "," << q1;
        EXPECT_LE(max_difference(low_first, apply_matrix(widened(start), {std::min(q0, q1), std::max(q0, q1)},
                                                         {}, m.transpose())),
                  kernel_tolerance<TypeParam>())
            << q0 << "," << q1;
    }
}

// A flattened 2^k x 2^k matrix U (index = row * 2^k + column) held in the state becomes U M when the
// kernels are called on column bits; calls for M1, M2, M3 leave U M1 M2 M3.
TYPED_TEST(CpuFusedGate, RightMultiplyFlattenedMatrix) {
    const std::size_t n = 6;
    const Eigen::MatrixXcd u = random_matrix(8, 50);
    const Eigen::MatrixXcd m1 = random_matrix(2, 51), m2 = random_matrix(4, 52), m3 = random_matrix(4, 53);
    // The flattened 8 x 8 u has 64 entries, i.e. 6 qubits. Bits 0 to 2 are the column index and
    // bits 3 to 5 the row index.
    auto state = narrowed<TypeParam>(flatten(u));
    single_qubit_gate_fusion<TypeParam>(state, n, 1, flatten(m1));
    // With (2, 1) the smaller qubit, 1, is m2's low bit, so m2 acts on column bits 1 and 2:
    // kron(m2, id2).
    triple_qubit_gate_fusion<TypeParam>(state, n, 2, 1, flatten(m2));
    // With (0, 1), q0 = 0 is m3's low bit, so m3 acts on column bits 0 and 1: kron(id2, m3).
    double_qubit_gate_fusion<TypeParam>(state, n, 0, 1, flatten(m3));

    // Kronecker factors run from column bit 2 down to column bit 0.
    const Eigen::MatrixXcd id2 = Eigen::MatrixXcd::Identity(2, 2);
    const Eigen::MatrixXcd expected =
        u * Eigen::kroneckerProduct(id2, Eigen::kroneckerProduct(m1, id2)).eval() *
        Eigen::kroneckerProduct(m2, id2).eval() * Eigen::kroneckerProduct(id2, m3).eval();
    // Ten times the kernel tolerance allows for the three chained products.
    EXPECT_LE(max_difference(state, flatten(expected)), 10 * kernel_tolerance<TypeParam>());
}

TYPED_TEST(CpuFusedGate, TransposeWhereGateKernelsApplyMatrix) {
    std::vector<std::complex<TypeParam>> state = {1, 0};
    // Row-major {1, 2, 3, 4} is [[1, 2], [3, 4]]. Its transpose maps (1, 0) to (1, 2), whereas the
    // matrix itself would give (1, 3).
    single_qubit_gate_fusion<TypeParam>(state, 1, 0, Amplitudes{1, 2, 3, 4});
    EXPECT_EQ(state, (std::vector<std::complex<TypeParam>>{1, 2}));
}

TYPED_TEST(CpuFusedGate, TwoQubitKernelsLeaveOneQubitStateAlone) {
    const std::vector<std::complex<TypeParam>> start = {{0.6F, 0.1F}, {0.2F, -0.7F}};
    auto state = start;
    // Every entry is 2, so any change at all would show in the exact comparison.
    const Amplitudes m(16, 2.0);
    double_qubit_gate_fusion<TypeParam>(state, 1, 0, 1, m);
    triple_qubit_gate_fusion<TypeParam>(state, 1, 1, 0, m);
    EXPECT_EQ(state, start);
}

// 2048 pairs: the one-qubit kernel runs on a team, with the same result as on one thread.
TYPED_TEST(CpuFusedGate, SingleQubitResultDoesNotDependOnThreadCount) {
    // With 12 qubits a one-qubit gate has 2^11 = 2048 amplitude pairs.
    const std::size_t n = 12;
    const auto start = narrowed<TypeParam>(random_amplitudes(n, 60));
    const Eigen::MatrixXcd m = random_matrix(2, 61);
    for (const std::size_t q : {std::size_t{0}, std::size_t{5}, std::size_t{11}}) {
        auto one_thread = start, many = start;
        {
            ThreadCountGuard threads(1);
            single_qubit_gate_fusion<TypeParam>(one_thread, n, q, flatten(m));
        }
        {
            ThreadCountGuard threads(many_threads);
            single_qubit_gate_fusion<TypeParam>(many, n, q, flatten(m));
        }
        EXPECT_TRUE(one_thread == many) << "qubit " << q;
        EXPECT_LE(max_difference(many, apply_matrix(widened(start), {q}, {}, m.transpose())),
                  kernel_tolerance<TypeParam>());
    }
}

}  // namespace
