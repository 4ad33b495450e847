#pragma once

#include <Eigen/Dense>
#include <tuple>

namespace Vantor3 {

// Splits a 4x4 unitary that is, up to a global phase, a tensor product L (x) R into (L, R, phase):
// U = e^(i phase) (L (x) R), L acting on the more significant qubit of index 2i + k, both factors of
// determinant 1. Throws std::runtime_error when U is not such a product.
std::tuple<Eigen::Matrix2cd, Eigen::Matrix2cd, double> decompose_two_qubit_product_gate(
    const Eigen::Matrix4cd& u);

}  // namespace Vantor3
