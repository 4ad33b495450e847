/*
 * Builds the Python noise module: error channels made from a Pauli weight table or from
 * karus_matrices, factory functions that build common channels, and NoiseModel, which collects
 * errors per gate kind and qubits plus read-out error matrices. The core module is imported before
 * any class is registered, because the GateType arguments are converted through the gate kinds it
 * registers. The docstrings are raw strings kept in an anonymous namespace, so the binding calls
 * below stay short.
 */
#include <pybind11/complex.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/Noise/QuantumError.h"

namespace py = pybind11;
using namespace Vantor3;

namespace {

// Worked case for the rule below: {"XX": 2, "ZI": 2, "II": 4} sums to 8, so XX and ZI each occur
// with probability 2/8 = 1/4 and the identity with 4/8 = 1/2.
const char* const pauli_weights_doc = R"doc(
An error channel that applies Pauli strings drawn from a table.

The weights are relative weights of one draw, not probabilities: each application draws one key with
probability weight / (sum of the weights), so {"X": 1, "I": 3} flips with probability 1/4. Weights must
be non-negative with a positive sum. Keys are
strings of the letters I, X, Y and Z, one letter per qubit; give them all the same length.
)doc";

// With the column-by-column rule below, in a 2 x 2 matrix entry (0, 1) is item 1 * 2 + 0 = 2 and
// entry (1, 0) is item 0 * 2 + 1 = 1, the reverse of a row-by-row list.
const char* const karus_matrices_doc = R"doc(
An error channel given by its Kraus matrices, each a flat list of 4 (one qubit) or 16 (two qubits)
complex entries.

The entries are read column by column: entry (r, c) of a d x d matrix is item c * d + r. numpy's
default ``flatten()`` and ``ravel()`` go row by row, so pass ``k.flatten(order="F")`` (or
``k.T.flatten()``) for a numpy matrix ``k``. The set need not be complete, but its matrices must not all
be zero; a run stops with an error where every matrix annihilates the state it meets.
)doc";

const char* const noise_model_doc = R"doc(
Errors per gate kind and qubits, and read-out errors per qubit.

A noisy expectation value is estimated from measurements: each X or Y letter of an observable's term is
measured after a basis change inserted into the program, H for X and RX(pi/2) for Y, and those gates
take the errors this model attaches to the H and RX kinds like any other gate.
)doc";

}  // namespace

PYBIND11_MODULE(noise, module) {
    module.doc() = "Noise models: error channels, their factories and read-out errors.";
    // Gate kinds are registered by the core module; the shared registry must hold them first.
    py::module_::import("vodovere3.core");

    // pybind11 tries the two constructors in the order they are defined and takes the first whose
    // argument converts; the distinct argument names pauli_weights and karus_matrices also let a
    // caller pick one by keyword.
    py::class_<QuantumError>(module, "QuantumError", "An error channel on one or two qubits.")
        .def(py::init<const PauliWeights&>(), py::arg("pauli_weights"), pauli_weights_doc)
        .def(py::init<const KarusMatrices&>(), py::arg("karus_matrices"), karus_matrices_doc)
        .def("qubit_num", &QuantumError::qubit_num)
        .def("karus_matrices", &QuantumError::karus_matrices)
        .def("compose", &QuantumError::compose, py::arg("other"))
        .def("expand", &QuantumError::expand, py::arg("other"))
        .def("tensor", &QuantumError::tensor, py::arg("other"));

    module.def("pauli_x_error", &pauli_x_error, py::arg("p"))
        .def("pauli_y_error", &pauli_y_error, py::arg("p"))
        .def("pauli_z_error", &pauli_z_error, py::arg("p"))
        .def("depolarizing_error", &depolarizing_error, py::arg("p"))
        .def("amplitude_damping_error", &amplitude_damping_error, py::arg("p"))
        .def("phase_damping_error", &phase_damping_error, py::arg("p"))
        .def("decoherence_error", &decoherence_error, py::arg("T1"), py::arg("T2"), py::arg("t"));

    // overload_cast selects one C++ overload by its parameter list; the two
    // add_all_qubit_quantum_error defs join one Python overload set, tried in order, for either a
    // single gate kind or a list of kinds.
    py::class_<NoiseModel>(module, "NoiseModel", noise_model_doc)
        .def(py::init<>())
        .def("add_quantum_error",
             py::overload_cast<const QuantumError&, GateType, std::vector<size_t>>(
                 &NoiseModel::add_quantum_error),
             py::arg("error"), py::arg("gate_type"), py::arg("qubits"))
        .def("add_all_qubit_quantum_error",
             py::overload_cast<const QuantumError&, GateType>(&NoiseModel::add_all_qubit_quantum_error),
             py::arg("error"), py::arg("gate_type"))
        .def("add_all_qubit_quantum_error",
             py::overload_cast<const QuantumError&, std::vector<GateType>>(
                 &NoiseModel::add_all_qubit_quantum_error),
             py::arg("error"), py::arg("gate_types"))
        .def("add_read_out_error", &NoiseModel::add_read_out_error, py::arg("matrix"), py::arg("qubit"))
        .def("add_all_qubit_read_out_error", &NoiseModel::add_all_qubit_read_out_error, py::arg("matrix"))
        .def("is_enabled", &NoiseModel::is_enabled);
}
