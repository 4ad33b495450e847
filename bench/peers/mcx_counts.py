"""Counts the two-qubit gates the peer's transpiler makes of X under 3 to 10 controls, for the table beside
bench/UnrollingBench.cpp (BM_UnrollMcx) in bench/RESULTS.md: basis {CX, U}, no coupling map, at the
lowest optimisation level (synthesis only, as the unrolling pass) and at the highest.

Usage: <peers venv>/bin/python bench/peers/mcx_counts.py
"""

from qiskit import QuantumCircuit, transpile
from qiskit.circuit.library import MCXGate


def two_qubit_gates(circuit):
    return sum(1 for instruction in circuit.data if instruction.operation.num_qubits == 2)


def main():
    print("controls  level0_total  level0_two_qubit  level3_total  level3_two_qubit")
    for controls in range(3, 11):
        circuit = QuantumCircuit(controls + 1)
        circuit.append(MCXGate(controls), list(range(controls + 1)))
        row = [controls]
        for level in (0, 3):
            out = transpile(circuit, basis_gates=["cx", "u"], optimization_level=level, seed_transpiler=35)
            row += [len(out.data), two_qubit_gates(out)]
        print("  ".join(f"{value:>6}" for value in row))


if __name__ == "__main__":
    main()
