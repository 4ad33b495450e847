#include <pybind11/eigen.h>
#include <pybind11/stl.h>

#include "Core/QuantumCircuit/QuantumGate/CreateGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "core/CoreBindings.h"

namespace py = pybind11;

namespace Vantor3::Python {

void bind_gate_factories(py::module_& module) {
    const auto one_qubit = py::arg("qubit");
    module.def("I", &I, one_qubit)
        .def("X", &X, one_qubit)
        .def("Y", &Y, one_qubit)
        .def("Z", &Z, one_qubit)
        .def("X1", &X1, one_qubit)
        .def("Y1", &Y1, one_qubit)
        .def("Z1", &Z1, one_qubit)
        .def("H", &H, one_qubit)
        .def("T", &T, one_qubit)
        .def("S", &S, one_qubit)
        .def("P", &P, one_qubit, py::arg("angle"))
        .def("RX", &RX, one_qubit, py::arg("angle"))
        .def("RY", &RY, one_qubit, py::arg("angle"))
        .def("RZ", &RZ, one_qubit, py::arg("angle"))
        .def("U1", &U1, one_qubit, py::arg("angle"))
        .def("RPHI", &RPHI, one_qubit, py::arg("theta"), py::arg("phi"))
        .def("U2", &U2, one_qubit, py::arg("phi"), py::arg("lambda"))
        .def("U3", &U3, one_qubit, py::arg("theta"), py::arg("phi"), py::arg("lambda"))
        .def("U4", &U4, one_qubit, py::arg("alpha"), py::arg("beta"), py::arg("gamma"), py::arg("delta"));

    const auto first = py::arg("first");
    const auto second = py::arg("second");
    module.def("CNOT", &CNOT, first, second)
        .def("CZ", &CZ, first, second)
        .def("MS", &MS, first, second)
        .def("ISWAP", &ISWAP, first, second)
        .def("SQISWAP", &SQISWAP, first, second)
        .def("SWAP", &SWAP, first, second)
        .def("CP", &CP, first, second, py::arg("angle"))
        .def("RXX", &RXX, first, second, py::arg("angle"))
        .def("RYY", &RYY, first, second, py::arg("angle"))
        .def("RZZ", &RZZ, first, second, py::arg("angle"))
        .def("RZX", &RZX, first, second, py::arg("angle"))
        .def("CU", &CU, first, second, py::arg("alpha"), py::arg("beta"), py::arg("gamma"), py::arg("delta"))
        .def("BARRIER", &BARRIER, py::arg("qubits"))
        .def("Oracle", &Oracle, py::arg("qubits"), py::arg("matrix"))
        .def("QOracle", &QOracle, py::arg("qubits"), py::arg("matrix"))
        .def("create_gate", &create_gate, py::arg("name"), py::arg("qubits"), py::arg("params"));
}

}  // namespace Vantor3::Python
