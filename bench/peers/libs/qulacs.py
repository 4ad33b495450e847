"""Qulacs: its parametric circuit, the observable's exact expectation, and its backprop gradient."""

import numpy as np

from qulacs import Observable, ParametricQuantumCircuit, QuantumCircuit, QuantumState
from qulacs import gate as _gate

from libs import package_versions
from workloads import ghz_gates, hamiltonian_terms, qft_gates, random_gates


def version():
    return package_versions("qulacs")


def _observable(n):
    obs = Observable(n)
    for coef, paulis in hamiltonian_terms(n):
        obs.add_operator(coef, " ".join(f"{p} {q}" for p, q in paulis))
    return obs


# Qulacs rotates by exp(+i theta P / 2): the angles are negated going in and the gradients coming out.
def _circuit(ansatz):
    circuit = ParametricQuantumCircuit(ansatz.n)
    for g in ansatz.gates():
        if g[0] == "RY":
            circuit.add_parametric_RY_gate(g[1], 0.0)
        elif g[0] == "RZ":
            circuit.add_parametric_RZ_gate(g[1], 0.0)
        else:
            circuit.add_CNOT_gate(g[1], g[2])
    return circuit


def _bind(circuit, params):
    for k, value in enumerate(params):
        circuit.set_parameter(k, -value)


def expval(ansatz, threads):
    circuit, obs = _circuit(ansatz), _observable(ansatz.n)
    state = QuantumState(ansatz.n)

    def run(params):
        _bind(circuit, params)
        state.set_zero_state()
        circuit.update_quantum_state(state)
        return obs.get_expectation_value(state)

    return run


def gradient(ansatz, threads):
    circuit, obs = _circuit(ansatz), _observable(ansatz.n)

    def run(params):
        _bind(circuit, params)
        return -np.asarray(circuit.backprop(obs))

    return run


def qft(n, threads):
    circuit = QuantumCircuit(n)
    for g in qft_gates(n):
        if g[0] == "X":
            circuit.add_X_gate(g[1])
        elif g[0] == "H":
            circuit.add_H_gate(g[1])
        elif g[0] == "SWAP":
            circuit.add_SWAP_gate(g[1], g[2])
        else:
            cp = _gate.to_matrix_gate(_gate.U1(g[2], g[3]))
            cp.add_control_qubit(g[1], 1)
            circuit.add_gate(cp)
    state = QuantumState(n)

    def run():
        state.set_zero_state()
        circuit.update_quantum_state(state)

    return run, state.get_vector


# Sampling draws shots from the final state; qulacs' rotations take the angle's sign the other way.
def _sampling(n, gates, shots):
    circuit = QuantumCircuit(n)
    for g in gates:
        {"H": lambda: circuit.add_H_gate(g[1]), "CNOT": lambda: circuit.add_CNOT_gate(g[1], g[2]),
         "RY": lambda: circuit.add_RY_gate(g[1], -g[2]), "RZ": lambda: circuit.add_RZ_gate(g[1], -g[2]),
         "CZ": lambda: circuit.add_CZ_gate(g[1], g[2])}[g[0]]()
    state = QuantumState(n)
    last = {}

    def run():
        state.set_zero_state()
        circuit.update_quantum_state(state)
        last["samples"] = state.sampling(shots)

    return run, lambda: np.bincount(np.asarray(last["samples"], dtype=np.int64), minlength=1 << n)


def sample_ghz(n, threads, shots):
    return _sampling(n, ghz_gates(n), shots)


def sample_random(n, threads, shots):
    return _sampling(n, random_gates(n), shots)
