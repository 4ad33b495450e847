/*
 * Registers the module-level gate factories, each wrapped by checked. In the wrapper's Python
 * signature, angles become Angle and qubit indices become Number<size_t>. The wrapper turns each
 * argument back into the factory's own parameter type and calls the factory, so a complex or
 * non-finite angle is refused before the factory runs. Where a factory has several overloads,
 * overload_cast picks the plain size_t/double one, because checked deduces its argument types from
 * a single function pointer.
 */
#include <pybind11/eigen.h>
#include <pybind11/stl.h>

#include "Core/QuantumCircuit/QuantumGate/CreateGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "core/CheckedArguments.h"
#include "core/CoreBindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

// The Python names are the C++ factory names. Each factory keeps its C++ argument order, and the
// py::arg names below label those arguments in that order.
void bind_gate_factories(py::module_& module) {
    // One argument spec is shared by every one-qubit factory, so all of them name their qubit
    // parameter "qubit".
    const auto one_qubit = py::arg("qubit");
    // module.def returns the module, which lets the registrations chain. An angle such as RX(0,
    // float('nan')) is refused by Angle's caster with the non-finite message.
    module.def("I", checked(&I), one_qubit)
        .def("X", checked(&X), one_qubit)
        .def("Y", checked(&Y), one_qubit)
        .def("Z", checked(&Z), one_qubit)
        .def("X1", checked(&X1), one_qubit)
        .def("Y1", checked(&Y1), one_qubit)
        .def("Z1", checked(&Z1), one_qubit)
        .def("H", checked(&H), one_qubit)
        .def("T", checked(&T), one_qubit)
        .def("S", checked(&S), one_qubit)
        .def("P", checked(py::overload_cast<size_t, double>(&P)), one_qubit, py::arg("angle"))
        .def("RX", checked(py::overload_cast<size_t, double>(&RX)), one_qubit, py::arg("angle"))
        .def("RY", checked(py::overload_cast<size_t, double>(&RY)), one_qubit, py::arg("angle"))
        .def("RZ", checked(py::overload_cast<size_t, double>(&RZ)), one_qubit, py::arg("angle"))
        .def("U1", checked(py::overload_cast<size_t, double>(&U1)), one_qubit, py::arg("angle"))
        .def("RPHI", checked(py::overload_cast<size_t, double, double>(&RPHI)), one_qubit, py::arg("theta"), py::arg("phi"))
        .def("U2", checked(py::overload_cast<size_t, double, double>(&U2)), one_qubit, py::arg("phi"), py::arg("lambda"))
        .def("U3", checked(py::overload_cast<size_t, double, double, double>(&U3)), one_qubit, py::arg("theta"), py::arg("phi"), py::arg("lambda"))
        .def("U4", checked(py::overload_cast<size_t, double, double, double, double>(&U4)), one_qubit, py::arg("alpha"), py::arg("beta"), py::arg("gamma"), py::arg("delta"));

    // The two-qubit factories call their qubits "first" and "second", in the factory's parameter
    // order.
    const auto first = py::arg("first");
    const auto second = py::arg("second");
    // A parameter type that Checked does not specialise reaches the factory as the binding library
    // converts it. A const std::vector<size_t>& parameter is read as List<size_t>, and a
    // std::vector<double> parameter is read as List<Angle>.
    module.def("CNOT", checked(&CNOT), first, second)
        .def("CZ", checked(&CZ), first, second)
        .def("MS", checked(&MS), first, second)
        .def("ISWAP", checked(&ISWAP), first, second)
        .def("SQISWAP", checked(&SQISWAP), first, second)
        .def("SWAP", checked(&SWAP), first, second)
        .def("CP", checked(py::overload_cast<size_t, size_t, double>(&CP)), first, second, py::arg("angle"))
        .def("RXX", checked(py::overload_cast<size_t, size_t, double>(&RXX)), first, second, py::arg("angle"))
        .def("RYY", checked(py::overload_cast<size_t, size_t, double>(&RYY)), first, second, py::arg("angle"))
        .def("RZZ", checked(py::overload_cast<size_t, size_t, double>(&RZZ)), first, second, py::arg("angle"))
        .def("RZX", checked(py::overload_cast<size_t, size_t, double>(&RZX)), first, second, py::arg("angle"))
        .def("CU", checked(py::overload_cast<size_t, size_t, double, double, double, double>(&CU)), first, second, py::arg("alpha"), py::arg("beta"), py::arg("gamma"), py::arg("delta"))
        .def("BARRIER", checked(&BARRIER), py::arg("qubits"))
        .def("Oracle", checked(&Oracle), py::arg("qubits"), py::arg("matrix"))
        .def("QOracle", checked(&QOracle), py::arg("qubits"), py::arg("matrix"))
        .def("create_gate", checked(&create_gate), py::arg("name"), py::arg("qubits"), py::arg("params"));
}

}  // namespace Vantor3::Python
