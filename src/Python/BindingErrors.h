#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

// The texts of the errors the binding modules throw, in one place.
namespace Vantor3::Python::binding_errors {

// requirement: what the value must be, e.g. "params must hold real numbers"; kind: "array", "matrix"...
inline std::string complex_refused(const char* requirement, const char* kind) {
    return std::string(requirement) + ": a complex " + kind + " would lose its imaginary parts";
}

inline constexpr const char* angle_not_finite = "the angles of a gate must be finite numbers";

// Gates of the core module.
inline std::string no_such_gate_type(int type) { return fmt::format("QGate: gate type {} does not exist.", type); }
inline std::string gate_type_not_buildable(std::string_view gate) {
    return fmt::format("Gate {} cannot be built from a gate type: gates of a matrix are made by Oracle or QOracle, "
                       "measurements by QMeasure.",
                       gate);
}
inline std::string control_is_target(std::string_view gate, size_t qubit) {
    return fmt::format("Gate {}: control qubit {} is also a target.", gate, qubit);
}
inline std::string control_given_twice(std::string_view gate, size_t qubit) {
    return fmt::format("Gate {}: control qubit {} is given twice.", gate, qubit);
}

inline constexpr const char* matrix_not_rectangular = "The input matrix must be a rectangular array of numbers";

}  // namespace Vantor3::Python::binding_errors
