"""Qiskit's SparsePauliOp: building an operator from a term list, and the product of two operators."""

from qiskit.quantum_info import SparsePauliOp

from libs import package_versions
from workloads import PAULI_QUBITS, product_operands, random_pauli_terms


def version():
    return package_versions("qiskit")


def _terms_of(op):
    return [(label, list(qubits), complex(coef)) for label, qubits, coef in op.to_sparse_list()]


# SparsePauliOp keeps repeated strings until simplify(): both timed calls end with it, so that the result
# holds one coefficient per string as this library's operator does. atol=0 drops only exact zeros.
def pauli_build(count, locality):
    terms = random_pauli_terms(count, locality, 0)
    last = {}

    def run():
        last["op"] = SparsePauliOp.from_sparse_list(terms, num_qubits=PAULI_QUBITS).simplify(atol=0)

    return run, lambda: _terms_of(last["op"])


def pauli_product(count):
    first, second = (SparsePauliOp.from_sparse_list(t, num_qubits=PAULI_QUBITS) for t in product_operands(count))
    last = {}

    def run():
        last["op"] = first.dot(second).simplify(atol=0)

    return run, lambda: _terms_of(last["op"])
