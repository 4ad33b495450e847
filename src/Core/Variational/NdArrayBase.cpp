/*
 * Builds the runtime error raised when an array's dimension sizes overflow.
 */
#include "Core/Variational/NdArrayBase.h"

#include "Core/Variational/VariationalErrors.h"

namespace Vantor3 {

std::runtime_error ndarray_shape_overflow_error() {
    return std::runtime_error(variational_errors::dim_sizes_overflow);
}

}  // namespace Vantor3
