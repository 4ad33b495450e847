#pragma once

#include <string>

// The texts of the errors every binding module throws alike, in one place.
namespace Vantor3::Python::binding_errors {

// requirement: what the value must be, e.g. "params must hold real numbers"; kind: "array", "matrix"...
inline std::string complex_refused(const char* requirement, const char* kind) {
    return std::string(requirement) + ": a complex " + kind + " would lose its imaginary parts";
}

inline constexpr const char* angle_not_finite = "the angles of a gate must be finite numbers";

inline constexpr const char* matrix_not_rectangular = "The input matrix must be a rectangular array of numbers";

}  // namespace Vantor3::Python::binding_errors
