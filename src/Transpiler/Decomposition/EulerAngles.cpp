/*
 * Turns a 2x2 unitary into three Euler angles and a global phase, and wraps those angles as a
 * one-qubit U4 gate. The ZYZ angles are read directly from the matrix entries. The XYX angles come
 * from the same rule applied to the Hadamard conjugate of the matrix, with phi and lambda shifted
 * afterwards and the shift paid back in the phase. u4_from_matrix uses the ZYZ form only.
 */
#include "Transpiler/Decomposition/EulerAngles.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"

namespace Vantor3 {

EulerAngles zyz_angles(const Eigen::Matrix2cd& u) {
    // delta is the argument of the determinant, so dividing by e^{i delta/2} leaves a
    // determinant-one matrix; half of delta is the global phase.
    const double delta = std::arg(u(0, 0) * u(1, 1) - u(0, 1) * u(1, 0));
    EulerAngles angles;
    // theta comes from magnitudes alone: the identity gives 2*atan2(0,1) = 0, and X gives
    // 2*atan2(1,0) = pi.
    angles.theta = 2 * std::atan2(std::abs(u(1, 0)), std::abs(u(0, 0)));
    angles.phi = std::arg(u(1, 1)) + std::arg(u(1, 0)) - delta;
    angles.lambda = std::arg(u(1, 1)) - std::arg(u(1, 0));
    angles.phase = delta / 2;
    return angles;
}

EulerAngles xyx_angles(const Eigen::Matrix2cd& u) {
    // H u H carries X rotations into Z rotations, so the ZYZ rule reads the conjugated matrix W.
    constexpr double pi = std::numbers::pi;
    Eigen::Matrix2cd w;
    w(0, 0) = (u(0, 0) + u(0, 1) + u(1, 0) + u(1, 1)) / 2.0;
    w(0, 1) = (u(0, 0) - u(0, 1) + u(1, 0) - u(1, 1)) / 2.0;
    w(1, 0) = (u(0, 0) + u(0, 1) - u(1, 0) - u(1, 1)) / 2.0;
    w(1, 1) = (u(0, 0) - u(0, 1) - u(1, 0) + u(1, 1)) / 2.0;
    const double delta = std::arg(w(0, 0) * w(1, 1) - w(0, 1) * w(1, 0));
    const double phi0 = std::arg(w(1, 1)) + std::arg(w(1, 0)) - delta;
    const double lambda0 = std::arg(w(1, 1)) - std::arg(w(1, 0));
    EulerAngles angles;
    angles.theta = 2 * std::atan2(std::abs(w(1, 0)), std::abs(w(0, 0)));
    angles.phi = std::fmod(phi0 + pi + pi, 2 * pi) - pi;
    angles.lambda = std::fmod(pi + lambda0 + pi, 2 * pi) - pi;
    angles.phase = delta / 2 + (angles.lambda + angles.phi - phi0 - lambda0) / 2;
    return angles;
}

QGate u4_from_matrix(size_t qubit, const Eigen::Matrix2cd& u) {
    const EulerAngles angles = zyz_angles(u);
    return QGateImplementation::getInstance().implement(
        GateType::U4, {qubit}, {}, {angles.phase, angles.phi, angles.theta, angles.lambda});
}

}  // namespace Vantor3
