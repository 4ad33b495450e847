"""The workloads every library runs, written once as plain gate lists.

Qubit q is bit q of a basis-state index (little-endian) for every library; a library with the other
order is handed mirrored wires by its adapter.
"""

from dataclasses import dataclass

import numpy as np

SEED = 20260917


@dataclass(frozen=True)
class Ansatz:
    """Hardware-efficient ansatz: per layer RY then RZ on every qubit, then a CNOT ladder."""

    n: int
    layers: int

    @property
    def param_total(self):
        return 2 * self.n * self.layers

    def gates(self):
        """Yields ("RY"|"RZ", qubit, param_index) and ("CNOT", control, target)."""
        k = 0
        for _ in range(self.layers):
            for q in range(self.n):
                yield ("RY", q, k)
                yield ("RZ", q, k + 1)
                k += 2
            for q in range(self.n - 1):
                yield ("CNOT", q, q + 1)

    def params(self):
        rng = np.random.default_rng(SEED + 1000 * self.n + self.layers)
        return rng.uniform(0.0, 2.0 * np.pi, self.param_total)


def hamiltonian_terms(n):
    """H = sum_i Z_i Z_(i+1) + sum_i X_i as (coefficient, [(letter, qubit), ...])."""
    terms = [(1.0, [("Z", i), ("Z", i + 1)]) for i in range(n - 1)]
    terms += [(1.0, [("X", i)]) for i in range(n)]
    return terms


def qft_input(n):
    """The basis state the QFT is applied to: an irregular bit pattern, so no amplitude is trivial."""
    return 0x2D6B5A3 & ((1 << n) - 1)


def qft_gates(n):
    """Yields ("X", q), ("H", q), ("CP", control, target, angle), ("SWAP", a, b).

    Prepares |x> then maps it to sum_k exp(2 pi i x k / 2^n) |k> / 2^(n/2).
    """
    x = qft_input(n)
    for q in range(n):
        if (x >> q) & 1:
            yield ("X", q)
    for j in reversed(range(n)):
        yield ("H", j)
        for m in reversed(range(j)):
            yield ("CP", m, j, np.pi / (1 << (j - m)))
    for q in range(n // 2):
        yield ("SWAP", q, n - 1 - q)


QFT_SAMPLE_COUNT = 64


def qft_sample_indices(n):
    rng = np.random.default_rng(SEED + n)
    return np.unique(np.concatenate(([0, 1, (1 << n) - 1], rng.integers(0, 1 << n, QFT_SAMPLE_COUNT))))


def qft_expected(n, indices):
    """Closed-form amplitudes of the QFT of |x> at the given basis indices."""
    dim = 1 << n
    phase = (qft_input(n) * np.asarray(indices, dtype=np.int64)) % dim
    return np.exp(2j * np.pi * phase / dim) / np.sqrt(dim)


def qft_max_error(n, state):
    """Largest deviation of a whole state from the closed form, computed in slices to bound memory."""
    dim = 1 << n
    chunk = 1 << 20
    worst = 0.0
    for start in range(0, dim, chunk):
        idx = np.arange(start, min(start + chunk, dim), dtype=np.int64)
        worst = max(worst, float(np.max(np.abs(state[start:start + idx.size] - qft_expected(n, idx)))))
    return worst
