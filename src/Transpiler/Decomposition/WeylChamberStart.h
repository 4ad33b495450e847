#pragma once

#include <Eigen/Dense>
#include <array>
#include <cstddef>

namespace Vantor3 {

// Where both the Weyl decomposition and the coordinate-only computation start from the eigenvalues of
// M = U_m^T U_m (U_m in the magic basis, det U = 1): the phases -arg(lambda_k)/2 with the last replaced
// so that the four sum to zero, the unfolded coordinates cs_k, and the order in which cs is read so
// that the chamber flips bring it into pi/4 >= a >= b >= |c|.
struct WeylChamberStart {
    std::array<double, 4> phases{};
    std::array<double, 3> cs{};
    std::array<size_t, 3> order{};
};

WeylChamberStart weyl_chamber_start(const Eigen::Vector4cd& eigenvalues);

}  // namespace Vantor3
