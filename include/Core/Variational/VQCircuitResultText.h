#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Core/Variational/VQCircuitResult.h"

namespace Vantor3::VQCircuitResult {

// Gradient lookups of the result classes: by flat position, or by a multi-dimensional index folded
// with the record's strides.
double gradient_at(const std::vector<double>& gradients, size_t idx);
double gradient_at(const std::vector<double>& gradients, const NdArrayBase<double>& shape,
                   const std::vector<size_t>& idx_s);

// The texts the result classes print: numbers as a default output stream writes them, gradients keyed
// by their parameter index.
std::string to_text(const ResGradients& record);
std::string to_text(const ResGradientsAndExpectation& record);
std::string to_text(const ResN<ResGradients>& batch);
std::string to_text(const ResN<ResGradientsAndExpectation>& batch);

}  // namespace Vantor3::VQCircuitResult
