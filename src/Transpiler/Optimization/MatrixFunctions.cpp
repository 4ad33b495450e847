/*
 * Matrix helpers for the optimisation passes: a phase-blind distance between equally shaped
 * matrices, a 2×2 Kronecker product, and a bridge to U4 gates.
 */
#include "Transpiler/Optimization/MatrixFunctions.h"

#include <complex>

#include "Transpiler/Decomposition/EulerAngles.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace Utils {

std::pair<double, double> matrix_distance_squared(const Eigen::MatrixXcd& a, const Eigen::MatrixXcd& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols()) {
        throw TranspilerErrors::matrix_shapes_differ();
    }
    if (a.size() == 0) {
        return {0.0, 1.0};
    }
    // Sum of a(r, c) conj(b(r, c)), that is tr(B^H A).
    const std::complex<double> trace = b.conjugate().cwiseProduct(a).sum();
    const double overlap = std::abs(trace) / static_cast<double>(a.rows());
    return {std::abs(1.0 - overlap), overlap};
}

Eigen::Matrix4cd tensor_product(const Eigen::Matrix2cd& a, const Eigen::Matrix2cd& b) {
    Eigen::Matrix4cd product;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            // Block (i, j) is a(i, j)·b, so a acts on the high bit and b on the low bit.
            product.block<2, 2>(2 * i, 2 * j) = a(i, j) * b;
        }
    }
    return product;
}

}  // namespace Utils

QGate matrix_to_u4(size_t qubit, const Eigen::Matrix2cd& u) { return u4_from_matrix(qubit, u); }

}  // namespace Vantor3
