"""Times the peer's transpiler at optimisation levels 2 and 3 (CZ and U basis, no coupling map) on the
circuits of bench/OptimizationPassBench.cpp, for the table beside it in bench/RESULTS.md: QFT-n and the
two-local circuits drawn from the same splitmix64 stream. One thread; median of the timed runs.

Usage: OMP_NUM_THREADS=1 RAYON_NUM_THREADS=1 <peers venv>/bin/python bench/peers/optimisation.py
"""

import math
import statistics
import time

from qiskit import QuantumCircuit, transpile

MASK = (1 << 64) - 1


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def angle(self):
        return ((self.next() >> 11) * 2.0**-53 * 2 - 1) * math.pi


def qft(n):
    circuit = QuantumCircuit(n)
    for i in range(n):
        circuit.h(i)
        for j in range(i + 1, n):
            circuit.cp(math.pi / 2 ** (j - i), j, i)
    for i in range(n // 2):
        circuit.swap(i, n - 1 - i)
    return circuit


def two_local(n, length):
    rng = SplitMix64(n * 7919 + length)
    circuit = QuantumCircuit(n)
    count = 0
    while count < length:
        q = 0
        while q < n and count < length:
            circuit.ry(rng.angle(), q)
            count += 1
            if count < length:
                circuit.rz(rng.angle(), q)
                count += 1
            q += 1
        q = rng.next() % 2
        while q + 1 < n and count < length:
            if rng.next() % 2 == 0:
                circuit.cx(q, q + 1)
            else:
                circuit.cx(q + 1, q)
            count += 1
            q += 2
    return circuit


def two_qubit_gates(circuit):
    return sum(1 for instruction in circuit.data if instruction.operation.num_qubits == 2)


def timed(circuit, level, runs):
    seconds = []
    result = None
    for _ in range(runs):
        start = time.perf_counter()
        result = transpile(circuit, basis_gates=["cz", "u"], optimization_level=level, seed_transpiler=1)
        seconds.append(time.perf_counter() - start)
    return statistics.median(seconds), result


def main():
    workloads = [(f"qft n={n}", qft(n), 5) for n in range(10, 51, 10)]
    workloads += [
        ("two-local n=10, 1000 gates", two_local(10, 1000), 5),
        ("two-local n=20, 10000 gates", two_local(20, 10000), 5),
        ("two-local n=50, 10000 gates", two_local(50, 10000), 5),
        ("two-local n=50, 100000 gates", two_local(50, 100000), 3),
    ]
    for name, circuit, runs in workloads:
        transpile(circuit, basis_gates=["cz", "u"], optimization_level=2, seed_transpiler=1)
        cells = []
        for level in (2, 3):
            seconds, result = timed(circuit, level, runs)
            cells.append(f"level {level}: {seconds * 1e3:.1f} ms, {two_qubit_gates(result)} CZ")
        print(f"{name} ({len(circuit.data)} gates, {two_qubit_gates(circuit)} two-qubit): " + "; ".join(cells))


if __name__ == "__main__":
    main()
