"""Times the peer's two-qubit basis decomposer (CZ basis) and Shannon decomposition on Haar-random
unitaries, for the table beside bench/DecompositionBench.cpp in bench/RESULTS.md. One thread.

Usage: OMP_NUM_THREADS=1 RAYON_NUM_THREADS=1 <peers venv>/bin/python bench/peers/decompositions.py
"""

import time

import numpy as np
from qiskit.circuit.library import CZGate
from qiskit.synthesis import TwoQubitBasisDecomposer, qs_decomposition


def haar(side, rng):
    z = rng.normal(size=(side, side)) + 1j * rng.normal(size=(side, side))
    q, r = np.linalg.qr(z)
    return q * (np.diag(r) / np.abs(np.diag(r)))


def per_call(function, inputs, minimum_seconds):
    calls = 0
    start = time.perf_counter()
    while True:
        result = function(inputs[calls % len(inputs)])
        calls += 1
        elapsed = time.perf_counter() - start
        if elapsed >= minimum_seconds:
            return elapsed / calls, result


def two_qubit_gates(circuit):
    return sum(1 for instruction in circuit.data if instruction.operation.num_qubits == 2)


def main():
    rng = np.random.default_rng(2026)
    decomposer = TwoQubitBasisDecomposer(CZGate())
    targets = [haar(4, rng) for _ in range(256)]
    seconds, _ = per_call(decomposer, targets, 2.0)
    counts = [two_qubit_gates(decomposer(u)) for u in targets]
    print(f"two-qubit: {1 / seconds:.0f} decompositions/s, {seconds * 1e6:.1f} us each, "
          f"mean CZ {np.mean(counts):.2f}")
    for n in range(3, 9):
        targets = [haar(2**n, rng) for _ in range(4)]
        seconds, circuit = per_call(qs_decomposition, targets, 2.0)
        print(f"qsd n={n}: {seconds * 1e3:.2f} ms, two-qubit gates {two_qubit_gates(circuit)}")


if __name__ == "__main__":
    main()
