#pragma once

#include <pybind11/pybind11.h>

namespace Vantor3::Python {

void bind_gate_types(pybind11::module_& module);
void bind_gates(pybind11::module_& module);
void bind_gate_factories(pybind11::module_& module);
void bind_circuits(pybind11::module_& module);
void bind_variational_gates(pybind11::module_& module);

}  // namespace Vantor3::Python
