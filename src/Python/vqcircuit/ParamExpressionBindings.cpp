#include "Core/Variational/ParamExpression.h"
#include "vqcircuit/Bindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

void bind_param_expression(py::module_& module) {
    using VQCParamSystem::ParamExpression;
    // Written as plain methods: an operand of another type raises TypeError instead of NotImplemented.
    py::class_<ParamExpression>(module, "ParamExpression")
        .def(py::init<>(), "Construct an empty parameter expression.")
        .def(py::init<const ParamExpression&>(), py::arg("param_expression"), R"doc(
Construct a parameter expression by copying another expression.

Parameters
----------
param_expression : ParamExpression
    Parameter expression to copy.
)doc")
        .def("calculate_expression_val", &ParamExpression::calculate_expression_val, R"doc(
Calculate the value of the expression.

Call this method before using `get_expression_val` to update the computed value.
)doc")
        .def("get_expression_val", &ParamExpression::get_expression_val, R"doc(
Get the computed value of the expression.

Call `calculate_expression_val` before using this method.

Returns
-------
float
)doc")
        .def("calculate_gradient_val", &ParamExpression::calculate_gradient_val, R"doc(
Calculate the gradient value of the expression on its placeholders.

Parameters
----------
dg_div_df : float
)doc")
        .def("__str__", &ParamExpression::to_string)
        .def("__add__", [](const ParamExpression& a, const ParamExpression& b) { return a + b; })
        .def("__add__", [](const ParamExpression& a, double x) { return a + x; })
        .def("__radd__", [](const ParamExpression& a, double x) { return a + x; })
        .def("__mul__", [](const ParamExpression& a, const ParamExpression& b) { return a * b; })
        .def("__mul__", [](const ParamExpression& a, double x) { return a * x; })
        .def("__rmul__", [](const ParamExpression& a, double x) { return a * x; });
}

}  // namespace Vantor3::Python
