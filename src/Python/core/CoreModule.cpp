/*
 * Builds the core module, registering GateType and QGate before the factories, circuits and
 * variational gate that take or return them.
 */
#include <pybind11/pybind11.h>

#include "core/CoreBindings.h"

PYBIND11_MODULE(core, module) {
    module.doc() = "Gates, circuits and programs of the circuit model.";
    Vantor3::Python::bind_gate_types(module);
    Vantor3::Python::bind_gates(module);
    Vantor3::Python::bind_gate_factories(module);
    Vantor3::Python::bind_circuits(module);
    Vantor3::Python::bind_variational_gate(module);
}
