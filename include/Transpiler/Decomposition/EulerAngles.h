#pragma once

#include <Eigen/Dense>
#include <cstddef>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// Angles of a 2x2 unitary u = e^(i phase) R1(phi) RY(theta) R1(lambda), R1 being RZ for the ZYZ rule and
// RX for the XYX rule. Neither rule normalises u first.
struct EulerAngles {
    double theta = 0;
    double phi = 0;
    double lambda = 0;
    double phase = 0;
};

EulerAngles zyz_angles(const Eigen::Matrix2cd& u);
EulerAngles xyx_angles(const Eigen::Matrix2cd& u);

// The U4 gate on `qubit` whose matrix is u, global phase included.
QGate u4_from_matrix(size_t qubit, const Eigen::Matrix2cd& u);

}  // namespace Vantor3
