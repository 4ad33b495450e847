#include <Python.h>
#include <pybind11/pybind11.h>

#include "vqcircuit/Bindings.h"
#include "vqcircuit/InterpreterVersion.h"

namespace py = pybind11;

namespace Vantor3::Python {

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

}  // namespace Vantor3::Python

namespace {

PyModuleDef vqcircuit_definition{};

void define_vqcircuit(py::module_& module) {
    using namespace Vantor3::Python;
    module.attr("__doc__") = module_docstring;
    bind_parameter(module);
    bind_res_gradients(module);
    bind_res_n_gradients(module);
    bind_diff_method(module);
    bind_res_gradients_and_expectation(module);
    bind_res_n_gradients_and_expectation(module);
    bind_vqcircuit(module);
    bind_vqc_result(module);
    bind_param_expression(module);
}

}  // namespace

// Written out instead of generated so that the interpreter check carries this module's own text and logic.
extern "C" PYBIND11_EXPORT PyObject* PyInit_vqcircuit() {
    const std::string mismatch = Vantor3::Python::interpreter_version_error(
        PYBIND11_TOSTRING(PY_MAJOR_VERSION) "." PYBIND11_TOSTRING(PY_MINOR_VERSION), Py_GetVersion());
    if (!mismatch.empty()) {
        PyErr_SetString(PyExc_ImportError, mismatch.c_str());
        return nullptr;
    }
    py::detail::get_internals();
    auto module = py::module_::create_extension_module("vqcircuit", nullptr, &vqcircuit_definition);
    try {
        define_vqcircuit(module);
        return module.ptr();
    } catch (py::error_already_set& error) {
        py::raise_from(error, PyExc_ImportError, "initialization failed");
        return nullptr;
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_ImportError, error.what());
        return nullptr;
    }
}
