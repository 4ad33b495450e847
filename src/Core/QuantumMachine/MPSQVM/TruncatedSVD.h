#pragma once

#include <optional>

#include "Core/QuantumMachine/MPSQVM/MPS_Tensor.h"

namespace Vantor3::mps {

// m ~= u * diag(s) * v^H with the K singular values above mps_singular_value_cut, in decreasing order:
// u is rows x K, v is columns x K.
struct TruncatedSVD {
    MPSMatrix u;
    MPSLambda s;
    MPSMatrix v;
};

// Empty when no singular value survives the cut or the decomposition is not finite. The one translation
// unit that instantiates the decomposition templates.
std::optional<TruncatedSVD> truncated_svd(const MPSMatrix& m);

}  // namespace Vantor3::mps
