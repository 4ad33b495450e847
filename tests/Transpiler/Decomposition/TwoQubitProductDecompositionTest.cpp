/*
 * Splits 4x4 unitaries that are Kronecker products into two 2x2 factors and a global phase, and
 * rebuilds them as e^(i phase) times left kron right. Known products must give exact factors and
 * phase, and random products must rebuild with both factors of determinant 1. Entangling inputs
 * are refused with a message that names which check failed.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "Support/ErrorCapture.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/TwoQubitProductDecomposition.h"

using namespace decomposition_oracle;
using Vantor3::decompose_two_qubit_product_gate;

namespace {

Mat x_matrix() {
    Mat x(2, 2);
    x << 0, 1, 1, 0;
    return x;
}

// Rebuilds the input from the returned triple, in the same order as the call's structured binding.
Mat rebuilt(const Eigen::Matrix2cd& left, const Eigen::Matrix2cd& right, double phase) {
    return std::polar(1.0, phase) * kron(left, right);
}

}  // namespace

TEST(TwoQubitProductDecomposition, KnownProductsGiveTheirFactorsAndPhase) {
    const Complex i(0, 1);
    const Mat id = Mat::Identity(2, 2);
    struct Case {
        const char* name;
        Mat u;
        Mat left;
        Mat right;
        double phase;
    };
    const Case cases[] = {
        {"identity", Mat::Identity(4, 4), id, id, 0.0},
        {"X on the first qubit", kron(x_matrix(), id), -i * x_matrix(), id, M_PI / 2},
        {"X on the second qubit", kron(id, x_matrix()), id, -i * x_matrix(), M_PI / 2},
    };
    for (const Case& c : cases) {
        const auto [left, right, phase] = decompose_two_qubit_product_gate(c.u);
        EXPECT_LT(distance(left, c.left), 1e-15) << c.name;
        EXPECT_LT(distance(right, c.right), 1e-15) << c.name;
        EXPECT_NEAR(phase, c.phase, 1e-15) << c.name;
    }
}

// Both determinants are checked against 1 directly, so a factor that was only unitary (determinant
// of modulus 1) would fail.
TEST(TwoQubitProductDecomposition, RandomProductsRebuildWithUnitDeterminants) {
    std::mt19937_64 engine(11);
    for (int trial = 0; trial < 200; ++trial) {
        const Mat u = kron(haar_unitary(2, engine), haar_unitary(2, engine));
        const auto [left, right, phase] = decompose_two_qubit_product_gate(u);
        EXPECT_LT(distance(rebuilt(left, right, phase), u), 1e-13);
        EXPECT_LT(std::abs(left.determinant() - 1.0), 1e-13);
        EXPECT_LT(std::abs(right.determinant() - 1.0), 1e-13);
    }
}

TEST(TwoQubitProductDecomposition, EntangledInputsAreRefusedWithTheirReason) {
    Mat cnot = Mat::Zero(4, 4);
    cnot(0, 0) = cnot(1, 1) = cnot(2, 3) = cnot(3, 2) = 1;
    EXPECT_THROW_WITH(decompose_two_qubit_product_gate(cnot), std::runtime_error,
                      "decompose_two_qubit_product_gate: unable to decompose: detL < 0.9");

    Mat zero_left_column = Mat::Zero(4, 4);
    zero_left_column.block(0, 2, 2, 2) = Mat::Identity(2, 2);
    zero_left_column.block(2, 2, 2, 2) = Mat::Identity(2, 2);
    EXPECT_THROW_WITH(decompose_two_qubit_product_gate(zero_left_column), std::runtime_error,
                      "decompose_two_qubit_product_gate: unable to decompose: detR < 0.1");

    // A slightly entangling gate keeps every block well conditioned and fails only the final check.
    Mat weak = Mat::Identity(4, 4);
    // A controlled phase of 1e-3 radians on the |11> entry.
    weak(3, 3) = std::polar(1.0, 1e-3);
    EXPECT_THROW_WITH(decompose_two_qubit_product_gate(weak), std::runtime_error,
                      "decompose_two_qubit_product_gate: decomposition failed: deviation too large");
}
