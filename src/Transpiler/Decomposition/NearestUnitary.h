#pragma once

#include <Eigen/Dense>

namespace Vantor3 {

// The unitary nearest to the square matrix m in every unitarily invariant norm, its polar factor, for m
// within unitarity_tolerance of unitary: Bjorck's iteration X <- X (3I - X^H X) / 2, which converges to
// it quadratically from there. A matrix that is unitary to rounding comes back as it is; one within e of
// unitary moves by at most e and keeps its global phase.
Eigen::MatrixXcd nearest_unitary(const Eigen::MatrixXcd& m);

}  // namespace Vantor3
