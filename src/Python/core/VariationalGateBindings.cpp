#include <pybind11/stl.h>

#include "Core/Variational/VariationalQuantumGate.h"
#include "core/CoreBindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

// The factories that make these gates from parameter expressions are added by the vqcircuit module, which
// registers the expression class.
void bind_variational_gate(py::module_& module) {
    py::class_<VariationalQuantumGate>(module, "VariationalQuantumGate",
                                       "A gate whose parameters are numbers or parameter expressions.")
        .def(py::init<const QGate&>(), py::arg("gate"))
        .def("gate_type", &VariationalQuantumGate::gate_type)
        .def("qubits", &VariationalQuantumGate::qubits)
        .def("has_mutable_param", &VariationalQuantumGate::has_mutable_param)
        .def("to_qgate", &VariationalQuantumGate::to_qgate)
        .def("dagger_in_place", &VariationalQuantumGate::dagger_in_place)
        .def("to_string", &VariationalQuantumGate::to_string, py::arg("precision") = 8);
}

}  // namespace Vantor3::Python
