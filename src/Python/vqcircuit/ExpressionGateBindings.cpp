/*
 * Adds to the core module the gate factories whose angles are parameter expressions, one def per
 * accepted argument layout. Each overload is picked from the gate's C++ overload set by
 * overload_cast, wrapped with checked, and given argument names so that keyword calls work. For
 * gates with several angles the expression may stand at any angle position: the angles before it
 * are plain numbers and those after it are variational parameters, so each position becomes an
 * overload of its own.
 */
#include <pybind11/stl.h>

#include <tuple>

#include "Core/Variational/VariationalQuantumGate.h"
#include "core/CheckedArguments.h"
#include "vqcircuit/Bindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

// Overloads of the core module's fixed-gate factories for angles given as parameter expressions. They are
// defined here, once the expression class is registered, so that their signatures name it; each joins the
// overload chain of the core function of its name, after the forms that take numbers.
void bind_expression_gates(py::module_& module) {
    using VQCParamSystem::ParamExpression;
    using Expr = const ParamExpression&;
    using Param = const VariationalParam&;
    // Argument descriptors built once and reused by every def below; IDLE alone names its
    // expression duration instead of angle.
    const auto q = py::arg("qubit");
    const auto e = py::arg("angle");
    module.def("P", checked(py::overload_cast<size_t, Expr>(&P)), q, e)
        .def("RX", checked(py::overload_cast<size_t, Expr>(&RX)), q, e)
        .def("RY", checked(py::overload_cast<size_t, Expr>(&RY)), q, e)
        .def("RZ", checked(py::overload_cast<size_t, Expr>(&RZ)), q, e)
        .def("U1", checked(py::overload_cast<size_t, Expr>(&U1)), q, e)
        .def("IDLE", checked(py::overload_cast<size_t, Expr>(&IDLE)), q, py::arg("duration"));

    const auto first = py::arg("first");
    const auto second = py::arg("second");
    module.def("CP", checked(py::overload_cast<size_t, size_t, Expr>(&CP)), first, second, e)
        .def("RXX", checked(py::overload_cast<size_t, size_t, Expr>(&RXX)), first, second, e)
        .def("RYY", checked(py::overload_cast<size_t, size_t, Expr>(&RYY)), first, second, e)
        .def("RZZ", checked(py::overload_cast<size_t, size_t, Expr>(&RZZ)), first, second, e)
        .def("RZX", checked(py::overload_cast<size_t, size_t, Expr>(&RZX)), first, second, e)
        .def("CR", checked(py::overload_cast<size_t, size_t, Expr>(&CR)), py::arg("control"),
             py::arg("target"), e)
        .def("CRX", checked(py::overload_cast<size_t, size_t, Expr>(&CRX)), py::arg("control"),
             py::arg("target"), e)
        .def("CRY", checked(py::overload_cast<size_t, size_t, Expr>(&CRY)), py::arg("control"),
             py::arg("target"), e)
        .def("CRZ", checked(py::overload_cast<size_t, size_t, Expr>(&CRZ)), py::arg("control"),
             py::arg("target"), e);

    // Worked case: U3(0, 0.5, expr, p) fits the second layout, a double then an Expr then a Param,
    // while the first layout needs an expression as theta.
    module
        .def("U2", checked(py::overload_cast<size_t, Expr, Param>(&U2)), q, py::arg("phi"), py::arg("lambda"))
        .def("U2", checked(py::overload_cast<size_t, double, Expr>(&U2)), q, py::arg("phi"),
             py::arg("lambda"))
        .def("RPHI", checked(py::overload_cast<size_t, Expr, Param>(&RPHI)), q, py::arg("theta"),
             py::arg("phi"))
        .def("RPHI", checked(py::overload_cast<size_t, double, Expr>(&RPHI)), q, py::arg("theta"),
             py::arg("phi"))
        .def("U3", checked(py::overload_cast<size_t, Expr, Param, Param>(&U3)), q, py::arg("theta"),
             py::arg("phi"), py::arg("lambda"))
        .def("U3", checked(py::overload_cast<size_t, double, Expr, Param>(&U3)), q, py::arg("theta"),
             py::arg("phi"), py::arg("lambda"))
        .def("U3", checked(py::overload_cast<size_t, double, double, Expr>(&U3)), q, py::arg("theta"),
             py::arg("phi"), py::arg("lambda"));

    // Every position of the first expression among the four angles is an overload of its own.
    const auto angles =
        std::make_tuple(py::arg("alpha"), py::arg("beta"), py::arg("gamma"), py::arg("delta"));
    // def_forms puts the qubit arguments in front of the four angle names, then for each form in
    // the pack expands that tuple with std::apply into one module.def call, so every form of one
    // gate gets the same names in the same order.
    const auto def_forms = [&](const char* name, auto qubit_args, auto... forms) {
        const auto args = std::tuple_cat(qubit_args, angles);
        (std::apply([&](auto... arg) { module.def(name, checked(forms), arg...); }, args), ...);
    };
    // U4 takes one qubit plus four angles, five names for the five parameters of each form; the
    // expression moves one angle to the right in each successive form.
    def_forms("U4", std::make_tuple(q), py::overload_cast<size_t, Expr, Param, Param, Param>(&U4),
              py::overload_cast<size_t, double, Expr, Param, Param>(&U4),
              py::overload_cast<size_t, double, double, Expr, Param>(&U4),
              py::overload_cast<size_t, double, double, double, Expr>(&U4));
    // CU's forms have two qubits and four angles, so the joined tuple holds six names.
    def_forms("CU", std::make_tuple(first, second),
              py::overload_cast<size_t, size_t, Expr, Param, Param, Param>(&CU),
              py::overload_cast<size_t, size_t, double, Expr, Param, Param>(&CU),
              py::overload_cast<size_t, size_t, double, double, Expr, Param>(&CU),
              py::overload_cast<size_t, size_t, double, double, double, Expr>(&CU));
}

}  // namespace Vantor3::Python
