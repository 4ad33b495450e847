import numpy as np
import pytest

from vodovere3 import core, noise
from vodovere3.hamiltonian import PauliOperator
from vodovere3.vqcircuit import VQCircuit


def kraus_sum(error):
    total = np.zeros((2, 2), dtype=complex)
    for flat in error.karus_matrices():
        k = np.array(flat).reshape(2, 2, order="F")
        total += k.conj().T @ k
    return total


@pytest.mark.parametrize(
    "error",
    [
        noise.depolarizing_error(0.1),
        noise.amplitude_damping_error(0.3),
        noise.phase_damping_error(0.2),
        noise.decoherence_error(5.0, 3.0, 1.0),
    ],
)
def test_factories_are_trace_preserving(error):
    np.testing.assert_allclose(kraus_sum(error), np.eye(2), atol=1e-12)


def test_noise_model_is_enabled_by_its_first_error():
    model = noise.NoiseModel()
    assert not model.is_enabled()
    model.add_all_qubit_quantum_error(noise.depolarizing_error(0.05), core.GateType.H)
    assert model.is_enabled()


def test_bad_probability_is_refused():
    with pytest.raises(RuntimeError, match="probability"):
        noise.pauli_x_error(1.5)


NOT_PROBABILITIES = [[[0.5, 0.6], [0.0, 1.0]], [[1.2, -0.2], [0.0, 1.0]], [[1.0, 0.0], [float("nan"), 1.0]]]


@pytest.mark.parametrize("matrix", NOT_PROBABILITIES)
def test_read_out_rows_that_are_not_probabilities_are_refused_on_both_paths(matrix):
    model = noise.NoiseModel()
    with pytest.raises(RuntimeError, match="single qubit read out arg error."):
        model.add_read_out_error(matrix, 0)
    assert not model.is_enabled()
    measure = core.QMeasure(0, 0)
    with pytest.raises(ValueError, match="non-negative probabilities that sum to 1"):
        measure.set_read_out_error(matrix)
    assert measure.get_read_out_probs() == [[1.0, 0.0], [0.0, 1.0]]


@pytest.mark.parametrize("weights", [{"X": -0.5, "I": 1.5}, {"X": 0.0, "I": 0.0}])
def test_pauli_weights_that_make_no_draw_are_refused(weights):
    with pytest.raises(ValueError, match="quantum error weights must be non-negative, with a positive sum"):
        noise.QuantumError(weights)


ALL_ZERO = "karus matrices are all zero, so no branch can ever be drawn"


@pytest.mark.parametrize("matrices", [[[0, 0, 0, 0]], [[0] * 16], [[0, 0, 0, 0], [0, 0, 0, 0]], [[1e-9, 0, 0, 0]]])
def test_kraus_sets_of_zero_matrices_are_refused(matrices):
    with pytest.raises(ValueError, match=ALL_ZERO):
        noise.QuantumError(matrices)


def test_compositions_whose_products_all_vanish_are_refused():
    lower = noise.QuantumError([[0, 0, 1, 0]])
    with pytest.raises(ValueError, match=ALL_ZERO):
        lower.compose(lower)
    assert lower.compose(noise.QuantumError([[0, 1, 0, 0]])).karus_matrices() == [[0, 0, 0, 1]]


def noisy_z(angle, error):
    vqc = VQCircuit()
    vqc.set_Param([1])
    vqc << core.RX(0, vqc.Param([0]))
    model = noise.NoiseModel()
    model.add_all_qubit_quantum_error(error, core.GateType.RX)
    return vqc(np.array([angle])).expval_pauli_operator(PauliOperator({"Z0": 1.0}), [0], 50, model)


@pytest.mark.parametrize(
    "angle, projector",
    [(0.0, [0, 0, 0, 1]), (np.pi, [1, 0, 0, 0])],
    ids=["|1><1| on |0>", "|0><0| on the rounding RX(pi) leaves of |0>"],
)
def test_noisy_expectation_with_a_kraus_set_that_annihilates_the_state_is_an_error(angle, projector):
    with pytest.raises(RuntimeError, match=r"Karus on qubits \[0\]: every Kraus operator has weight zero"):
        noisy_z(angle, noise.QuantumError([projector]))


def test_incomplete_kraus_set_that_keeps_some_weight_still_gives_a_value():
    assert noisy_z(0.0, noise.QuantumError([[1, 0, 0, 0]])) == pytest.approx(1.0)
    assert noisy_z(np.pi, noise.QuantumError([[0, 0, 0, 1]])) == pytest.approx(-1.0)


def test_decoherence_names_an_endless_gate_time():
    with pytest.raises(RuntimeError, match="t must be a finite number."):
        noise.decoherence_error(1, 1, float("inf"))


@pytest.mark.parametrize("qubit", [-2, -5])
def test_read_out_error_on_a_negative_qubit_other_than_all_is_refused(qubit):
    model = noise.NoiseModel()
    with pytest.raises(ValueError, match=r"the qubit must be non-negative, or -1 for every qubit"):
        model.add_read_out_error([[0.9, 0.1], [0.2, 0.8]], qubit)
    assert not model.is_enabled()
    model.add_read_out_error([[0.9, 0.1], [0.2, 0.8]], -1)
    assert model.is_enabled()
