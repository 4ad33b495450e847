/*
 * Checks the Euler-angle extraction by rebuilding each matrix from its returned angles and
 * comparing it entry by entry with the global phase kept. The inputs are fixed special matrices
 * plus 200 Haar-random ones from a fixed seed. The tests also pin the exact angles for the
 * identity and a pure Z rotation, and check that the U4 gate built from a matrix reproduces that
 * matrix on a chosen qubit.
 */
#include <gtest/gtest.h>

#include <random>

#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/EulerAngles.h"

using namespace decomposition_oracle;
using Vantor3::EulerAngles;

namespace {

Mat zyz_rebuilt(const EulerAngles& e) {
    // In this product rz(lambda) acts first, then ry(theta), then rz(phi), all scaled by e^(i
    // phase).
    return std::polar(1.0, e.phase) * test_support::rz(e.phi) * test_support::ry(e.theta) * test_support::rz(e.lambda);
}

Mat xyx_rebuilt(const EulerAngles& e) {
    return std::polar(1.0, e.phase) * test_support::rx(e.phi) * test_support::ry(e.theta) * test_support::rx(e.lambda);
}

std::vector<Mat> structured_and_random_unitaries() {
    const Complex i(0, 1);
    // The special cases cover diagonal and antidiagonal matrices, theta = pi, -I (a pure phase of
    // pi), and rz(1e-9), where theta is near zero and only phi + lambda is fixed.
    std::vector<Mat> us = {Mat::Identity(2, 2),     test_support::pauli_x(),  test_support::pauli_y(),
                           i * test_support::pauli_z(), test_support::rz(0.4),    test_support::rx(0.4),
                           test_support::ry(M_PI),      -Mat::Identity(2, 2), test_support::rz(1e-9)};
    std::mt19937_64 engine(21);
    for (int k = 0; k < 200; ++k) us.push_back(haar_unitary(2, engine));
    return us;
}

}  // namespace

TEST(EulerAngles, BothRulesRebuildTheMatrixWithItsPhase) {
    for (const Mat& u : structured_and_random_unitaries()) {
        // Plain distance, not distance_up_to_phase, so a wrong phase angle fails here.
        EXPECT_LT(distance(zyz_rebuilt(Vantor3::zyz_angles(u)), u), 1e-14);
        EXPECT_LT(distance(xyx_rebuilt(Vantor3::xyx_angles(u)), u), 1e-14);
    }
}

TEST(EulerAngles, KnownAngles) {
    const EulerAngles identity = Vantor3::zyz_angles(Mat::Identity(2, 2));
    EXPECT_EQ(identity.theta, 0.0);
    EXPECT_EQ(identity.phi, 0.0);
    EXPECT_EQ(identity.lambda, 0.0);
    EXPECT_EQ(identity.phase, 0.0);
    const EulerAngles z = Vantor3::zyz_angles(test_support::rz(0.4));
    EXPECT_EQ(z.theta, 0.0);
    // Only the sum phi + lambda is determined for a pure Z rotation, so it is compared modulo 2
    // pi.
    EXPECT_NEAR(std::remainder(z.phi + z.lambda - 0.4, 2 * M_PI), 0.0, 1e-15);
    EXPECT_NEAR(z.phase, 0.0, 1e-15);
}

TEST(EulerAngles, U4GateHasTheMatrixPhaseIncluded) {
    for (const Mat& u : structured_and_random_unitaries()) {
        const Vantor3::QGate gate = Vantor3::u4_from_matrix(3, u);
        EXPECT_EQ(gate.gate_type(), Vantor3::GateType::U4);
        EXPECT_EQ(gate.target_qubits(), std::vector<size_t>{3});
        EXPECT_TRUE(gate.control_qubits().empty());
        // With qubit list {3}, the gate's qubit 3 becomes bit 0 of the reference unitary.
        EXPECT_LT(distance(unitary({gate}, {3}), u), 1e-14);
    }
}
