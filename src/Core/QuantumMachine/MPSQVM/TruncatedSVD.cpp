#include "Core/QuantumMachine/MPSQVM/TruncatedSVD.h"

#include <Eigen/SVD>
#include <algorithm>

namespace Vantor3::mps {

namespace {

using ColumnMatrix = Eigen::MatrixXcd;

// Below this smaller side the two-sided Jacobi decomposition is as fast as any; above it the
// divide-and-conquer one is several times faster (about 4 times at side 48, 10 at 128) and keeps the same
// singular values to rounding, which is all the cut reads.
constexpr Eigen::Index divide_and_conquer_side = 16;

template <typename Decomposition>
std::optional<TruncatedSVD> truncate(const Decomposition& svd) {
    const MPSLambda& values = svd.singularValues();
    if (values.size() == 0 || !values.allFinite() || !svd.matrixU().allFinite() ||
        !svd.matrixV().allFinite()) {
        return std::nullopt;
    }
    Eigen::Index kept = 0;
    while (kept < values.size() && values[kept] > mps_singular_value_cut) {
        ++kept;
    }
    if (kept == 0) {
        return std::nullopt;
    }
    return TruncatedSVD{svd.matrixU().leftCols(kept), values.head(kept), svd.matrixV().leftCols(kept)};
}

}  // namespace

std::optional<TruncatedSVD> truncated_svd(const MPSMatrix& m) {
    // A NaN or an infinity would leave the decomposition's outputs undefined.
    if (!m.allFinite()) {
        return std::nullopt;
    }
    const ColumnMatrix columns = m;
    constexpr unsigned int thin = Eigen::ComputeThinU | Eigen::ComputeThinV;
    if (std::min(m.rows(), m.cols()) >= divide_and_conquer_side) {
        return truncate(Eigen::BDCSVD<ColumnMatrix>(columns, thin));
    }
    return truncate(Eigen::JacobiSVD<ColumnMatrix>(columns, thin));
}

}  // namespace Vantor3::mps
