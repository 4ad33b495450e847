#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3::Python {

void bind_gate_types(pybind11::module_& module);
void bind_gates(pybind11::module_& module);
void bind_gate_factories(pybind11::module_& module);
void bind_circuits(pybind11::module_& module);
void bind_variational_gate(pybind11::module_& module);

// The text pictures that str() gives, as the stream printers draw them.
std::string picture(const QCircuit& circuit);
std::string picture(const QProg& prog);

}  // namespace Vantor3::Python
