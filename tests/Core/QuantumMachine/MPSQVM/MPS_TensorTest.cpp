/*
 * Unit tests for MPS_Tensor, whose matrices list holds one bond matrix per value of the physical
 * index: two for a site and four for a contracted pair. They cover gate application with its
 * identity tolerance and swap flag, Pauli shortcuts, scaling by bond weights, and contraction and
 * SVD splitting with its cut, rank and failure path. They also cover two-dimension contraction and
 * sorted_positions. The local helpers build random complex tensors and compare them entry by
 * entry.
 */
#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <stdexcept>
#include <string>

#include "Core/QuantumMachine/MPSQVM/MPS_Tensor.h"

namespace {

using Vantor3::GateType;
using Vantor3::MPS_Tensor;
using Vantor3::MPSLambda;
using Vantor3::MPSMatrix;
using Complex = std::complex<double>;

// Real and imaginary parts are independent standard normal draws. Random matrices are almost
// surely full rank, which the decompose tests rely on.
MPSMatrix random_matrix(Eigen::Index rows, Eigen::Index columns, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    MPSMatrix m(rows, columns);
    for (Eigen::Index i = 0; i < m.size(); ++i) {
        m.data()[i] = Complex(normal(rng), normal(rng));
    }
    return m;
}

MPS_Tensor random_tensor(size_t entries, Eigen::Index rows, Eigen::Index columns, std::mt19937_64& rng) {
    MPS_Tensor t;
    for (size_t e = 0; e < entries; ++e) {
        t.matrices.push_back(random_matrix(rows, columns, rng));
    }
    return t;
}

// With the default tolerance of 0 the check is exact equality. Any difference in entry count or
// matrix shape fails it.
bool same(const MPS_Tensor& a, const MPS_Tensor& b, double tolerance = 0.0) {
    if (a.matrices.size() != b.matrices.size()) {
        return false;
    }
    for (size_t e = 0; e < a.matrices.size(); ++e) {
        if (a.matrices[e].rows() != b.matrices[e].rows() || a.matrices[e].cols() != b.matrices[e].cols() ||
            (a.matrices[e] - b.matrices[e]).cwiseAbs().maxCoeff() > tolerance) {
            return false;
        }
    }
    return true;
}

// Returns "no error" when nothing throws, so a test that expects a message fails with a readable
// value.
std::string error_text(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// A 1e-13 deviation must leave the tensor bit for bit unchanged, while 2e-12 on one diagonal entry
// must change it. The skip tolerance therefore lies between these two values.
TEST(MPSTensor, MatricesWithinTheIdentityToleranceLeaveTheTensorBitForBit) {
    std::mt19937_64 rng(1);
    const MPS_Tensor original = random_tensor(2, 2, 3, rng);
    MPSMatrix near(2, 2);
    near << 1.0 + 1e-13, 1e-13, 1e-13, 1.0 + 1e-13;
    // Identity is wrapped in MPSMatrix so that both items in the initializer list have one type.
    for (const MPSMatrix& gate : {MPSMatrix(MPSMatrix::Identity(2, 2)), near}) {
        MPS_Tensor t = original;
        t.apply_matrix(gate);
        EXPECT_TRUE(same(t, original));
    }
    MPSMatrix beyond = MPSMatrix::Identity(2, 2);
    beyond(0, 0) = 1.0 + 2e-12;
    MPS_Tensor t = original;
    t.apply_matrix(beyond);
    EXPECT_FALSE(same(t, original));
}

// Exchanging rows and columns 1 and 2 conjugates the 4x4 gate by SWAP, which trades basis states
// |01> and |10>. The flag must have the same effect as this exchange.
TEST(MPSTensor, TheSwapFlagExchangesTheRolesOfTheTwoSites) {
    std::mt19937_64 rng(2);
    const MPS_Tensor theta = random_tensor(4, 2, 2, rng);
    const MPSMatrix gate = random_matrix(4, 4, rng);
    MPSMatrix exchanged = gate;
    exchanged.row(1).swap(exchanged.row(2));
    exchanged.col(1).swap(exchanged.col(2));
    MPS_Tensor flagged = theta;
    flagged.apply_matrix(gate, true);
    MPS_Tensor plain = theta;
    plain.apply_matrix(exchanged, false);
    EXPECT_TRUE(same(flagged, plain, 1e-12));
}

// Y maps entry 0 to -i times the old entry 1, and applying it twice restores the tensor exactly. Z
// only negates entry 1. The refused H must throw before it writes anything.
TEST(MPSTensor, PaulisActOnThePhysicalIndex) {
    std::mt19937_64 rng(3);
    const MPS_Tensor original = random_tensor(2, 2, 2, rng);
    MPS_Tensor y = original;
    y.apply_pauli(GateType::Y);
    EXPECT_TRUE(y.matrices[0].isApprox(-Complex(0, 1) * original.matrices[1]));
    y.apply_pauli(GateType::Y);
    EXPECT_TRUE(same(y, original));
    MPS_Tensor z = original;
    z.apply_pauli(GateType::Z);
    EXPECT_TRUE(z.matrices[1] == -original.matrices[1]);
    EXPECT_EQ(error_text([&] { z.apply_pauli(GateType::H); }), "illegal gate for contract_with_self");
    EXPECT_TRUE(z.matrices[0] == original.matrices[0]);
}

// The first flag picks columns (true) or rows (false), and the second picks multiply (true) or
// divide (false). A one-entry lambda of ones stands for a missing bond and changes nothing.
// Scaling by 2 and 4 is exact, so the products are compared with ==.
TEST(MPSTensor, BondScalingUndoesItselfAndTheMissingBondChangesNothing) {
    std::mt19937_64 rng(4);
    const MPS_Tensor original = random_tensor(2, 2, 2, rng);
    MPS_Tensor t = original;
    t.handle_gamma_by_lambda(MPSLambda::Ones(1), true, true);
    EXPECT_TRUE(same(t, original));
    const MPSLambda lambda = (MPSLambda(2) << 2.0, 4.0).finished();
    t.handle_gamma_by_lambda(lambda, true, true);
    EXPECT_EQ(t.matrices[1](1, 1), original.matrices[1](1, 1) * 4.0);
    t.handle_gamma_by_lambda(lambda, true, false);
    EXPECT_TRUE(same(t, original, 1e-15));
    t.handle_gamma_by_lambda(lambda, false, true);
    EXPECT_EQ(t.matrices[0](1, 0), original.matrices[0](1, 0) * 4.0);
}

// A |0> site is the 1x1 pair (1, 0). The split keeps one singular value of 1, and u and w may
// carry any phase as long as u*w stays 1.
TEST(MPSTensor, TwoZeroSitesSplitIntoOneBondOfOne) {
    MPS_Tensor zero(MPSMatrix::Ones(1, 1), MPSMatrix::Zero(1, 1));
    const MPS_Tensor theta = MPS_Tensor::contract(zero, MPSLambda::Ones(1), zero);
    ASSERT_EQ(theta.matrices.size(), 4U);
    MPS_Tensor left;
    MPS_Tensor right;
    MPSLambda lambda;
    MPS_Tensor::decompose(theta, left, lambda, right);
    ASSERT_EQ(lambda.size(), 1);
    EXPECT_NEAR(lambda[0], 1.0, 1e-15);
    const Complex u = left.matrices[0](0, 0);
    const Complex w = right.matrices[0](0, 0);
    EXPECT_NEAR(std::abs(u), 1.0, 1e-15);
    EXPECT_NEAR(std::abs(u * w - 1.0), 0.0, 1e-15);
    EXPECT_EQ(left.matrices[1](0, 0), Complex(0));
    EXPECT_EQ(right.matrices[1](0, 0), Complex(0));
}

// A full-rank 2chi x 2chi block keeps all 2chi singular values, sorted in descending order, and
// contracting the parts rebuilds theta within 1e-11.
TEST(MPSTensor, DecomposeRebuildsItsInputAndCutsAtTheThreshold) {
    std::mt19937_64 rng(5);
    for (Eigen::Index chi : {1, 3, 8, 40}) {
        const MPS_Tensor theta = random_tensor(4, chi, chi, rng);
        MPS_Tensor left;
        MPS_Tensor right;
        MPSLambda lambda;
        MPS_Tensor::decompose(theta, left, lambda, right);
        EXPECT_EQ(lambda.size(), 2 * chi);
        EXPECT_TRUE(std::is_sorted(lambda.data(), lambda.data() + lambda.size(), std::greater<>()));
        EXPECT_TRUE(same(MPS_Tensor::contract(left, lambda, right), theta, 1e-11)) << "chi " << chi;
    }
    // A rank-two tensor whose second singular value sits exactly on, or just above, the cut.
    for (const auto& [second, kept] : {std::pair{1e-9, 1}, std::pair{1.0000001e-9, 2}}) {
        MPS_Tensor theta;
        theta.matrices = {MPSMatrix::Constant(1, 1, 1.0), MPSMatrix::Zero(1, 1), MPSMatrix::Zero(1, 1),
                          MPSMatrix::Constant(1, 1, second)};
        MPS_Tensor left;
        MPS_Tensor right;
        MPSLambda lambda;
        MPS_Tensor::decompose(theta, left, lambda, right);
        EXPECT_EQ(lambda.size(), kept) << second;
    }
}

TEST(MPSTensor, TheDivideAndConquerSplitAgreesWithTheJacobiOneAcrossItsSwitch) {
    // The same rank-deficient matrix just below and above the size where the decomposition changes
    // keeps the same bond.
    std::mt19937_64 rng(6);
    // a (2chi x 5) times (5 x 2chi) has rank 5. The quadrants fill the four entries, so the split
    // must find exactly five nonzero singular values at every size.
    for (Eigen::Index chi : {7, 8, 9, 60}) {
        const MPSMatrix a = random_matrix(2 * chi, 5, rng);
        const MPSMatrix joined = a * random_matrix(5, 2 * chi, rng);
        MPS_Tensor theta;
        theta.matrices = {joined.topLeftCorner(chi, chi), joined.topRightCorner(chi, chi),
                          joined.bottomLeftCorner(chi, chi), joined.bottomRightCorner(chi, chi)};
        MPS_Tensor left;
        MPS_Tensor right;
        MPSLambda lambda;
        MPS_Tensor::decompose(theta, left, lambda, right);
        EXPECT_EQ(lambda.size(), 5) << chi;
        EXPECT_TRUE(same(MPS_Tensor::contract(left, lambda, right), theta, 1e-10)) << chi;
    }
}

// An all-zero theta and a NaN entry both make decompose throw. The outputs passed in (lambda 0.5,
// left entry 1) must stay as they were.
TEST(MPSTensor, AFailedSplitReportsAndLeavesTheOutputs) {
    MPS_Tensor theta;
    theta.matrices.assign(4, MPSMatrix::Zero(2, 2));
    MPS_Tensor left(MPSMatrix::Ones(1, 1), MPSMatrix::Zero(1, 1));
    MPS_Tensor right = left;
    MPSLambda lambda = MPSLambda::Constant(1, 0.5);
    // Capture must begin before the call. The unchecked GetCapturedStderr at the end still ends
    // the second capture.
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_text([&] { MPS_Tensor::decompose(theta, left, lambda, right); }), "svd  error");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("decompose svd  error"), std::string::npos);
    EXPECT_EQ(lambda[0], 0.5);
    EXPECT_EQ(left.matrices[0](0, 0), Complex(1));
    theta.matrices[2](0, 0) = Complex(std::nan(""), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_text([&] { MPS_Tensor::decompose(theta, left, lambda, right); }), "svd  error");
    testing::internal::GetCapturedStderr();
}

// The result is the sum over entries of left_e * right_e. A tensor wrong in both shape and entry
// count reports the column mismatch, so shape is checked before size.
TEST(MPSTensor, ContractingTwoDimensionsChecksTheShapeFirst) {
    std::mt19937_64 rng(7);
    const MPS_Tensor a = random_tensor(2, 2, 3, rng);
    const MPS_Tensor b = random_tensor(2, 3, 2, rng);
    MPSMatrix result;
    MPS_Tensor::contract_2_dimensions(a, b, result);
    EXPECT_TRUE(
        (result - (a.matrices[0] * b.matrices[0] + a.matrices[1] * b.matrices[1])).cwiseAbs().maxCoeff() <
        1e-14);
    const MPS_Tensor wrong_shape_and_size = random_tensor(3, 2, 2, rng);
    EXPECT_EQ(error_text([&] { MPS_Tensor::contract_2_dimensions(a, wrong_shape_and_size, result); }),
              "left_columns != right_rows");
    const MPS_Tensor wrong_size = random_tensor(3, 3, 2, rng);
    EXPECT_EQ(error_text([&] { MPS_Tensor::contract_2_dimensions(a, wrong_size, result); }),
              "left_size != right_size");
}

// Each output slot gets the rank of its input: 2 is smallest (0), then 5 (1), then 9 (2). The
// output vector is sized before the call.
TEST(MPSTensor, SortedPositionsRankEachEntry) {
    std::vector<size_t> positions(3);
    Vantor3::sorted_positions({5, 2, 9}, positions);
    EXPECT_EQ(positions, (std::vector<size_t>{1, 0, 2}));
}

}  // namespace
