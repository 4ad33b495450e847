"""Ground state of a transverse-field Ising chain by a variational circuit and adjoint gradients.

H = -sum_i Z_i Z_(i+1) - g sum_i X_i on an open chain. The ansatz is hardware efficient: RY and RZ on
every qubit, then a CNOT ladder, repeated; a final RY layer. Adam steps on the gradients that
get_gradients_and_expectation returns; the exact ground energy comes from diagonalising H.
"""

import argparse

import numpy as np

from vodovere3.core import CNOT, RY, RZ
from vodovere3.hamiltonian import Hamiltonian
from vodovere3.vqcircuit import VQCircuit, DiffMethod


def ising_terms(qubits, field):
    terms = {f"Z{i} Z{i + 1}": -1.0 for i in range(qubits - 1)}
    terms.update({f"X{i}": -field for i in range(qubits)})
    return terms


def hardware_efficient_ansatz(qubits, layers):
    vqc = VQCircuit()
    vqc.set_Param([layers * 2 * qubits + qubits])
    slot = iter(range(vqc.mutable_parameter_total()))
    for _ in range(layers):
        for q in range(qubits):
            vqc << RY(q, vqc.Param([next(slot)]))
        for q in range(qubits):
            vqc << RZ(q, vqc.Param([next(slot)]))
        for q in range(qubits - 1):
            vqc << CNOT(q, q + 1)
    for q in range(qubits):
        vqc << RY(q, vqc.Param([next(slot)]))
    return vqc


def exact_ground_energy(qubits, terms):
    pauli = {"X": np.array([[0, 1], [1, 0]]), "Z": np.diag([1, -1])}
    matrix = np.zeros((2**qubits, 2**qubits))
    for text, coef in terms.items():
        letters = {int(item[1:]): item[0] for item in text.split()}
        product = np.eye(1)
        for q in reversed(range(qubits)):
            product = np.kron(product, pauli[letters[q]] if q in letters else np.eye(2))
        matrix += coef * product
    return np.linalg.eigvalsh(matrix)[0]


def minimise(qubits=8, field=1.0, layers=6, steps=400, learning_rate=0.05, seed=7, report=print):
    """Runs the Adam descent; returns the final energy and the exact ground energy."""
    terms = ising_terms(qubits, field)
    hamiltonian = Hamiltonian(pauli_with_coef_s=terms)
    vqc = hardware_efficient_ansatz(qubits, layers)
    exact = exact_ground_energy(qubits, terms)

    params = np.random.default_rng(seed).uniform(-0.1, 0.1, vqc.mutable_parameter_total())
    first_moment = np.zeros_like(params)
    second_moment = np.zeros_like(params)
    report(f"{qubits}-qubit Ising chain, g = {field}, {layers} layers, {params.size} parameters; "
           f"exact ground energy {exact:.6f}")
    for step in range(1, steps + 1):
        result = vqc.get_gradients_and_expectation(params, hamiltonian, DiffMethod.ADJOINT_DIFF)
        gradient = np.array(result.gradients())
        first_moment = 0.9 * first_moment + 0.1 * gradient
        second_moment = 0.999 * second_moment + 0.001 * gradient**2
        step_size = learning_rate * np.sqrt(1 - 0.999**step) / (1 - 0.9**step)
        params -= step_size * first_moment / (np.sqrt(second_moment) + 1e-8)
        report(f"step {step:4d}  energy {result.expectation_val():+.6f}  error {result.expectation_val() - exact:.2e}")
    final = vqc.get_gradients_and_expectation(params, hamiltonian, DiffMethod.ADJOINT_DIFF).expectation_val()
    report(f"final energy {final:.6f}, exact {exact:.6f}, difference {final - exact:.2e}")
    return final, exact


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qubits", type=int, default=8)
    parser.add_argument("--field", type=float, default=1.0, help="transverse field g")
    parser.add_argument("--layers", type=int, default=6)
    parser.add_argument("--steps", type=int, default=400)
    parser.add_argument("--learning-rate", type=float, default=0.05)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    minimise(args.qubits, args.field, args.layers, args.steps, args.learning_rate, args.seed)


if __name__ == "__main__":
    main()
