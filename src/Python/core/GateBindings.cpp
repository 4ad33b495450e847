#include <pybind11/complex.h>
#include <pybind11/eigen.h>
#include <pybind11/stl.h>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "core/CheckedArguments.h"
#include "core/CoreBindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

void bind_gate_types(py::module_& module) {
    py::enum_<GateType> gate_type(module, "GateType", "The kind of a gate.");
    for (const auto& [type, name] : gate_type_to_name) {
        gate_type.value(name.c_str(), type);
    }
}

void bind_gates(py::module_& module) {
    py::class_<QGate>(module, "QGate", "One gate: a kind acting on target qubits, optionally controlled.")
        .def(py::init([](GateType type, const List<size_t>& targets, const List<Angle>& parameters) {
                 return QGate(type, targets.items, Checked<std::vector<double>>::from(parameters));
             }),
             py::arg("gate_type"), py::arg("targets"), py::arg("parameters") = List<Angle>{})
        .def("gate_type", &QGate::gate_type)
        .def("name", &QGate::name)
        .def("parameters", &QGate::parameters)
        .def("target_qubits", &QGate::target_qubits)
        .def("control_qubits", &QGate::control_qubits)
        .def("qubits", &QGate::qubits)
        .def("qubits_num", &QGate::qubits_num)
        .def("is_dagger", &QGate::is_dagger)
        .def("dagger", &QGate::dagger)
        .def("control", py::overload_cast<const std::vector<size_t>&>(&QGate::control, py::const_),
             py::arg("qubits"))
        // The picture of a circuit holding the gate alone: its name, parameters and qubits.
        .def("__str__", [](const QGate& gate) { return picture(QCircuit() << gate); })
        .def("__copy__", [](const QGate& gate) { return QGate(gate); })
        .def(
            "__deepcopy__", [](const QGate& gate, py::dict) { return QGate(gate); }, py::arg("memo"));

    py::class_<QMeasure>(module, "QMeasure", "Measures one qubit into one classical bit.")
        .def(py::init([](size_t qubit, size_t cbit) { return QMeasure(Qubit(qubit), CBit(cbit)); }),
             py::arg("qubit"), py::arg("cbit"))
        .def("get_qubit", &QMeasure::get_qubit)
        .def("get_cbit", [](const QMeasure& measure) { return measure.get_cbit().index; })
        .def("get_read_out_probs", &QMeasure::get_read_out_probs)
        .def("set_read_out_error", &QMeasure::set_read_out_error, py::arg("read_out"));
}

}  // namespace Vantor3::Python
