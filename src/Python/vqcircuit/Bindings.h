#pragma once

#include <pybind11/pybind11.h>

#include "Core/Variational/ParamExpression.h"
#include "Core/Variational/Parameter.h"
#include "Core/Variational/VQCircuitResult.h"
#include "Core/Variational/VariationalQuantumCircuit.h"

namespace Vantor3::Python {

extern const char* const module_docstring;

// The module's nine types, registered in the order of the members before any method is defined: pybind11
// writes a type into a signature by its Python name only once the type is registered, and the methods of
// one class name the others (VQCircuit returns VQCResult and ParamExpression).
struct VqcircuitClasses {
    explicit VqcircuitClasses(pybind11::module_& module);

    pybind11::class_<Parameter> parameter;
    pybind11::class_<VQCircuitResult::ResGradients> res_gradients;
    pybind11::class_<VQCircuitResult::ResN<VQCircuitResult::ResGradients>> res_n_gradients;
    pybind11::enum_<DiffMethod> diff_method;
    pybind11::class_<VQCircuitResult::ResGradientsAndExpectation> res_gradients_and_expectation;
    pybind11::class_<VQCircuitResult::ResN<VQCircuitResult::ResGradientsAndExpectation>> res_n_res;
    pybind11::class_<VariationalQuantumCircuit> vqcircuit;
    pybind11::class_<VQCircuitResultOld> vqc_result;
    pybind11::class_<VQCParamSystem::ParamExpression> param_expression;
};

void bind_parameter(pybind11::class_<Parameter>& cls);
void bind_res_gradients(pybind11::class_<VQCircuitResult::ResGradients>& cls);
void bind_res_n_gradients(pybind11::class_<VQCircuitResult::ResN<VQCircuitResult::ResGradients>>& cls);
void bind_diff_method(pybind11::enum_<DiffMethod>& diff_method);
void bind_res_gradients_and_expectation(pybind11::class_<VQCircuitResult::ResGradientsAndExpectation>& cls);
void bind_res_n_gradients_and_expectation(
    pybind11::class_<VQCircuitResult::ResN<VQCircuitResult::ResGradientsAndExpectation>>& cls);
void bind_vqcircuit(pybind11::class_<VariationalQuantumCircuit>& cls);
void bind_vqc_result(pybind11::class_<VQCircuitResultOld>& cls);
void bind_param_expression(pybind11::class_<VQCParamSystem::ParamExpression>& cls);

// The core module's gate factories that take parameter expressions, added to that module's overloads.
void bind_expression_gates(pybind11::module_& core);

}  // namespace Vantor3::Python
