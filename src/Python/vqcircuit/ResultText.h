#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Core/Variational/VQCircuitResult.h"

namespace Vantor3::Python {

// Gradient lookups of the result classes: by flat position, or by a multi-dimensional index folded
// with the record's strides.
double gradient_at(const std::vector<double>& gradients, size_t idx);
double gradient_at(const std::vector<double>& gradients, const NdArrayBase<double>& shape,
                   const std::vector<size_t>& idx_s);

std::string to_text(const VQCircuitResult::ResGradients& record);
std::string to_text(const VQCircuitResult::ResGradientsAndExpectation& record);
std::string to_text(const VQCircuitResult::ResN<VQCircuitResult::ResGradients>& batch);
std::string to_text(const VQCircuitResult::ResN<VQCircuitResult::ResGradientsAndExpectation>& batch);

}  // namespace Vantor3::Python
