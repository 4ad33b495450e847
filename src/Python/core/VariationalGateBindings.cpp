#include <pybind11/stl.h>

#include "Core/Variational/VariationalQuantumGate.h"
#include "core/CoreBindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

// Overloads of the fixed-gate factories for angles given as parameter expressions; the expression class
// itself is registered by the vqcircuit module.
void bind_variational_gates(py::module_& module) {
    using VQCParamSystem::ParamExpression;
    using Expr = const ParamExpression&;
    using Param = const VariationalParam&;
    py::class_<VariationalQuantumGate>(module, "VariationalQuantumGate",
                                       "A gate whose parameters are numbers or parameter expressions.")
        .def(py::init<const QGate&>(), py::arg("gate"))
        .def("gate_type", &VariationalQuantumGate::gate_type)
        .def("qubits", &VariationalQuantumGate::qubits)
        .def("has_mutable_param", &VariationalQuantumGate::has_mutable_param)
        .def("to_qgate", &VariationalQuantumGate::to_qgate)
        .def("dagger_in_place", &VariationalQuantumGate::dagger_in_place);

    const auto q = py::arg("qubit");
    const auto e = py::arg("angle");
    module.def("P", py::overload_cast<size_t, Expr>(&P), q, e)
        .def("RX", py::overload_cast<size_t, Expr>(&RX), q, e)
        .def("RY", py::overload_cast<size_t, Expr>(&RY), q, e)
        .def("RZ", py::overload_cast<size_t, Expr>(&RZ), q, e)
        .def("U1", py::overload_cast<size_t, Expr>(&U1), q, e);

    const auto first = py::arg("first");
    const auto second = py::arg("second");
    module.def("CP", py::overload_cast<size_t, size_t, Expr>(&CP), first, second, e)
        .def("RXX", py::overload_cast<size_t, size_t, Expr>(&RXX), first, second, e)
        .def("RYY", py::overload_cast<size_t, size_t, Expr>(&RYY), first, second, e)
        .def("RZZ", py::overload_cast<size_t, size_t, Expr>(&RZZ), first, second, e)
        .def("RZX", py::overload_cast<size_t, size_t, Expr>(&RZX), first, second, e)
        .def("CRX", py::overload_cast<size_t, size_t, Expr>(&CRX), py::arg("control"), py::arg("target"), e)
        .def("CRY", py::overload_cast<size_t, size_t, Expr>(&CRY), py::arg("control"), py::arg("target"), e)
        .def("CRZ", py::overload_cast<size_t, size_t, Expr>(&CRZ), py::arg("control"), py::arg("target"), e);

    module.def("U2", py::overload_cast<size_t, Expr, Param>(&U2), q, py::arg("phi"), py::arg("lambda"))
        .def("U2", py::overload_cast<size_t, double, Expr>(&U2), q, py::arg("phi"), py::arg("lambda"))
        .def("RPHI", py::overload_cast<size_t, Expr, Param>(&RPHI), q, py::arg("theta"), py::arg("phi"))
        .def("RPHI", py::overload_cast<size_t, double, Expr>(&RPHI), q, py::arg("theta"), py::arg("phi"))
        .def("U3", py::overload_cast<size_t, Expr, Param, Param>(&U3), q, py::arg("theta"), py::arg("phi"),
             py::arg("lambda"))
        .def("U3", py::overload_cast<size_t, double, Expr, Param>(&U3), q, py::arg("theta"), py::arg("phi"),
             py::arg("lambda"))
        .def("U3", py::overload_cast<size_t, double, double, Expr>(&U3), q, py::arg("theta"), py::arg("phi"),
             py::arg("lambda"));
}

}  // namespace Vantor3::Python
