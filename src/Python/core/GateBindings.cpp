/*
 * Exposes GateType, QGate and QMeasure to Python. The enum gets one member for each entry of
 * gate_type_to_name. A QGate built from Python goes through gate_of_type, which refuses unknown
 * types and types that are neither matrix kinds nor waits, then builds through
 * QGateImplementation. control goes through controlled, which checks each control qubit against
 * the targets and the other controls. QMeasure's constructor passes both of its indices through
 * count_through before building.
 */
#include <pybind11/complex.h>
#include <pybind11/eigen.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <iterator>

#include "BindingErrors.h"
#include "Core/QuantumCircuit/IndexLimit.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "core/CheckedArguments.h"
#include "core/CoreBindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

namespace {

// A gate made from its type goes through the validating construction path, so that a malformed gate is
// refused here rather than where it is counted, drawn or run.
QGate gate_of_type(GateType type, const std::vector<size_t>& targets, const std::vector<double>& parameters) {
    // The lookup both checks that the type is known and gives the name that the next refusal
    // shows.
    const auto named = gate_type_to_name.find(type);
    if (named == gate_type_to_name.end()) {
        throw py::value_error(binding_errors::no_such_gate_type(static_cast<int>(type)));
    }
    // Only matrix-kind and wait types are built on this path; the message points callers to
    // Oracle, QOracle or QMeasure for the rest.
    if (!has_kind_matrix(type) && !is_wait(type)) {
        throw py::value_error(binding_errors::gate_type_not_buildable(named->second));
    }
    return QGateImplementation::getInstance().implement(type, targets, {}, parameters);
}

// The copy with exactly these controls, each a qubit the gate does not act on, given once.
QGate controlled(const QGate& gate, const std::vector<size_t>& controls) {
    // The controlled copy is made first but is returned only after every control has passed the
    // checks below; if one fails, the exception discards it.
    QGate result = gate.control(controls);
    const std::vector<size_t> targets = gate.target_qubits();
    for (auto control = controls.begin(); control != controls.end(); ++control) {
        // Each control goes through count_through, labelled with the gate's name, before the
        // target and duplicate checks.
        count_through(*control, "Gate " + gate.name(), "qubit");
        if (std::find(targets.begin(), targets.end(), *control) != targets.end()) {
            throw py::value_error(binding_errors::control_is_target(gate.name(), *control));
        }
        // The search for a duplicate starts just after the current control, so a repeat is
        // reported at its first position. For controls [2, 5, 2], the first 2 fails with "control
        // qubit 2 is given twice". For a gate on qubit 0, controls [0] fail the target check above
        // instead.
        if (std::find(std::next(control), controls.end(), *control) != controls.end()) {
            throw py::value_error(binding_errors::control_given_twice(gate.name(), *control));
        }
    }
    return result;
}

}  // namespace

// Each name in gate_type_to_name becomes an enum member, so the Python members take the map's
// names and the map's iteration order.
void bind_gate_types(py::module_& module) {
    py::enum_<GateType> gate_type(module, "GateType", "The kind of a gate.");
    for (const auto& [type, name] : gate_type_to_name) {
        gate_type.value(name.c_str(), type);
    }
}

void bind_gates(py::module_& module) {
    py::class_<QGate>(module, "QGate", "One gate: a kind acting on target qubits, optionally controlled.")
        .def(py::init([](GateType type, const List<size_t>& targets, const List<Angle>& parameters) {
                 // Each parameter arrives as an Angle, so a complex or non-finite value is refused
                 // before gate_of_type runs. The default empty list suits gates with no
                 // parameters, e.g. QGate(GateType.H, [0]) if the map names one H.
                 return gate_of_type(type, targets.items, Checked<std::vector<double>>::from(parameters));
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
        .def("control", &controlled, py::arg("qubits"))
        // The picture of a circuit holding the gate alone: its name, parameters and qubits.
        .def("__str__", [](const QGate& gate) { return picture(QCircuit() << gate); })
        .def("__copy__", [](const QGate& gate) { return QGate(gate); })
        .def(
            "__deepcopy__", [](const QGate& gate, py::dict) { return QGate(gate); }, py::arg("memo"));

    py::class_<QMeasure>(module, "QMeasure", "Measures one qubit into one classical bit.")
        .def(py::init([](size_t qubit, size_t cbit) {
                 // Both indices are checked, with labels naming QMeasure and which index it is,
                 // before Qubit and CBit are built from them.
                 count_through(qubit, "QMeasure", "qubit");
                 count_through(cbit, "QMeasure", "classical bit");
                 return QMeasure(Qubit(qubit), CBit(cbit));
             }),
             py::arg("qubit"), py::arg("cbit"))
        .def("get_qubit", &QMeasure::get_qubit)
        .def("get_cbit", [](const QMeasure& measure) { return measure.get_cbit().index; })
        .def("get_read_out_probs", &QMeasure::get_read_out_probs)
        .def("set_read_out_error", &QMeasure::set_read_out_error, py::arg("read_out"));
}

}  // namespace Vantor3::Python
