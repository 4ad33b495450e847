"""A small dense state-vector simulator in numpy, written apart from the library, used as the oracle.

Qubit q is bit q of the amplitude index (qubit 0 least significant)."""

import numpy as np

I2 = np.eye(2, dtype=complex)
PAULI = {
    "I": I2,
    "X": np.array([[0, 1], [1, 0]], dtype=complex),
    "Y": np.array([[0, -1j], [1j, 0]]),
    "Z": np.diag([1.0, -1.0]).astype(complex),
}


def rx(t):
    c, s = np.cos(t / 2), np.sin(t / 2)
    return np.array([[c, -1j * s], [-1j * s, c]])


def ry(t):
    c, s = np.cos(t / 2), np.sin(t / 2)
    return np.array([[c, -s], [s, c]], dtype=complex)


def rz(t):
    return np.diag([np.exp(-0.5j * t), np.exp(0.5j * t)])


def phase(t):
    return np.diag([1, np.exp(1j * t)])


def u3(theta, phi, lam):
    c, s = np.cos(theta / 2), np.sin(theta / 2)
    return np.array([[c, -np.exp(1j * lam) * s], [np.exp(1j * phi) * s, np.exp(1j * (phi + lam)) * c]])


HADAMARD = np.array([[1, 1], [1, -1]], dtype=complex) / np.sqrt(2)


def apply(state, matrix, targets, controls=(), n=None):
    """Applies a 2^k x 2^k matrix whose bit j is targets[j], under all-ones controls."""
    n = n if n is not None else int(np.log2(state.size))
    k = len(targets)
    out = state.copy()
    for index in range(state.size):
        if any(not (index >> c) & 1 for c in controls):
            continue
        if any((index >> t) & 1 for t in targets):
            continue
        group = [index | sum(((j >> b) & 1) << targets[b] for b in range(k)) for j in range(2**k)]
        out[group] = matrix @ state[group]
    return out


def zero_state(n):
    state = np.zeros(2**n, dtype=complex)
    state[0] = 1
    return state


def pauli_matrix(terms, n):
    """Dense matrix of {"X0 Z1": coef, ...}; the empty text is the identity."""
    total = np.zeros((2**n, 2**n), dtype=complex)
    for text, coef in terms.items():
        on_qubit = {int(item[1:]): item[0] for item in text.split()}
        product = np.eye(1, dtype=complex)
        for qubit in reversed(range(n)):
            product = np.kron(product, PAULI[on_qubit.get(qubit, "I")])
        total += coef * product
    return total


def expectation(state, terms, n):
    return float(np.real(np.vdot(state, pauli_matrix(terms, n) @ state)))
