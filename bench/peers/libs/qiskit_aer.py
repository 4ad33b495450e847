"""Qiskit circuits on the Aer state-vector simulator in double precision, with its default gate fusion."""

import numpy as np

from qiskit import QuantumCircuit
from qiskit.circuit import ParameterVector
from qiskit.quantum_info import SparsePauliOp
from qiskit_aer import AerSimulator

from libs import package_versions
from workloads import hamiltonian_terms, qft_gates


def version():
    return package_versions("qiskit", "qiskit-aer")


def _simulator(threads):
    return AerSimulator(method="statevector", precision="double", max_parallel_threads=threads)


def sparse_pauli_op(n):
    """The Hamiltonian as a SparsePauliOp; Qiskit's label strings put qubit 0 rightmost."""
    return SparsePauliOp.from_sparse_list([("".join(p for p, _ in ps), [q for _, q in ps], c)
                                           for c, ps in hamiltonian_terms(n)], num_qubits=n)


def ansatz_circuit(ansatz):
    theta = ParameterVector("t", ansatz.param_total)
    circuit = QuantumCircuit(ansatz.n)
    for g in ansatz.gates():
        if g[0] == "RY":
            circuit.ry(theta[g[2]], g[1])
        elif g[0] == "RZ":
            circuit.rz(theta[g[2]], g[1])
        else:
            circuit.cx(g[1], g[2])
    return circuit, theta


def expval(ansatz, threads):
    sim = _simulator(threads)
    circuit, theta = ansatz_circuit(ansatz)
    circuit.save_expectation_value(sparse_pauli_op(ansatz.n), list(range(ansatz.n)), label="e")

    def run(params):
        binds = {theta[k]: [value] for k, value in enumerate(params)}
        result = sim.run(circuit, parameter_binds=[binds]).result()
        return float(np.real(result.data(0)["e"]))

    return run


def qft(n, threads):
    sim = _simulator(threads)
    circuit = QuantumCircuit(n)
    for g in qft_gates(n):
        if g[0] == "X":
            circuit.x(g[1])
        elif g[0] == "H":
            circuit.h(g[1])
        elif g[0] == "SWAP":
            circuit.swap(g[1], g[2])
        else:
            circuit.cp(g[3], g[1], g[2])
    circuit.save_statevector()
    last = {}

    def run():
        last["state"] = sim.run(circuit).result().get_statevector()

    return run, lambda: np.asarray(last["state"])
