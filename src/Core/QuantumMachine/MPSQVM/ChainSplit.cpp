/*
 * Turns a dense amplitude matrix into a chain of site tensors and bond vectors by repeated
 * truncated SVD. It also provides the bond scaling and the bit reversal that the MPS state uses
 * when it reshapes tensors.
 */
#include "Core/QuantumMachine/MPSQVM/ChainSplit.h"

#include "Core/QuantumMachine/MPSQVM/MPSErrors.h"
#include "Core/QuantumMachine/MPSQVM/TruncatedSVD.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3::mps {

Chain split_into_sites(size_t n, const MPSMatrix& m) {
    Chain chain;
    if (n == 1) {
        // With one site there is nothing to split: the left half of the columns becomes the matrix
        // for value 0, the right half the one for value 1, and there are no bonds.
        const Eigen::Index half = m.cols() / 2;
        chain.gammas.emplace_back(m.leftCols(half), m.rightCols(half));
        return chain;
    }
    // The remainder still to split: the previous bond's singular values on its rows, the sites not yet
    // made on its columns.
    MPSMatrix rest = m;
    MPSMatrix last_v_adjoint;
    for (size_t i = 0; i + 1 < n; ++i) {
        const Eigen::Index r = rest.rows();
        const Eigen::Index half = rest.cols() / 2;
        // Stacking the halves puts the current site's bit on the rows, so the top and bottom r
        // rows of U are its two matrices; e.g. n = 3 and a 1 x 8 row give a 2 x 4 stack first.
        MPSMatrix stacked(2 * r, half);
        stacked << rest.leftCols(half), rest.rightCols(half);
        std::optional<TruncatedSVD> svd = truncated_svd(stacked);
        if (!svd) {
            throw_reported(__FILE__, __LINE__, "init_matrix_state", mps_errors::split_svd);
        }
        MPS_Tensor site(svd->u.topRows(r), svd->u.bottomRows(r));
        // From the second split on, the rows of rest carry the previous bond's values, so they are
        // divided out of U here.
        if (i > 0) {
            site.handle_gamma_by_lambda(chain.lambdas.back(), false, false);
        }
        chain.gammas.push_back(std::move(site));
        last_v_adjoint = svd->v.adjoint();
        // Only another split needs the scaled remainder; after the last split, V-adjoint itself
        // becomes the final site.
        if (i + 2 < n) {
            rest = last_v_adjoint;
            for (Eigen::Index row = 0; row < rest.rows(); ++row) {
                rest.row(row) *= svd->s[row];
            }
        }
        chain.lambdas.push_back(std::move(svd->s));
    }
    const Eigen::Index half = last_v_adjoint.cols() / 2;
    chain.gammas.emplace_back(last_v_adjoint.leftCols(half), last_v_adjoint.rightCols(half));
    return chain;
}

MPSMatrix times_diagonal(const MPSMatrix& v, const MPSLambda& s) {
    MPSMatrix scaled = v;
    if (s.size() == 1 && s[0] == 1.0) {
        return scaled;
    }
    for (Eigen::Index column = 0; column < scaled.cols(); ++column) {
        scaled.col(column) *= s[column];
    }
    return scaled;
}

size_t reverse_bits(size_t value, size_t width) {
    size_t reversed = 0;
    for (size_t bit = 0; bit < width; ++bit) {
        // Example: value 6 (110) with width 3 builds 0, then 1, then 3 (011).
        reversed = (reversed << 1) | ((value >> bit) & 1U);
    }
    return reversed;
}

}  // namespace Vantor3::mps
