"""This library through its Python package: variational circuits with adjoint gradients."""

import numpy as np

import vodovere3
from vodovere3.core import CNOT, RY, RZ
from vodovere3.hamiltonian import Hamiltonian
from vodovere3.vqcircuit import DiffMethod, VQCircuit

from workloads import hamiltonian_terms


def version():
    return getattr(vodovere3, "__version__", "this tree")


def _hamiltonian(n):
    return Hamiltonian(pauli_with_coef_s={" ".join(f"{p}{q}" for p, q in paulis): coef
                                          for coef, paulis in hamiltonian_terms(n)})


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
