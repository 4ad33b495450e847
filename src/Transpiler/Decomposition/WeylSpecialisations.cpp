/*
 * Reshapes a finished two-qubit Weyl decomposition (a, b, c, four local factors k1_left, k1_right,
 * k2_left, k2_right and global_phase) to fit one equivalence class. It works by rewriting the
 * coordinates and then moving single-qubit rotations between the inner k2 and the outer k1 factors
 * across the interaction. Each method only rewrites members in place, so which one is called
 * decides the class. Several methods use `weyl_iz()` to conjugate one side where c is negative.
 * GeneralSpecialize leaves everything as it was.
 */
#include <numbers>

#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrix.h"
#include "Transpiler/Decomposition/EulerAngles.h"
#include "Transpiler/Decomposition/TwoQubitWeylDecomposition.h"

// Each specialisation snaps the coordinates onto its class and moves what the snapped interaction no
// longer accounts for into the local factors; every right-hand side reads the fields as they were.
namespace Vantor3 {

namespace {

constexpr double pi = std::numbers::pi;

Eigen::MatrixXcd identity2() { return Eigen::MatrixXcd::Identity(2, 2); }

Eigen::MatrixXcd rx(double theta) { return GateUnitaryMatrix::RX(theta); }
Eigen::MatrixXcd ry(double theta) { return GateUnitaryMatrix::RY(theta); }
Eigen::MatrixXcd rz(double theta) { return GateUnitaryMatrix::RZ(theta); }

}  // namespace

void TwoQubitWeylDecomposition::IdEquivSpecialize() {
    // With all coordinates zero the interaction does nothing, so on each qubit k1 and k2 merge
    // into one factor and k2 becomes the identity.
    a = b = c = 0;
    k1_left = k1_left * k2_left;
    k1_right = k1_right * k2_right;
    k2_left = identity2();
    k2_right = identity2();
}

void TwoQubitWeylDecomposition::SWAPEquivSpecialize() {
    const Eigen::Matrix2cd& iz = weyl_iz();
    // For positive c the SWAP interaction exchanges the qubits, so k2_right lands on the left
    // qubit and k2_left on the right.
    if (c > 0) {
        const Eigen::MatrixXcd left = k1_left * k2_right;
        k1_right = k1_right * k2_left;
        k1_left = left;
    } else {
        // Otherwise c sits at the mirrored corner; conjugating by iz reaches the positive corner,
        // and the pi/2 is added to global_phase.
        flipped = true;
        const Eigen::MatrixXcd left = k1_left * iz * k2_right;
        k1_right = k1_right * iz * k2_left;
        k1_left = left;
        global_phase += pi / 2;
    }
    a = b = c = pi / 4;
    k2_left = identity2();
    k2_right = identity2();
}

void TwoQubitWeylDecomposition::PartialSWAPEquivSpecialize() {
    // With a = b = c the interaction commutes with the same rotation on both qubits. So k2_left
    // passes through it to both k1 factors, and k2_right keeps the rest, k2_left^dagger *
    // k2_right.
    const double x = _closest_partial_swap(a, b, c);
    a = b = c = x;
    k1_left = k1_left * k2_left;
    k1_right = k1_right * k2_left;
    k2_right = k2_left.adjoint() * k2_right;
    k2_left = identity2();
}

void TwoQubitWeylDecomposition::PartialSWAPFlipEquivSpecialize() {
    const Eigen::Matrix2cd& iz = weyl_iz();
    // Same move as the plain partial SWAP, with c negated, so iz conjugates the right-qubit
    // factors.
    const double x = _closest_partial_swap(a, b, -c);
    a = b = x;
    c = -x;
    k1_left = k1_left * k2_left;
    k1_right = k1_right * iz * k2_left * iz;
    k2_right = iz * k2_left.adjoint() * iz * k2_right;
    k2_left = identity2();
}

void TwoQubitWeylDecomposition::ControlledEquivSpecialize() {
    // The XYX angles of each k2 split off their outer rx(phi), which passes through the
    // interaction into k1, since only a is left. The rest is rebuilt as ry(theta) * rx(lambda),
    // and each angle set's phase joins global_phase.
    const EulerAngles left = xyx_angles(k2_left);
    const EulerAngles right = xyx_angles(k2_right);
    b = c = 0;
    global_phase = (right.phase + left.phase) + global_phase;
    k1_left = k1_left * rx(left.phi);
    k1_right = k1_right * rx(right.phi);
    k2_left = ry(left.theta) * rx(left.lambda);
    k2_right = ry(right.theta) * rx(right.lambda);
}

void TwoQubitWeylDecomposition::MirrorControlledEquivSpecialize() {
    const EulerAngles left = zyz_angles(k2_left);
    const EulerAngles right = zyz_angles(k2_right);
    a = b = pi / 4;
    global_phase = (left.phase + right.phase) + global_phase;
    // The interaction exchanges the qubits' Z rotations, so each side takes the other side's angle.
    k1_right = k1_right * rz(left.phi);
    k1_left = k1_left * rz(right.phi);
    k2_left = ry(left.theta) * rz(left.lambda);
    k2_right = ry(right.theta) * rz(right.lambda);
}

void TwoQubitWeylDecomposition::fSimaabEquivSpecialize() {
    // a, b and c are left untouched. Only the left side's outer rz(phi) is pulled out to both k1
    // factors and undone on the right with rz(-phi) in front of k2_right.
    const EulerAngles left = zyz_angles(k2_left);
    global_phase = left.phase + global_phase;
    k1_right = k1_right * rz(left.phi);
    k1_left = k1_left * rz(left.phi);
    k2_left = ry(left.theta) * rz(left.lambda);
    k2_right = rz(-left.phi) * k2_right;
}

void TwoQubitWeylDecomposition::fSimabbEquivSpecialize() {
    const EulerAngles left = xyx_angles(k2_left);
    // b and c become their mean, e.g. b = 0.3, c = 0.1 gives 0.2 for both.
    b = c = (b + c) / 2;
    global_phase = left.phase + global_phase;
    k1_right = k1_right * rx(left.phi);
    k1_left = k1_left * rx(left.phi);
    k2_left = ry(left.theta) * rx(left.lambda);
    k2_right = rx(-left.phi) * k2_right;
}

void TwoQubitWeylDecomposition::fSimabmbEquivSpecialize() {
    const Eigen::Matrix2cd& iz = weyl_iz();
    const EulerAngles left = xyx_angles(k2_left);
    // b becomes half the gap and c its negative, e.g. b = 0.3, c = -0.1 gives b = 0.2, c = -0.2.
    // The right side's rx(phi) is conjugated by iz to match the negative c.
    b = (b - c) / 2;
    c = -b;
    global_phase = left.phase + global_phase;
    k1_right = k1_right * iz * rx(left.phi) * iz;
    k1_left = k1_left * rx(left.phi);
    k2_left = ry(left.theta) * rx(left.lambda);
    k2_right = iz * rx(-left.phi) * iz * k2_right;
}

void TwoQubitWeylDecomposition::GeneralSpecialize() {}

}  // namespace Vantor3
