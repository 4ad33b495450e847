/*
 * Splits a unitary of even size 2h into the cosine–sine form [L0 0; 0 L1] [C −S; S C] [R0 0; 0
 * R1], with C and S diagonal and non-negative. An SVD of the top-left quadrant gives L0, the
 * cosines and R0. A QR of the bottom-left quadrant times R0's adjoint gives L1 and the sines, and
 * R1 comes from the right-hand quadrants. The rebuilt product is checked against the input.
 */
#include <Eigen/QR>
#include <Eigen/SVD>
#include <cmath>
#include <complex>

#include "Core/Utilities/ErrorReport.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

// Compares entry by entry: every entry must differ by at most tolerance in modulus. A shape
// mismatch or any non-finite entry gives false.
bool Utils::is_approx(const Eigen::MatrixXcd& a, const Eigen::MatrixXcd& b, double tolerance) {
    if (a.rows() != b.rows() || a.cols() != b.cols()) {
        return false;
    }
    if (!a.allFinite() || !b.allFinite()) {
        return false;
    }
    for (Eigen::Index j = 0; j < a.cols(); ++j) {
        for (Eigen::Index i = 0; i < a.rows(); ++i) {
            if (std::abs(a(i, j) - b(i, j)) > tolerance) {
                return false;
            }
        }
    }
    return true;
}

void QSDecomposition::_cosine_sine_decomposition(const Eigen::MatrixXcd& u, Eigen::MatrixXcd& l0,
                                                 Eigen::MatrixXcd& l1, std::vector<double>& theta,
                                                 Eigen::MatrixXcd& r0, Eigen::MatrixXcd& r1) {
    const Eigen::Index h = u.rows() / 2;
    const Eigen::MatrixXcd x00 = u.topLeftCorner(h, h);
    const Eigen::MatrixXcd x01 = u.topRightCorner(h, h);
    const Eigen::MatrixXcd x10 = u.bottomLeftCorner(h, h);
    const Eigen::MatrixXcd x11 = u.bottomRightCorner(h, h);

    // Singular values in ascending order, so the cosines ascend and the sines descend.
    const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(x00, Eigen::ComputeFullU | Eigen::ComputeFullV);
    // rowwise().reverse() reverses the column order to match the reversed singular values, so x00
    // = l0 * cos * r0.
    l0 = svd.matrixU().rowwise().reverse();
    Eigen::MatrixXd cos = Eigen::MatrixXd::Zero(h, h);
    for (Eigen::Index k = 0; k < h; ++k) {
        cos(k, k) = svd.singularValues()(h - 1 - k);
    }
    const Eigen::MatrixXcd v_reversed = svd.matrixV().rowwise().reverse();
    r0 = v_reversed.adjoint();

    // For a unitary u, the columns of x10 times the reversed V are orthogonal, so R is diagonal up
    // to rounding. Its diagonal holds the sines, descending as the cosines ascend.
    const Eigen::HouseholderQR<Eigen::MatrixXcd> qr(x10 * v_reversed);
    l1 = qr.householderQ() * Eigen::MatrixXcd::Identity(h, h);
    Eigen::MatrixXcd r = qr.matrixQR().triangularView<Eigen::Upper>();

    // The sines must be real and non-negative: phases and signs of R's diagonal move into L1's columns.
    if ((r.imag().array().abs() > 1e-12).any()) {
        for (Eigen::Index i = 0; i < h; ++i) {
            const std::complex<double> diagonal = r(i, i);
            // Near-zero diagonal entries are left alone, since no phase can be read from them.
            // Scaling a column of L1 by the phase that R's entry loses keeps L1 * R unchanged.
            if (std::abs(diagonal) > 1e-11) {
                r(i, i) = std::abs(diagonal);
                l1.col(i) *= diagonal / std::abs(diagonal);
            }
        }
    }
    Eigen::MatrixXd sin = r.real();
    for (Eigen::Index i = 0; i < h; ++i) {
        if (sin(i, i) < 0) {
            sin(i, i) = -sin(i, i);
            l1.col(i) = -l1.col(i);
        }
    }

    // Each row of R1 is read from whichever of the sine and cosine is the larger, to divide by it.
    r1 = Eigen::MatrixXcd::Zero(h, h);
    const Eigen::MatrixXcd from_sin = -(l0.adjoint() * x01);
    const Eigen::MatrixXcd from_cos = l1.adjoint() * x11;
    for (Eigen::Index i = 0; i < h; ++i) {
        // Since sin² + cos² = 1, the larger value is at least about 0.707, so the division stays
        // stable. For example, cos 0.1 and sin 0.995 read the row from x01.
        if (sin(i, i) > cos(i, i)) {
            r1.row(i) = from_sin.row(i) / sin(i, i);
        } else {
            r1.row(i) = from_cos.row(i) / cos(i, i);
        }
    }
    for (Eigen::Index i = 0; i < sin.rows(); ++i) {
        // Angles are appended to theta rather than replacing its contents, and lie in [0, π/2]
        // because both values are non-negative.
        theta.push_back(std::atan2(sin(i, i), cos(i, i)));
    }

    const Eigen::MatrixXcd c = cos.cast<std::complex<double>>();
    const Eigen::MatrixXcd s = sin.cast<std::complex<double>>();
    Eigen::MatrixXcd rebuilt(2 * h, 2 * h);
    rebuilt.topLeftCorner(h, h) = l0 * c * r0;
    rebuilt.topRightCorner(h, h) = -(l0 * s * r1);
    rebuilt.bottomLeftCorner(h, h) = l1 * s * r0;
    rebuilt.bottomRightCorner(h, h) = l1 * c * r1;
    if (!Utils::is_approx(rebuilt, u, 0.01)) {
        VANTOR3_THROW(TranspilerErrors::cosine_sine_failed());
    }
}

}  // namespace Vantor3
