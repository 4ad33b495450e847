import numpy as np
import pytest

from vodovere3 import core, noise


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
