#pragma once

#include <cmath>
#include <cstddef>
#include <string>

// The texts of the errors the variational layer throws, in one place.
namespace Vantor3::variational_errors {

inline std::string non_finite_text(double value) {
    return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
}

// subject: what holds the values, e.g. "the parameter values".
inline std::string value_not_finite(const char* subject, size_t position, double value) {
    return std::string("VQCircuit : ") + subject + " must be finite numbers; value " +
           std::to_string(position) + " is " + non_finite_text(value) + ".";
}

inline std::string constant_not_finite(double value) {
    return "ParamExpression : a constant must be a finite number, not " + non_finite_text(value) + ".";
}

}  // namespace Vantor3::variational_errors
