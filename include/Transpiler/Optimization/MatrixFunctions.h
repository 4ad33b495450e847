#pragma once

// The matrix conversions the optimisation and translation passes share.

#include <Eigen/Dense>
#include <cstddef>
#include <utility>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

namespace Utils {

// (distance, overlap) of two matrices of one shape, overlap = |tr(B^H A)| / rows and distance =
// |1 - overlap|: for unitaries the distance is 0 exactly when A equals B up to a global phase. Two
// empty matrices are equal, (0, 1). Matrices of different shapes throw std::invalid_argument.
std::pair<double, double> matrix_distance_squared(const Eigen::MatrixXcd& a, const Eigen::MatrixXcd& b);

// The Kronecker product a (x) b: entry (2i + k, 2j + l) = a(i, j) b(k, l), so a acts on the more
// significant bit of the index.
Eigen::Matrix4cd tensor_product(const Eigen::Matrix2cd& a, const Eigen::Matrix2cd& b);

}  // namespace Utils

// The U4 gate on the qubit whose matrix is u, global phase included, for every 2x2 unitary u.
QGate matrix_to_u4(size_t qubit, const Eigen::Matrix2cd& u);

}  // namespace Vantor3
