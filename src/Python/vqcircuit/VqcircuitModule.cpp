/*
 * Defines the extension's entry point PyInit_vqcircuit by hand. It rejects a mismatched
 * interpreter, creates the module, and calls define_vqcircuit. That function imports the modules
 * whose types the signatures name, creates every class object in VqcircuitClasses, and then calls
 * each bind_* function. Creating all class objects first lets one class's method signatures refer
 * to another class's type. Python errors and C++ exceptions during setup are turned into
 * ImportError.
 */
#include <Python.h>
#include <pybind11/pybind11.h>

#include "vqcircuit/Bindings.h"
#include "vqcircuit/Docstrings.h"
#include "vqcircuit/InterpreterVersion.h"
#include "vqcircuit/VQCircuitDocstrings.h"

namespace py = pybind11;

namespace Vantor3::Python {

// Assigned to the module's __doc__ in define_vqcircuit.
const char* const module_docstring = R"doc(
Variational Quantum Circuit (VQC) module for Vantor3.

This module provides tools for constructing and optimizing variational quantum circuits, including
gradient computation via the adjoint differentiation method. Its key classes are ``VQCircuit`` for
building circuit ansatzes with mutable parameters, ``VQCResult`` for managing generated quantum
circuits, the result containers ``ResGradients``, ``ResNGradients``, ``ResGradientsAndExpectation`` and
``ResNResGradientsAndExpectation`` for gradient and expectation values, and ``ParamExpression`` for
symbolic parameter expressions that support arithmetic operations.

Typical usage: create a ``VQCircuit``, set parameter dimensions with ``set_Param``, insert
parameterized quantum gates using ``Param`` placeholders, then compute gradients with
``get_gradients`` or ``get_gradients_and_expectation``.

Examples
--------
>>> from vodovere3.vqcircuit import VQCircuit, DiffMethod
>>> from vodovere3.hamiltonian import Hamiltonian
>>> from vodovere3.core import H, RX, RY, CNOT, X
>>> import numpy as np
>>> vqc = VQCircuit()
>>> vqc.set_Param([2])
>>> vqc << H(0)
>>> vqc << RX(1, vqc.Param([0], "theta"))
>>> vqc << RY(0, vqc.Param([1], "phi"))
>>> ham = Hamiltonian(pauli_with_coef_s={"X0 Z1": 1.0})
>>> params = np.array([0.5, 1.2])
>>> result = vqc.get_gradients_and_expectation(params, ham, DiffMethod.ADJOINT_DIFF)
>>> print(result.expectation_val())
>>> print(result.gradients())
)doc";

// Each class_ is registered with the module as it is constructed, before any bind_* call adds
// methods.
VqcircuitClasses::VqcircuitClasses(py::module_& module)
    : parameter(module, "Parameter", Docs::parameter_class),
      res_gradients(module, "ResGradients", Docs::res_gradients_class),
      res_n_gradients(module, "ResNGradients", Docs::res_n_gradients_class),
      diff_method(module, "DiffMethod", Docs::diff_method_class),
      res_gradients_and_expectation(module, "ResGradientsAndExpectation",
                                    Docs::res_gradients_and_expectation_class),
      res_n_res(module, "ResNResGradientsAndExpectation", Docs::res_n_res_class),
      vqcircuit(module, "VQCircuit", Docs::vqcircuit_class),
      vqc_result(module, "VQCResult"),
      param_expression(module, "ParamExpression") {}

}  // namespace Vantor3::Python

namespace {

// Zero-initialised and at namespace scope because create_extension_module fills it and the module
// keeps pointing at it.
PyModuleDef vqcircuit_definition{};

void define_vqcircuit(py::module_& module) {
    using namespace Vantor3::Python;
    module.attr("__doc__") = module_docstring;
    // The modules whose classes the signatures below name register them first.
    py::module_ core = py::module_::import("vodovere3.core");
    py::module_::import("vodovere3.hamiltonian");
    py::module_::import("vodovere3.noise");
    VqcircuitClasses classes(module);
    bind_parameter(classes.parameter);
    bind_res_gradients(classes.res_gradients);
    bind_res_n_gradients(classes.res_n_gradients);
    bind_diff_method(classes.diff_method);
    bind_res_gradients_and_expectation(classes.res_gradients_and_expectation);
    bind_res_n_gradients_and_expectation(classes.res_n_res);
    bind_vqcircuit(classes.vqcircuit);
    bind_vqc_result(classes.vqc_result);
    bind_param_expression(classes.param_expression);
    // Receives the core module, so these functions are registered in vodovere3.core rather than in
    // this module.
    bind_expression_gates(core);
}

}  // namespace

// Written out instead of generated so that the interpreter check carries this module's own text and logic.
extern "C" PYBIND11_EXPORT PyObject* PyInit_vqcircuit() {
    // Compares the "major.minor" version the extension was built against with the running
    // interpreter's version; an empty result means they match.
    const std::string mismatch = Vantor3::Python::interpreter_version_error(
        PYBIND11_TOSTRING(PY_MAJOR_VERSION) "." PYBIND11_TOSTRING(PY_MINOR_VERSION), Py_GetVersion());
    if (!mismatch.empty()) {
        PyErr_SetString(PyExc_ImportError, mismatch.c_str());
        return nullptr;
    }
    // Sets up pybind11's shared internals before any type is created.
    py::detail::get_internals();
    auto module = py::module_::create_extension_module("vqcircuit", nullptr, &vqcircuit_definition);
    try {
        define_vqcircuit(module);
        return module.ptr();
    } catch (py::error_already_set& error) {
        // The original Python error becomes the cause of the raised ImportError.
        py::raise_from(error, PyExc_ImportError, "initialization failed");
        return nullptr;
    } catch (const std::exception& error) {
        // Other C++ exceptions from setup become an ImportError carrying what().
        PyErr_SetString(PyExc_ImportError, error.what());
        return nullptr;
    }
}
