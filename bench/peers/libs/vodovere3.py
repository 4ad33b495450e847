"""This library through its Python package: variational circuits with adjoint gradients."""

import numpy as np

import vodovere3
from vodovere3 import noise
from vodovere3.core import CNOT, RY, RZ, GateType
from vodovere3.hamiltonian import Hamiltonian, PauliOperator
from vodovere3.vqcircuit import DiffMethod, VQCircuit

from workloads import (NOISE_DAMPING, NOISE_DEPOLARIZING, hamiltonian_terms, noisy_terms,
                       product_operands, random_pauli_terms)


def version():
    return getattr(vodovere3, "__version__", "this tree")


def _hamiltonian(n, terms=hamiltonian_terms):
    return Hamiltonian(pauli_with_coef_s={" ".join(f"{p}{q}" for p, q in paulis): coef
                                          for coef, paulis in terms(n)})


def _circuit(ansatz):
    vqc = VQCircuit()
    vqc.set_Param([ansatz.param_total])
    for g in ansatz.gates():
        if g[0] == "RY":
            vqc << RY(g[1], vqc.Param([g[2]]))
        elif g[0] == "RZ":
            vqc << RZ(g[1], vqc.Param([g[2]]))
        else:
            vqc << CNOT(g[1], g[2])
    return vqc


def expval(ansatz, threads):
    vqc, ham = _circuit(ansatz), _hamiltonian(ansatz.n)
    return lambda params: float(vqc(np.asarray(params, dtype=np.float64)).expval_hamiltonian(ham, threads)[0])


def gradient(ansatz, threads):
    vqc, ham = _circuit(ansatz), _hamiltonian(ansatz.n)

    def run(params):
        res = vqc.get_gradients_and_expectation(np.asarray(params, dtype=np.float64), ham, DiffMethod.ADJOINT_DIFF)
        return np.asarray(res.gradients())

    return run


def _noise_model():
    """Depolarizing then amplitude damping after every gate; a two-qubit gate gets both on each qubit."""
    model = noise.NoiseModel()
    for error in (noise.depolarizing_error(NOISE_DEPOLARIZING), noise.amplitude_damping_error(NOISE_DAMPING)):
        model.add_all_qubit_quantum_error(error, [GateType.RY, GateType.RZ, GateType.CNOT])
    return model


def noisy(ansatz, threads, shots):
    """Returns (estimate the sum, estimate each term): each term is sampled from `shots` noisy runs."""
    vqc, model = _circuit(ansatz), _noise_model()
    ham = _hamiltonian(ansatz.n, noisy_terms)
    singles = [Hamiltonian(pauli_with_coef_s={" ".join(f"{p}{q}" for p, q in paulis): coef})
               for coef, paulis in noisy_terms(ansatz.n)]

    def total(params):
        return float(vqc(np.asarray(params, dtype=np.float64)).expval_hamiltonian(ham, shots, model, threads)[0])

    def per_term(params):
        result = vqc(np.asarray(params, dtype=np.float64))
        return [float(result.expval_hamiltonian(h, shots, model, threads)[0]) for h in singles]

    return total, per_term


def _terms_of(op):
    return [(letters, list(qubits), coef) for letters, qubits, coef in op.data_3tuple_list()]


def pauli_build(count, locality):
    """Returns (build, terms of the built operator)."""
    terms = random_pauli_terms(count, locality, 0)
    last = {}

    def run():
        last["op"] = PauliOperator(terms)

    return run, lambda: _terms_of(last["op"])


def pauli_product(count):
    first, second = (PauliOperator(t) for t in product_operands(count))
    last = {}

    def run():
        last["op"] = first * second

    return run, lambda: _terms_of(last["op"])
