/*
 * Defines the double-precision AVX2 two-qubit kernels through DoubleLanes.
 */
#include "Core/Kernels/PairKernelsAvx2Common.h"
#include "Core/Kernels/QuadKernelsAvx2.h"

namespace Vantor3::Kernels {

VANTOR3_DEFINE_QUAD_KERNELS_AVX2(DoubleLanes)

}  // namespace Vantor3::Kernels
