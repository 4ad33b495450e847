#include "Transpiler/Decomposition/TwoQubitProductDecomposition.h"
#include "Transpiler/TranspilerErrors.h"

#include <cmath>
#include <complex>

namespace Vantor3 {

namespace {

std::complex<double> det2(const Eigen::Matrix2cd& m) { return m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0); }

}  // namespace

std::tuple<Eigen::Matrix2cd, Eigen::Matrix2cd, double> decompose_two_qubit_product_gate(
    const Eigen::Matrix4cd& u) {
    // R is read from a 2x2 block of U; the top-left one vanishes when L has a zero corner, and then the
    // block below it carries R instead.
    Eigen::Matrix2cd right = u.block<2, 2>(0, 0);
    std::complex<double> det_right = det2(right);
    if (std::abs(det_right) < 0.1) {
        right = u.block<2, 2>(2, 0);
        det_right = det2(right);
        if (std::abs(det_right) < 0.1) {
            throw TranspilerErrors::product_gate_det_r_small();
        }
    }
    right /= std::sqrt(det_right);

    // U (I (x) R^H): every column pair of U times R^H.
    Eigen::Matrix4cd without_right;
    const Eigen::Matrix2cd right_adjoint = right.adjoint();
    for (int j = 0; j < 2; ++j) {
        without_right.block<4, 2>(0, 2 * j) = u.block<4, 2>(0, 2 * j) * right_adjoint;
    }

    Eigen::Matrix2cd left;
    left << without_right(0, 0), without_right(0, 2), without_right(2, 0), without_right(2, 2);
    const std::complex<double> det_left = det2(left);
    if (std::abs(det_left) < 0.9) {
        throw TranspilerErrors::product_gate_det_l_small();
    }
    left /= std::sqrt(det_left);
    const double phase = std::arg(det_left) / 2;

    std::complex<double> overlap = 0;
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 2; ++k) {
            for (int j = 0; j < 2; ++j) {
                for (int l = 0; l < 2; ++l) {
                    overlap += std::conj(left(i, j) * right(k, l)) * u(2 * i + k, 2 * j + l);
                }
            }
        }
    }
    if (std::abs(std::abs(overlap) - 4.0) > 1e-8) {
        throw TranspilerErrors::product_gate_deviation_too_large();
    }
    return {left, right, phase};
}

}  // namespace Vantor3
