#pragma once

#include <cstddef>
#include <vector>

#include "Core/QuantumMachine/MPSQVM/MPS_Tensor.h"

namespace Vantor3::mps {

struct Chain {
    std::vector<MPS_Tensor> gammas;
    std::vector<MPSLambda> lambdas;
};

// The chain of n sites whose contraction is m: m has r rows and 2^n * d columns, the most significant bit
// of the column index belongs to site 0, the first site keeps r rows and the last d columns. The bonds
// are the singular values of successive splits, cut at mps_singular_value_cut; a failed split throws
// "svd error" and nothing is returned.
Chain split_into_sites(size_t n, const MPSMatrix& m);

// v * diag(s) over v's columns, or v itself when s is [1.0].
MPSMatrix times_diagonal(const MPSMatrix& v, const MPSLambda& s);

// The low `width` bits of value in reverse order.
size_t reverse_bits(size_t value, size_t width);

}  // namespace Vantor3::mps
