/*
 * Checks three matrix helpers against dense references. matrix_distance_squared returns a pair
 * holding a phase-free distance and an overlap, tensor_product is checked for its factor order,
 * and matrix_to_u4 turns a 2×2 unitary into a U4 gate whose four parameters rebuild the matrix
 * with its global phase.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "Support/Assertions.h"
#include "Support/ErrorCapture.h"
#include "Support/DenseReference.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Optimization/MatrixFunctions.h"

namespace {

using decomposition_oracle::Mat;
using Vantor3::Utils::matrix_distance_squared;
using Vantor3::Utils::tensor_product;

TEST(MatrixDistance, IgnoresTheGlobalPhaseAndMeasuresOverlap) {
    const Mat h = test_support::hadamard();
    // Multiplying by e^{0.83i} leaves the pair at (0, 1), the values for matrices equal up to
    // phase.
    const auto same = matrix_distance_squared(h, std::polar(1.0, 0.83) * h);
    EXPECT_NEAR(same.first, 0.0, 1e-15);
    EXPECT_NEAR(same.second, 1.0, 1e-15);

    const auto orthogonal = matrix_distance_squared(Mat::Identity(2, 2), test_support::pauli_x());
    // X has zero trace, so the overlap is exactly 0 and the distance exactly 1; in every case here
    // the first value is 1 minus the second.
    EXPECT_EQ(orthogonal.first, 1.0);
    EXPECT_EQ(orthogonal.second, 0.0);

    // RZ(t) against the identity: |tr| / 2 = cos(t / 2).
    const auto rotation = matrix_distance_squared(test_support::rz(0.3), Mat::Identity(2, 2));
    EXPECT_NEAR(rotation.second, std::cos(0.15), 1e-15);
    // With an overlap of cos(0.15) ≈ 0.98877, the distance is about 0.01123.
    EXPECT_NEAR(rotation.first, 1 - std::cos(0.15), 1e-15);
}

TEST(MatrixDistance, RefusesDifferentShapesAndTakesEmptyMatricesAsEqual) {
    EXPECT_THROW_WITH(matrix_distance_squared(Mat::Identity(2, 2), Mat::Identity(4, 4)), std::invalid_argument,
                      "Matrices A and B must have the same dimensions.");
    EXPECT_THROW_WITH(matrix_distance_squared(Mat::Identity(2, 2), Mat::Identity(2, 3)), std::invalid_argument,
                      "Matrices A and B must have the same dimensions.");
    // Two empty matrices count as identical rather than failing.
    const auto empty = matrix_distance_squared(Mat(0, 0), Mat(0, 0));
    EXPECT_EQ(empty.first, 0.0);
    EXPECT_EQ(empty.second, 1.0);
}

TEST(TensorProduct, LeftFactorOnTheHighBit) {
    const Mat h = test_support::hadamard();
    const Mat t = test_support::phase_gate(M_PI / 4);
    const Eigen::Matrix4cd product = tensor_product(h, t);
    // The top-left block is exactly h(0,0) times t, which is Kronecker order with the left factor
    // on the high bit; random pairs then match kron to 1e-15.
    EXPECT_TRUE(test_support::matrices_near(product.block<2, 2>(0, 0), h(0, 0) * t, 0.0));
    std::mt19937_64 rng(3);
    for (int k = 0; k < 20; ++k) {
        const Mat a = test_support::random_matrix(2, rng);
        const Mat b = test_support::random_matrix(2, rng);
        EXPECT_TRUE(test_support::matrices_near(tensor_product(a, b), test_support::kron(a, b), 1e-15));
    }
}

TEST(MatrixToU4, HadamardAngles) {
    Eigen::Matrix2cd h;
    const double r = 1 / std::sqrt(2.0);
    h << r, r, r, -r;
    // The first argument becomes the target qubit; the gate has no controls, no dagger and four
    // parameters.
    const Vantor3::QGate gate = Vantor3::matrix_to_u4(5, h);
    EXPECT_EQ(gate.gate_type(), Vantor3::GateType::U4);
    EXPECT_EQ(gate.target_qubits(), std::vector<size_t>{5});
    EXPECT_TRUE(gate.control_qubits().empty());
    EXPECT_FALSE(gate.is_dagger());
    const std::vector<double> angles = gate.parameters();
    ASSERT_EQ(angles.size(), 4u);
    EXPECT_NEAR(angles[0], M_PI / 2, 1e-15);
    EXPECT_NEAR(angles[1], 0.0, 1e-15);
    EXPECT_NEAR(angles[2], M_PI / 2, 1e-15);
    EXPECT_NEAR(angles[3], M_PI, 1e-15);
    EXPECT_TRUE(test_support::matrices_near(test_support::u4(angles), h, 1e-15));
}

TEST(MatrixToU4, ReproducesEveryUnitaryWithItsPhase) {
    std::vector<Mat> unitaries = {Mat::Identity(2, 2),
                                  -Mat::Identity(2, 2),
                                  test_support::pauli_x(),
                                  test_support::pauli_y(),
                                  std::polar(1.0, 2.5) * test_support::pauli_x(),
                                  test_support::phase_gate(1.1),
                                  test_support::rz(-3.0),
                                  test_support::rz(1e-12)};
    std::mt19937_64 rng(11);
    for (int k = 0; k < 300; ++k) {
        unitaries.push_back(decomposition_oracle::haar_unitary(2, rng));
    }
    for (const Mat& u : unitaries) {
        const Vantor3::QGate gate = Vantor3::matrix_to_u4(0, u);
        // Both the reference built from the parameters and the gate's own matrix must match u
        // entry by entry. So the global phase of -I or of the phased X must survive, not just the
        // matrix up to phase, and the 1e-12 RZ probes angles near the identity.
        EXPECT_TRUE(test_support::matrices_near(test_support::u4(gate.parameters()), u, 1e-14)) << u;
        EXPECT_TRUE(test_support::matrices_near(gate.matrix(true), u, 1e-14)) << u;
    }
}

}  // namespace
