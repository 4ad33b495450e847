/*
 * Instantiates the shared AVX2 pair kernels for double precision through DoubleLanes.
 */
#include "Core/Kernels/PairKernelsAvx2.h"
#include "Core/Kernels/PairKernelsAvx2Common.h"

namespace Vantor3::Kernels {

VANTOR3_DEFINE_PAIR_KERNELS_AVX2(DoubleLanes)

}  // namespace Vantor3::Kernels
