#pragma once

#include <pybind11/pybind11.h>

namespace Vantor3::Python {

extern const char* const module_docstring;

// Registered in this order: the signatures of later classes name the earlier ones.
void bind_parameter(pybind11::module_& module);
void bind_res_gradients(pybind11::module_& module);
void bind_res_n_gradients(pybind11::module_& module);
void bind_diff_method(pybind11::module_& module);
void bind_res_gradients_and_expectation(pybind11::module_& module);
void bind_res_n_gradients_and_expectation(pybind11::module_& module);
void bind_vqcircuit(pybind11::module_& module);
void bind_vqc_result(pybind11::module_& module);
void bind_param_expression(pybind11::module_& module);

}  // namespace Vantor3::Python
