"""Qiskit circuits on the Aer state-vector simulator in double precision, with its default gate fusion."""

import numpy as np

from qiskit import QuantumCircuit
from qiskit.circuit import ParameterVector
from qiskit.quantum_info import SparsePauliOp
from qiskit_aer import AerSimulator

from libs import package_versions
from workloads import (NOISE_DAMPING, NOISE_DEPOLARIZING, ghz_gates, hamiltonian_terms, qft_gates, random_gates,
                       term_estimates_from_counts)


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


def _noise_model():
    """Depolarizing then amplitude damping after every gate; a two-qubit gate gets both on each qubit."""
    from qiskit_aer.noise import NoiseModel, amplitude_damping_error, depolarizing_error

    error = depolarizing_error(NOISE_DEPOLARIZING, 1).compose(amplitude_damping_error(NOISE_DAMPING))
    model = NoiseModel()
    model.add_all_qubit_quantum_error(error, ["ry", "rz"])
    model.add_all_qubit_quantum_error(error.tensor(error), ["cx"])
    return model


def _histogram(n, counts):
    histogram = np.zeros(1 << n, dtype=np.int64)
    for key, count in counts.items():
        histogram[int(key, 2)] = count
    return histogram


def noisy(ansatz, threads, shots):
    """Returns (estimate the sum, estimate each term); every term is read from the same `shots` runs of
    the state-vector method with the noise sampled per shot (Aer's trajectories)."""
    sim = AerSimulator(method="statevector", precision="double", max_parallel_threads=threads,
                       noise_model=_noise_model())
    circuit, theta = ansatz_circuit(ansatz)
    circuit.measure_all()

    def per_term(params):
        bound = circuit.assign_parameters({theta[k]: v for k, v in enumerate(params)})
        counts = sim.run(bound, shots=shots).result().get_counts()
        return term_estimates_from_counts(ansatz.n, _histogram(ansatz.n, counts))

    return lambda params: sum(per_term(params)), per_term


def _sampling(n, gates, threads, shots):
    sim = _simulator(threads)
    circuit = QuantumCircuit(n)
    for g in gates:
        {"H": lambda: circuit.h(g[1]), "CNOT": lambda: circuit.cx(g[1], g[2]), "RY": lambda: circuit.ry(g[2], g[1]),
         "RZ": lambda: circuit.rz(g[2], g[1]), "CZ": lambda: circuit.cz(g[1], g[2])}[g[0]]()
    circuit.measure_all()
    last = {}

    def run():
        last["counts"] = sim.run(circuit, shots=shots).result().get_counts()

    return run, lambda: _histogram(n, last["counts"])


def sample_ghz(n, threads, shots):
    return _sampling(n, ghz_gates(n), threads, shots)


def sample_random(n, threads, shots):
    return _sampling(n, random_gates(n), threads, shots)
