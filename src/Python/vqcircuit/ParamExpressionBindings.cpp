/*
 * Binds ParamExpression: its constructors, the calculation of its value and gradient, its string
 * form, and the + and * operators with another expression or with a float on either side. Every
 * method except the constructors holds SharedStateLock for the length of its call, because the
 * native state behind expressions serves one call at a time.
 */
#include "Core/Variational/ParamExpression.h"
#include "ArgumentTypes.h"
#include "vqcircuit/Bindings.h"
#include "vqcircuit/LongCalls.h"

namespace py = pybind11;

namespace Vantor3::Python {

// Python calls e.__radd__(2.0) for 2.0 + e, and these methods answer with e + 2.0, moving the
// float to the right; likewise 3.0 * e becomes e * 3.0. The expression overloads are defined
// before the Float overloads, so pybind11 tries an expression operand first.
void bind_param_expression(py::class_<VQCParamSystem::ParamExpression>& cls) {
    using VQCParamSystem::ParamExpression;
    using Float = Number<double>;
    using Guarded = py::call_guard<SharedStateLock>;
    // Written as plain methods: an operand of another type raises TypeError instead of NotImplemented.
    cls.def(py::init<>(), "Construct an empty parameter expression.")
        .def(py::init<const ParamExpression&>(), py::arg("param_expression"), R"doc(
Construct a parameter expression by copying another expression.

Parameters
----------
param_expression : ParamExpression
    Parameter expression to copy.
)doc")
        .def("calculate_expression_val", &ParamExpression::calculate_expression_val, Guarded(), R"doc(
Calculate the value of the expression.

Call this method before using `get_expression_val` to update the computed value.
)doc")
        .def("get_expression_val", &ParamExpression::get_expression_val, Guarded(), R"doc(
Get the computed value of the expression.

Call `calculate_expression_val` before using this method.

Returns
-------
float
)doc")
        .def(
            "calculate_gradient_val", [](ParamExpression& e, Float x) { e.calculate_gradient_val(x); },
            Guarded(),
            R"doc(
Calculate the gradient value of the expression on its placeholders.

Parameters
----------
dg_div_df : float
)doc")
        .def("__str__", &ParamExpression::to_string, Guarded())
        .def(
            "__add__", [](const ParamExpression& a, const ParamExpression& b) { return a + b; }, Guarded())
        .def(
            "__add__", [](const ParamExpression& a, Float x) { return a + x; }, Guarded())
        .def(
            "__radd__", [](const ParamExpression& a, Float x) { return a + x; }, Guarded())
        .def(
            "__mul__", [](const ParamExpression& a, const ParamExpression& b) { return a * b; }, Guarded())
        .def(
            "__mul__", [](const ParamExpression& a, Float x) { return a * x; }, Guarded())
        .def(
            "__rmul__", [](const ParamExpression& a, Float x) { return a * x; }, Guarded());
}

}  // namespace Vantor3::Python
