/*
 * Builds the texts of errors and warnings raised by the vqcircuit bindings. Fixed texts are
 * constants; texts that name a method, an index position or a label are built by functions when
 * the error occurs.
 */
#pragma once

#include <fmt/format.h>

#include <string>

// The texts of the errors the vqcircuit bindings throw of their own, in one place.
namespace Vantor3::Python::vqcircuit_errors {

inline std::string params_total(const char* method) {
    return std::string("VQCircuit.") + method +
           " : total of params should be same with total of parameter which self used.";
}
inline std::string params_not_one_dimensional(const char* method) {
    // The 25 spaces separate the two sentences within one warning message.
    return std::string("VQCircuit.") + method + " : The input parameter A is not a one-dimensional array." +
           std::string(25, ' ') + "The elements of A will be processed in row-major order.";
}
inline constexpr const char* param_indices_empty = "Error. VQCircuit.Param : idxs shouldn't be without data.";
inline constexpr const char* param_indices_rank =
    "Error. VQCircuit.Param : the dims of idxs should be same with the parameter.";
inline std::string param_index_range(const std::string& n) {
    return "Error. VQCircuit.Param : the " + n + "th idx out of the range of the parameter's " + n +
           "th dim .Please check.";
}
inline constexpr const char* param_empty_label =
    "Error. VQCircuit.Param : Can't set '' as label to a data element in the parameter";
inline std::string param_label_missing(const std::string& label) {
    return "Error. VQCircuit.Param : not found a data with label '" + label + "' in the parameter";
}
// Uses fmt and ends with a newline, unlike the other texts.
inline std::string batch_index(const char* record_name) {
    return fmt::format("ResN<{}>::at : idx out of range\n", record_name);
}
inline constexpr const char* busy =
    "vqcircuit: these objects cannot be used while a computation of this thread runs";

}  // namespace Vantor3::Python::vqcircuit_errors
