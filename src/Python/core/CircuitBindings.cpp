/*
 * Exposes QCircuit and QProg to Python as classes that are filled with the << operator and read
 * through methods for counts, depth, dagger and control forms. Each << overload appends to the
 * left operand in place and returns that same object, so a chain such as c << X(0) << H(1) keeps
 * adding to one circuit. str() of either class goes through picture, which draws the object with
 * its stream printer. Both copy and deepcopy make a C++ copy of the object.
 */
#include <pybind11/stl.h>

#include <sstream>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Visualization/StreamPrinters.h"
#include "core/CoreBindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

// Draws the circuit into a string stream with the stream printer's operator<< and returns the
// text. The QGate __str__ in the core module also uses it, on a circuit that holds only the gate.
std::string picture(const QCircuit& circuit) {
    std::ostringstream out;
    out << circuit;
    return out.str();
}

// The same drawing for a program. It is a separate overload so that py::overload_cast can pick the
// right one for each class's __str__.
std::string picture(const QProg& prog) {
    std::ostringstream out;
    out << prog;
    return out.str();
}

void bind_circuits(py::module_& module) {
    // reference_internal on the << overloads hands back the Python object of the circuit that was
    // appended to and keeps it tied to the left operand, so chaining never copies the circuit.
    // Overloads are tried in the order they are defined, gate before circuit. In gate_operations,
    // count_ops and depth, only_two_qubit defaults to false.
    py::class_<QCircuit>(module, "QCircuit",
                         "Ordered gates and nested circuits with dagger and control marks.")
        .def(py::init<>())
        .def(py::init<size_t>(), py::arg("qubit_count"))
        .def(
            "__lshift__", [](QCircuit& circuit, const QGate& gate) -> QCircuit& { return circuit << gate; },
            py::arg("gate"), py::return_value_policy::reference_internal)
        .def(
            "__lshift__",
            [](QCircuit& circuit, const QCircuit& other) -> QCircuit& { return circuit << other; },
            py::arg("circuit"), py::return_value_policy::reference_internal)
        .def("name", &QCircuit::name)
        .def("qubits", &QCircuit::qubits)
        .def("control_qubits", &QCircuit::control_qubits)
        .def("gate_operations", &QCircuit::gate_operations, py::arg("only_two_qubit") = false)
        .def("count_ops", &QCircuit::count_ops, py::arg("only_two_qubit") = false)
        .def("depth", &QCircuit::depth, py::arg("only_two_qubit") = false)
        .def("dagger", &QCircuit::dagger)
        .def("control", py::overload_cast<const std::vector<size_t>&>(&QCircuit::control, py::const_),
             py::arg("qubits"))
        .def("__str__", py::overload_cast<const QCircuit&>(&picture))
        .def("__copy__", [](const QCircuit& circuit) { return QCircuit(circuit); })
        .def(
            "__deepcopy__", [](const QCircuit& circuit, py::dict) { return QCircuit(circuit); },
            py::arg("memo"));

    // A QProg can also be built from a QCircuit. It takes measurements and sub-programs as well as
    // gates and circuits through its << overloads. __deepcopy__ takes the memo dict only to match
    // Python's protocol and ignores it.
    py::class_<QProg>(module, "QProg", "A program: gates, circuits, measurements and sub-programs.")
        .def(py::init<>())
        .def(py::init<size_t>(), py::arg("qubit_count"))
        .def(py::init<const QCircuit&>(), py::arg("circuit"))
        .def(
            "__lshift__", [](QProg& prog, const QGate& gate) -> QProg& { return prog << gate; },
            py::arg("gate"), py::return_value_policy::reference_internal)
        .def(
            "__lshift__", [](QProg& prog, const QCircuit& circuit) -> QProg& { return prog << circuit; },
            py::arg("circuit"), py::return_value_policy::reference_internal)
        .def(
            "__lshift__", [](QProg& prog, const QMeasure& measure) -> QProg& { return prog << measure; },
            py::arg("measure"), py::return_value_policy::reference_internal)
        .def(
            "__lshift__", [](QProg& prog, const QProg& other) -> QProg& { return prog << other; },
            py::arg("prog"), py::return_value_policy::reference_internal)
        .def("name", &QProg::name)
        .def("qubits", &QProg::qubits)
        .def("qubits_num", &QProg::qubits_num)
        .def("cbits", &QProg::cbits)
        .def("gate_operations", &QProg::gate_operations, py::arg("only_two_qubit") = false)
        .def("count_ops", &QProg::count_ops, py::arg("only_two_qubit") = false)
        .def("depth", &QProg::depth, py::arg("only_two_qubit") = false)
        .def("to_circuit", &QProg::to_circuit)
        .def("__str__", py::overload_cast<const QProg&>(&picture))
        .def("__copy__", [](const QProg& prog) { return QProg(prog); })
        .def(
            "__deepcopy__", [](const QProg& prog, py::dict) { return QProg(prog); }, py::arg("memo"));
}

}  // namespace Vantor3::Python
