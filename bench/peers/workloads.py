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


# Noisy expectation values: after every gate, on each qubit it touches, a depolarizing channel (each of
# X, Y, Z with probability p/4) followed by amplitude damping with probability gamma.
NOISE_DEPOLARIZING = 0.02
NOISE_DAMPING = 0.02
NOISE_LAYERS = 1


def noisy_terms(n):
    """The diagonal part of the usual Hamiltonian, sum_i Z_i Z_(i+1): one measured basis serves every term."""
    return [(1.0, [("Z", i), ("Z", i + 1)]) for i in range(n - 1)]


def _kraus_channels():
    p, g = NOISE_DEPOLARIZING, NOISE_DAMPING
    pauli = [np.eye(2), np.array([[0, 1], [1, 0]]), np.array([[0, -1j], [1j, 0]]), np.diag([1.0, -1.0])]
    depolarizing = [np.sqrt(1 - 3 * p / 4) * pauli[0]] + [np.sqrt(p / 4) * m for m in pauli[1:]]
    damping = [np.array([[1, 0], [0, np.sqrt(1 - g)]]), np.array([[0, np.sqrt(g)], [0, 0]])]
    return depolarizing, damping


def _on_qubit(n, q, matrix):
    """The 2^n operator of a one-qubit matrix on qubit q (bit q of the index)."""
    return np.kron(np.kron(np.eye(1 << (n - 1 - q)), matrix), np.eye(1 << q))


def _cnot(n, control, target):
    dim = 1 << n
    index = np.arange(dim)
    flipped = np.where((index >> control) & 1, index ^ (1 << target), index)
    op = np.zeros((dim, dim))
    op[flipped, index] = 1.0
    return op


def noisy_exact_terms(ansatz):
    """Exact noisy <Z_i Z_(i+1)> of the ansatz from a dense density matrix (small n only): the oracle the
    sampled estimates of every library are held against."""
    n = ansatz.n
    params = ansatz.params()
    depolarizing, damping = _kraus_channels()
    rho = np.zeros((1 << n, 1 << n), dtype=complex)
    rho[0, 0] = 1.0

    def channel(rho, q):
        for kraus in (depolarizing, damping):
            ops = [_on_qubit(n, q, k) for k in kraus]
            rho = sum(op @ rho @ op.conj().T for op in ops)
        return rho

    for g in ansatz.gates():
        if g[0] == "CNOT":
            op = _cnot(n, g[1], g[2])
            touched = (g[1], g[2])
        else:
            theta = params[g[2]]
            c, s = np.cos(theta / 2), np.sin(theta / 2)
            matrix = (np.array([[c, -s], [s, c]]) if g[0] == "RY"
                      else np.diag([np.exp(-0.5j * theta), np.exp(0.5j * theta)]))
            op = _on_qubit(n, g[1], matrix)
            touched = (g[1],)
        rho = op @ rho @ op.conj().T
        for q in touched:
            rho = channel(rho, q)
    probs = np.real(np.diag(rho))
    return [float(np.sum(probs * parity_signs(n, [q for _, q in letters]))) for _, letters in noisy_terms(n)]


def parity_signs(n, qubits):
    """+1 or -1 per basis index: the eigenvalue of the Z string on the given qubits."""
    index = np.arange(1 << n)
    parity = np.zeros(1 << n, dtype=np.int64)
    for q in qubits:
        parity ^= (index >> q) & 1
    return 1 - 2 * parity


def term_estimates_from_counts(n, counts):
    """<Z_i Z_(i+1)> per term from a histogram over basis indices (numpy array of length 2^n)."""
    shots = counts.sum()
    return [float(np.dot(counts, parity_signs(n, [q for _, q in letters])) / shots)
            for _, letters in noisy_terms(n)]


# Sampling: every library draws SAMPLE_SHOTS outcomes of every qubit from the final state.
SAMPLE_SHOTS = 1_000_000
RANDOM_LAYERS = 8
_GOLDEN = 0.6180339887498949
_SILVER = 0.41421356237309515


def ghz_gates(n):
    """Yields ("H", 0) then ("CNOT", q, q + 1): (|0...0> + |1...1>) / sqrt(2)."""
    yield ("H", 0)
    for q in range(n - 1):
        yield ("CNOT", q, q + 1)


def random_gates(n):
    """Yields ("RY", q, angle), ("RZ", q, angle) and ("CZ", a, b): per layer a rotation pair on every
    qubit, then CZ on a brickwork of neighbours. The angles are equidistributed sequences, so that the
    C++ benchmark (bench/SamplingBench.cpp) rebuilds the same circuit without sharing a generator."""
    for layer in range(RANDOM_LAYERS):
        for q in range(n):
            k = layer * n + q + 1
            yield ("RY", q, 2 * np.pi * ((k * _GOLDEN) % 1.0))
            yield ("RZ", q, 2 * np.pi * ((k * _SILVER) % 1.0))
        for q in range(layer % 2, n - 1, 2):
            yield ("CZ", q, q + 1)


def random_probabilities(n):
    """Exact outcome probabilities of random_gates(n), from a numpy state vector."""
    state = np.zeros(1 << n, dtype=complex)
    state[0] = 1.0
    for g in random_gates(n):
        view = state.reshape(-1, 2, 1 << g[1]) if g[0] != "CZ" else None
        if g[0] == "RY":
            c, s = np.cos(g[2] / 2), np.sin(g[2] / 2)
            zero, one = view[:, 0, :].copy(), view[:, 1, :].copy()
            view[:, 0, :], view[:, 1, :] = c * zero - s * one, s * zero + c * one
        elif g[0] == "RZ":
            view[:, 0, :] *= np.exp(-0.5j * g[2])
            view[:, 1, :] *= np.exp(0.5j * g[2])
        else:
            index = np.arange(1 << n)
            state[((index >> g[1]) & (index >> g[2]) & 1) == 1] *= -1
    return np.abs(state) ** 2


def sampling_deviation(workload, n, counts):
    """(deviation, tolerance) of a histogram over basis indices.

    GHZ: the larger of |f0 - 1/2| (f0 the share of |0...0>) and the share of outcomes other than
    |0...0> and |1...1>, against 5 binomial standard deviations, 2.5 / sqrt(shots). Random circuit: the
    total-variation distance from the exact probabilities, against 0.5 sqrt(2^n / shots) (a bound on its
    mean for an exact sampler, by Cauchy-Schwarz) plus 5 / sqrt(shots) (its spread: one shot moves it by
    at most 1 / shots).
    """
    shots = counts.sum()
    if workload == "sample_ghz":
        zeros, ones = counts[0], counts[(1 << n) - 1]
        return max(abs(zeros / shots - 0.5), (shots - zeros - ones) / shots), 2.5 / np.sqrt(shots)
    tvd = 0.5 * np.abs(counts / shots - random_probabilities(n)).sum()
    return float(tvd), 0.5 * np.sqrt((1 << n) / shots) + 5 / np.sqrt(shots)


# Pauli operators on PAULI_QUBITS qubits: terms with `locality` letters on distinct random qubits.
PAULI_QUBITS = 64


def random_pauli_terms(count, locality, seed):
    """(letters, qubits, complex coefficient) per term."""
    rng = np.random.default_rng(SEED + seed)
    letters = rng.integers(0, 3, (count, locality))
    coefs = rng.normal(size=count) + 1j * rng.normal(size=count)
    terms = []
    for t in range(count):
        qubits = rng.choice(PAULI_QUBITS, locality, replace=False) if locality < PAULI_QUBITS else np.arange(PAULI_QUBITS)
        terms.append(("".join("XYZ"[k] for k in letters[t]), [int(q) for q in qubits], complex(coefs[t])))
    return terms


def product_operands(count):
    return random_pauli_terms(count, 4, 1), random_pauli_terms(count, 4, 2)


def operator_fingerprint(terms):
    """[term count, mean |c|^2, Re and Im of mean c w(P)] for (letters, qubits, coef) terms, identity
    letters dropped; w(P) in [-1, 1) is a hash of the Pauli string, so two operators agree in these
    numbers to rounding only if they hold the same coefficient per string (up to a hash collision)."""
    import hashlib

    count, squares, weighted = 0, 0.0, 0j
    for letters, qubits, coef in terms:
        key = " ".join(f"{p}{q}" for q, p in sorted(zip(qubits, letters)) if p != "I")
        w = int.from_bytes(hashlib.blake2b(key.encode(), digest_size=8).digest(), "little") / 2.0**63 - 1.0
        count += 1
        squares += abs(coef) ** 2
        weighted += coef * w
    count = max(count, 1)
    return [float(count), squares / count, weighted.real / count, weighted.imag / count]
