/*
 * Gathers the message texts thrown by the variational layer, so every thrower uses a shared
 * wording. Most are fixed strings. A few small functions splice a position, a label, a value, a
 * size or a gate kind into their text.
 */
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <string>

// The texts of the errors the variational layer throws, in one place.
namespace Vantor3::variational_errors {

// Called here only with values that already failed std::isfinite: NaN reads "nan", positive
// infinity "inf" and negative infinity "-inf".
inline std::string non_finite_text(double value) {
    return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
}

// subject: what holds the values, e.g. "the parameter values".
inline std::string value_not_finite(const char* subject, size_t position, double value) {
    // Example: subject "the parameter values", position 2 and NaN give "VQCircuit : the parameter
    // values must be finite numbers; value 2 is nan.".
    return std::string("VQCircuit : ") + subject + " must be finite numbers; value " +
           std::to_string(position) + " is " + non_finite_text(value) + ".";
}

inline std::string constant_not_finite(double value) {
    // Example: negative infinity gives "ParamExpression : a constant must be a finite number, not
    // -inf.".
    return "ParamExpression : a constant must be a finite number, not " + non_finite_text(value) + ".";
}

// Parameter blocks
inline constexpr const char* dim_sizes_overflow = "NdArrayBase : failed to set dim_size_s\n";
inline constexpr const char* labels_and_dims =
    "Parameter: Error, set_dims_info, dim_size_s.size() should be same with dim_label_s.size()";
inline constexpr const char* repeated_dim_labels = "Parameter: Error, set_dims_info, can't use same labels";
inline constexpr const char* dim_out_of_range = "Parameter: Error dim out range";
// The label is quoted inside parentheses, e.g. "theta" gives "Parameter: no dim_label(theta)".
inline std::string no_dim_label(const std::string& label) { return "Parameter: no dim_label(" + label + ")"; }
inline std::string no_element_label(const std::string& label) {
    return "Parameter: Error, pos_at, no element with label(" + label + ")";
}
inline constexpr const char* element_label_taken =
    "Can't set same label to different data element of the parameter";
inline constexpr const char* bind_without_dims = "NdArray: Before bind data,should set dims first";
inline constexpr const char* bind_without_data = "NdArray: No data to bind";
inline constexpr const char* nothing_bound = "NdArray: No data is bound";
// The text of std::vector::at, which the gradient look-ups imitate.
inline std::string range_check(size_t n, size_t size) {
    // Example: n 5 and size 3 give "vector::_M_range_check: __n (which is 5) >= this->size()
    // (which is 3)".
    return fmt::format("vector::_M_range_check: __n (which is {}) >= this->size() (which is {})", n, size);
}

// Expressions
inline constexpr const char* placeholder_without_parameter =
    "ParamExpression : a placeholder needs a parameter";
inline constexpr const char* constant_joins =
    "ParamExpression::append_exps : a constant joins only as a shift or a scale";
inline constexpr const char* expressions_join =
    "ParamExpression::append_exps : expressions join only as a sum or a product";
inline constexpr const char* different_parameters = "parameter must same.";
inline constexpr const char* no_placeholder =
    "ParamExpression::first_placeholder_idx : The ParamExpression object has no placeholder.";
inline constexpr const char* not_a_variable =
    "ParamExpression::first_placeholder_idx : The ParamExpression object is not a variable";
inline constexpr const char* rebind_without_parameter =
    "ParamExpression::another_object : an expression with elements needs a parameter";

// Gates and templates
inline constexpr const char* gate_parameters_differ =
    " VariationalQuantumGate: the mutalbe params has different parameter.\n";
// Thrown by VQCircuitTemplate::parameter_count when no parameter is held.
inline constexpr const char* template_without_parameter =
    "VQCircuitTemplate : parameter_count , no parameter is attached";
// Thrown by VQCircuitTemplate::set_parameter while the template is locked.
inline constexpr const char* template_locked =
    "VQCircuitTemplate : set_parameter , locked , please use reset() to unlock for reset parameter";
// Thrown by VQCircuitTemplate::append when a gate's expressions refer to a different block than
// the one held.
inline constexpr const char* template_parameters_differ =
    "VQCircuitTemplate::append : parameters should be same. ";
inline std::string no_gradient_rule(const std::string& kind) {
    // The kind is appended right after the colon, with no space in between.
    return "Cannot implement gradient for GateType:" + kind;
}

// Variational circuits
inline constexpr const char* param_index = "VQCircuit Param: index out of bounds";
// Thrown by VariationalQuantumCircuit::bind when the highest element the gates use is not below
// the parameter's size.
inline constexpr const char* element_beyond_shape =
    "VQCircuit : the gates use an element beyond the parameter's current shape; set_Param must keep every "
    "element the gates use";
// Thrown by generate_qcircuit when data_dims has fewer entries than the parameter has dimensions.
inline constexpr const char* params_rank =
    "VQCircuit.apply_params : params have fewer dimensions than the parameter";
// Thrown when the trailing data_dims do not multiply to the parameter's size, or when their
// product overflows.
inline constexpr const char* params_shape =
    "VQCircuit.apply_params : the shape of params doesn't match the parameter.";
// The append_* texts are thrown by VariationalQuantumCircuit::append, in the order it checks the
// placeholder map.
inline constexpr const char* append_not_placeholders =
    "VQCircuit.append : the placeholders' map of self and subvqc are invalid. Here, each ParamExpression "
    "object "
    "should just have only one placeholder ";
inline constexpr const char* append_wrong_sides =
    "VQCircuit.append : the placeholders' map of self and subvqc are invalid.parameters of self and subvqc "
    "are "
    "error. ParamExpression object with one subvqc's placeholder should be at left, and ParamExpression "
    "object "
    "with one self's placeholder should be at right";
inline constexpr const char* append_incomplete =
    "VQCircuit.append : the placeholders' map of self and subvqc are invalid. Should set all placeholders of "
    "subvqc";
inline constexpr const char* append_index_map =
    "VQCircuit.append : the dict for mapping placeholders of self and subvqc are invalid.";

}  // namespace Vantor3::variational_errors
