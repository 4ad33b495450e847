"""Qiskit's reverse-mode gradient (the statevector-based one of qiskit-algorithms)."""

import numpy as np

from qiskit_algorithms.gradients import ReverseEstimatorGradient

from libs import package_versions
from libs.qiskit_aer import ansatz_circuit, sparse_pauli_op


def version():
    return package_versions("qiskit", "qiskit-algorithms")


def gradient(ansatz, threads):
    circuit, _ = ansatz_circuit(ansatz)
    op = sparse_pauli_op(ansatz.n)
    grad = ReverseEstimatorGradient()

    def run(params):
        return np.asarray(grad.run([circuit], [op], [params]).result().gradients[0])

    return run
