import types

import numpy as np
import pytest

from vodovere3.hamiltonian import Hamiltonian, PauliOperator

PAULI = {
    "I": np.eye(2),
    "X": np.array([[0, 1], [1, 0]], dtype=complex),
    "Y": np.array([[0, -1j], [1j, 0]]),
    "Z": np.diag([1.0, -1.0]).astype(complex),
}


def dense(terms, n):
    """Kronecker products of the textbook matrices; qubit 0 is the least significant bit."""
    total = np.zeros((2**n, 2**n), dtype=complex)
    for letters, coef in terms.items():
        on_qubit = {int(item[1:]): item[0] for item in letters.split()}
        product = np.eye(1)
        for qubit in reversed(range(n)):
            product = np.kron(product, PAULI[on_qubit.get(qubit, "I")])
        total += coef * product
    return total


def dense_of(observable, n):
    return dense(observable.paulis().data_dict() if isinstance(observable, Hamiltonian) else observable.data_dict(), n)


def test_products_carry_the_phases_of_the_letters():
    x, y = PauliOperator({"X0": 1}), PauliOperator({"Y0": 1})
    assert x * y == PauliOperator({"Z0": 1j})
    assert y * x == PauliOperator({"Z0": -1j})


def test_algebra_matches_dense_matrices():
    a = PauliOperator({"X0 Z1": 0.5, "Y2": -1.25, "": 0.75})
    b = PauliOperator({"Z0 X2": 2.0 + 1j, "X1": 0.3})
    for result, expected in [
        (a + b, dense_of(a, 3) + dense_of(b, 3)),
        (a - b, dense_of(a, 3) - dense_of(b, 3)),
        (a * b, dense_of(a, 3) @ dense_of(b, 3)),
        (a * 2j, dense_of(a, 3) * 2j),
    ]:
        np.testing.assert_allclose(dense_of(result, 3), expected, atol=1e-12)


def test_hamiltonian_wraps_the_same_operator():
    h = Hamiltonian({"Z0 Z1": 1.0, "X0": 0.5})
    assert h.paulis() == PauliOperator({"Z0 Z1": 1.0, "X0": 0.5})
    assert "Z0 Z1" in str(h)


def test_cancelled_terms_are_dropped():
    op = PauliOperator({"X0": 1.0}) - PauliOperator({"X0": 1.0})
    assert op.data_dict() == {}


def test_bad_text_is_refused():
    with pytest.raises(RuntimeError):
        PauliOperator({"Q0": 1.0})


@pytest.mark.parametrize("observable", [PauliOperator, Hamiltonian])
def test_matrices_of_no_qubits_are_refused_not_taken_for_empty_term_lists(observable):
    for matrix in (np.zeros((0, 0)), np.zeros((0, 5)), np.zeros((5, 0)), np.zeros((3, 3))):
        with pytest.raises(RuntimeError, match=r"^The input matrix is not a 2\^n-dimensional square matrix!$"):
            observable(matrix)
    assert str(observable([])) == str(observable())


@pytest.mark.parametrize("observable", [PauliOperator, Hamiltonian])
def test_complex_or_non_finite_matrices_are_refused_without_a_warning(observable, recwarn):
    pauli_y = np.array([[0, -1j], [1j, 0]])
    for matrix in (pauli_y, pauli_y.tolist(), np.eye(2, dtype=np.complex64)):
        with pytest.raises(ValueError, match="must be real"):
            observable(matrix)
    for bad in (np.nan, np.inf):
        with pytest.raises(RuntimeError, match="NaN or infinite"):
            observable(np.array([[1.0, 0.0], [bad, 1.0]]))
    for not_numbers in ([[1, 0], [0]], [["a", "b"], ["c", "d"]], np.array([["a"]])):
        with pytest.raises(ValueError, match="rectangular array of numbers"):
            observable(not_numbers)
    assert not recwarn.list
    # Integer and nested-list matrices are still converted.
    assert str(observable(np.diag([1, -1]))) == str(observable([[1, 0], [0, -1]])) == str(observable({"Z0": 1.0}))


def test_real_symmetric_matrix_round_trips_through_an_operator():
    rng = np.random.default_rng(3)
    a = rng.normal(size=(8, 8))
    symmetric = a + a.T
    np.testing.assert_allclose(dense_of(PauliOperator(symmetric), 3), symmetric, atol=1e-12)


TUPLE_EXPECTED = "expected a tuple (Pauli letters, qubit indices, coefficient) such as ('XZ', [0, 2], 0.5)"
QUBIT_EXPECTED = "expected a non-negative integer below 2**64"


@pytest.mark.parametrize("observable", [PauliOperator, Hamiltonian])
@pytest.mark.parametrize("args, error, message", [
    (([("X", [-1], 1)],), ValueError, f"Term 0 of the list: item 0 of the qubit indices is -1; {QUBIT_EXPECTED}"),
    (([("X", [0], 1), ("Z", [1, 0.5], 1)],), TypeError,
     f"Term 1 of the list: item 1 of the qubit indices is 0.5; {QUBIT_EXPECTED}"),
    (([("X", [2**64], 1)],), ValueError,
     f"Term 0 of the list: item 0 of the qubit indices is 18446744073709551616; {QUBIT_EXPECTED}"),
    (([("X", 0, 1)],), TypeError,
     "Term 0 of the list: the qubit indices must be a list of non-negative integers, not 0"),
    (([("X", [0], "a")],), TypeError, "Term 0 of the list: the coefficient must be a number, not 'a'"),
    (([("X", [0], 1), (["X"], [0], 1)],), TypeError,
     "Term 1 of the list: the Pauli letters must be a text such as 'XZ', not ['X']"),
    ((["X0", "Z1"],), TypeError, f"Term 0 of the list is 'X0': {TUPLE_EXPECTED}"),
    (([("X", [0], 1), "Z1"],), TypeError, f"Term 1 of the list is 'Z1': {TUPLE_EXPECTED}"),
    (([("X", [0])],), TypeError, f"Term 0 of the list is ('X', [0]): {TUPLE_EXPECTED}"),
    (({"X0": "a"},), TypeError, "The coefficient of 'X0' in the term map must be a number, not 'a'"),
    (({0: 1},), TypeError, "Key 0 of the term map must be a text of Pauli terms such as 'X0 Z1'"),
    ((["X0", 3], [1, 2]), TypeError, "Item 1 of texts is 3: expected a text of Pauli terms such as 'X0 Z1'"),
    ((["X0"], [1, "a"]), TypeError, "Item 1 of coefs is 'a': expected a number"),
    ((np.zeros((2, 2, 2)),), ValueError, "The input matrix must have 2 dimensions, not 3"),
    (([[[1.0]]],), ValueError, "The input matrix must have 2 dimensions, not 3"),
    ((np.zeros(4),), ValueError, "The input matrix must have 2 dimensions, not 1"),
])
def test_bad_term_forms_name_the_entry_and_what_was_expected(observable, args, error, message):
    with pytest.raises(error) as caught:
        observable(*args)
    assert str(caught.value) == message


@pytest.mark.parametrize("observable", [PauliOperator, Hamiltonian])
def test_term_forms_read_every_container_the_conversion_takes(observable):
    expected = observable({"X0 Z2": 2.0, "Y1": 0.5j})
    for terms in (
        [("XZ", [0, 2], 2), ("Y", [1], 0.5j)],
        [["XZ", (0, 2), 2.0], ["Y", [1], 0.5j]],
        (("XZ", np.array([0, 2]), np.float64(2)), (b"Y", range(1, 2), 0.5j)),
        (term for term in [("XZ", [0, 2], 2), ("Y", [1], 0.5j)]),
    ):
        assert observable(terms) == expected
    assert observable(types.MappingProxyType({"X0 Z2": 2, "Y1": 0.5j})) == expected
    assert observable(["X0 Z2", "Y1"], (2, 0.5j)) == expected
    # Tuples of numbers are still the rows of a matrix.
    assert observable([(1, 0), (0, -1)]) == observable({"Z0": 1})
