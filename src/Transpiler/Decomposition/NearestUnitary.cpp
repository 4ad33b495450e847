#include "Transpiler/Decomposition/NearestUnitary.h"

#include <limits>

namespace Vantor3 {

Eigen::MatrixXcd nearest_unitary(const Eigen::MatrixXcd& m) {
    const Eigen::Index n = m.cols();
    const Eigen::MatrixXcd identity = Eigen::MatrixXcd::Identity(n, n);
    // What X^H X - I holds for a unitary X from rounding alone.
    const double rounding = 2.0 * static_cast<double>(n) * std::numeric_limits<double>::epsilon();
    Eigen::MatrixXcd x = m;
    double previous = std::numeric_limits<double>::infinity();
    while (true) {
        const Eigen::MatrixXcd excess = x.adjoint() * x - identity;
        const double size = excess.cwiseAbs().maxCoeff();
        // Each step roughly squares the excess; once it stops halving, rounding is all that is left (and a
        // NaN stops at once).
        if (!(size > rounding && size <= previous / 2)) {
            return x;
        }
        x -= x * excess / 2.0;
        previous = size;
    }
}

}  // namespace Vantor3
