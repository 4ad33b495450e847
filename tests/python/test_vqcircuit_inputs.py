"""Values that would silently give wrong numbers are refused at the entry, and the objects stay as they were."""
import math

import numpy as np
import pytest

from vodovere3 import core, noise
from vodovere3.hamiltonian import Hamiltonian
from vodovere3.vqcircuit import ADJOINT_DIFF, VQCircuit

OBSERVABLE = Hamiltonian(pauli_with_coef_s={"Z0 Z1": 1.0, "X1": 0.5})
GOOD = np.array([0.3, -0.7])


def two_parameter_circuit():
    vqc = VQCircuit()
    vqc.set_Param([2])
    vqc << core.H(0) << core.RX(0, vqc.Param([0])) << core.RY(1, vqc.Param([1])) << core.CNOT(0, 1)
    return vqc


# name: call with one parameter set (batched entries get the set twice)
ENTRIES = {
    "call": lambda vqc, p: vqc(p),
    "gradients": lambda vqc, p: vqc.get_gradients(p, OBSERVABLE, ADJOINT_DIFF),
    "gradients_and_expectation": lambda vqc, p: vqc.get_gradients_and_expectation(p, OBSERVABLE, ADJOINT_DIFF),
    "gradient_batch": lambda vqc, p: vqc.get_gradients(np.concatenate([GOOD, p]), OBSERVABLE, 2, ADJOINT_DIFF),
    "expectation_batch": lambda vqc, p: vqc.get_gradients_and_expectation(
        np.concatenate([GOOD, p]), OBSERVABLE, 2, ADJOINT_DIFF),
}


@pytest.mark.parametrize("entry", ENTRIES)
@pytest.mark.parametrize("bad, text", [(math.nan, "nan"), (math.inf, "inf"), (-math.inf, "-inf")])
def test_non_finite_parameter_values_are_refused(entry, bad, text):
    vqc = two_parameter_circuit()
    before = vqc.get_gradients_and_expectation(GOOD, OBSERVABLE, ADJOINT_DIFF).data()
    with pytest.raises(ValueError, match=f"must be finite numbers; value \\d is {text}\\.$"):
        ENTRIES[entry](vqc, np.array([0.1, bad]))
    assert vqc.get_gradients_and_expectation(GOOD, OBSERVABLE, ADJOINT_DIFF).data() == before


@pytest.mark.parametrize("entry", ENTRIES)
@pytest.mark.parametrize("complex_params", [np.array([0.1, 0.2 + 0.5j]), np.array([0.1, 0.2], dtype=complex),
                                            [0.1, 0.2j]])
def test_complex_parameter_values_are_refused_rather_than_cut_to_their_real_part(entry, complex_params):
    vqc = two_parameter_circuit()
    with pytest.raises(TypeError, match="complex array would lose its imaginary parts"):
        ENTRIES[entry](vqc, np.asarray(complex_params) if entry.endswith("batch") else complex_params)


def test_real_arrays_of_other_kinds_are_still_converted():
    vqc = two_parameter_circuit()
    expected = vqc.get_gradients(np.array([1.0, 0.0]), OBSERVABLE, ADJOINT_DIFF).gradients()
    for params in (np.array([1, 0]), [1, 0], np.array([1.0, 0.0], dtype=np.float32), np.array([True, False])):
        assert vqc.get_gradients(params, OBSERVABLE, ADJOINT_DIFF).gradients() == pytest.approx(expected)


def test_non_finite_numbers_in_gates_and_expressions_are_refused():
    vqc = two_parameter_circuit()
    e = vqc.Param([0])
    for bad in (math.nan, math.inf):
        with pytest.raises(ValueError, match="the angles of a gate must be finite numbers"):
            vqc << core.RZ(1, bad)
        with pytest.raises(ValueError, match="the angles of a gate must be finite numbers"):
            vqc << core.U3(0, e, 0.2, bad)
        with pytest.raises(ValueError, match="a constant must be a finite number"):
            e * bad
        with pytest.raises(ValueError, match="a constant must be a finite number"):
            bad + e
    assert "RZ" not in vqc.display_ansatz() and "U3" not in vqc.display_ansatz()


@pytest.mark.parametrize("bad", [math.nan, math.inf])
def test_non_finite_weights_and_kraus_entries_are_refused(bad):
    with pytest.raises(ValueError, match="quantum error weights must be finite numbers"):
        noise.QuantumError({"X": bad, "I": 1.0})
    with pytest.raises(ValueError, match="karus matrices entries must be finite numbers"):
        noise.QuantumError([[1, 0, 0, 1], [0, complex(0, bad), 0, 0]])
