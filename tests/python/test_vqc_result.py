"""VQCResult: the expectation overloads and the circuit, program and value accessors with their index
errors, checked against the numpy reference simulator."""
import numpy as np
import pytest

from reference_simulator import HADAMARD, PAULI, apply, expectation, rx, ry, rz, zero_state
from vodovere3 import core, noise
from vodovere3.hamiltonian import Hamiltonian, PauliOperator
from vodovere3.vqcircuit import VQCircuit

TERMS = {"Z0 Z1": 0.7, "X1": -0.4, "Y0 Y1": 0.25, "X0": 0.5, "": 0.1}
BATCH = (2, 3)
VALUES = np.random.default_rng(7).uniform(-np.pi, np.pi, size=BATCH + (3,))
ONE_QUBIT = {"H": lambda p: HADAMARD, "RX": lambda p: rx(p[0]), "RY": lambda p: ry(p[0]), "RZ": lambda p: rz(p[0])}


def ansatz():
    """H(0), RX(0, a), RY(1, 2b), CNOT(0, 1), RZ(1, c + 0.5) over a parameter block of dims [3]."""
    vqc = VQCircuit()
    vqc.set_Param([3])
    vqc << core.H(0) << core.RX(0, vqc.Param([0])) << core.RY(1, 2.0 * vqc.Param([1]))
    vqc << core.CNOT(0, 1) << core.RZ(1, vqc.Param([2]) + 0.5)
    return vqc


def reference_value(a, b, c, terms=TERMS):
    state = apply(zero_state(2), HADAMARD, [0])
    state = apply(state, rx(a), [0])
    state = apply(state, ry(2 * b), [1])
    state = apply(state, PAULI["X"], [1], controls=[0])
    return expectation(apply(state, rz(c + 0.5), [1]), terms, 2)


def simulate(gates):
    """The state a generated gate list prepares, read gate by gate from its names, qubits and angles."""
    state = zero_state(2)
    for gate in gates:
        assert not gate.is_dagger()
        if gate.name() == "CNOT":
            control, target = gate.target_qubits()
            state = apply(state, PAULI["X"], [target], controls=[control, *gate.control_qubits()])
        else:
            state = apply(state, ONE_QUBIT[gate.name()](gate.parameters()), gate.target_qubits(),
                          controls=gate.control_qubits())
    return state


@pytest.fixture
def result():
    return ansatz()(VALUES)


REFERENCE = np.array([reference_value(*VALUES[i, j]) for i in range(BATCH[0]) for j in range(BATCH[1])])
OBSERVABLES = {"expval_hamiltonian": Hamiltonian(pauli_with_coef_s=TERMS),
               "expval_pauli_operator": PauliOperator(TERMS)}


@pytest.mark.parametrize("method", OBSERVABLES)
def test_all_circuit_forms_give_every_circuits_value_and_store_them(result, method):
    evaluate = getattr(result, method)
    observable = OBSERVABLES[method]
    with pytest.raises(IndexError):
        result.expval_at([0, 0])
    short = evaluate(observable)
    np.testing.assert_allclose(short, REFERENCE, atol=1e-12)
    assert evaluate(observable, 1) == short and evaluate(observable, used_threads=3, backend="CPU") == short
    assert evaluate(observable, 1, noise.NoiseModel()) == short
    for flat, value in enumerate(short):
        assert result.expval_at([flat // 3, flat % 3]) == value


@pytest.mark.parametrize("method", OBSERVABLES)
def test_single_circuit_forms_evaluate_the_indexed_circuit_and_store_nothing(result, method):
    evaluate = getattr(result, method)
    observable = OBSERVABLES[method]
    for index, flat in [([0, 0], 0), ([1, 2], 5), ([0, 4], 4), ([1], 3), ([], 0)]:
        assert evaluate(observable, index) == pytest.approx(REFERENCE[flat], abs=1e-12)
        assert evaluate(observable, index, 1, noise.NoiseModel(), used_threads=1) == evaluate(observable, index)
    with pytest.raises(IndexError):
        result.expval_at([0])


def test_circuit_and_program_accessors_copy_the_indexed_circuit(result):
    for index, flat in [([0, 0], 0), ([1, 1], 4), ([0, 5], 5), ([1], 3)]:
        a, b, c = VALUES.reshape(-1, 3)[flat]
        circuit = result.qcircuit_at(index)
        gates = circuit.gate_operations()
        assert [g.name() for g in gates] == ["H", "RX", "RY", "CNOT", "RZ"]
        assert [g.parameters() for g in gates] == [[], [a], [2 * b], [], [c + 0.5]]
        assert expectation(simulate(gates), TERMS, 2) == pytest.approx(REFERENCE[flat], abs=1e-12)
        assert [g.parameters() for g in result.at(index).gate_operations()] == [g.parameters() for g in gates]
        program = result.qprog_at(index)
        assert isinstance(program, core.QProg) and program.qubits() == [0, 1]
        assert [(g.name(), g.parameters()) for g in program.gate_operations()] == [
            (g.name(), g.parameters()) for g in gates]
        program << core.X(0)
        circuit << core.X(0)
    assert all(len(c.gate_operations()) == 5 for c in result.circuits())


INDEX_ERRORS = [([2, 0], IndexError, "vector::_M_range_check"),  # flat 6 equals the total: past the circuits
                ([0, 0, 0], IndexError, "vector::_M_range_check"),  # more indices than batch dimensions
                ([3, 0], RuntimeError, "std::exception")]  # flat 9 beyond the total


@pytest.mark.parametrize("index, error, text", INDEX_ERRORS)
def test_every_indexed_accessor_refuses_an_index_past_the_batch(result, index, error, text):
    hamiltonian = OBSERVABLES["expval_hamiltonian"]
    operator = OBSERVABLES["expval_pauli_operator"]
    result.expval_hamiltonian(hamiltonian)
    accessors = [result.at, result.qcircuit_at, result.qprog_at, result.expval_at,
                 lambda i: result.expval_hamiltonian(hamiltonian, i),
                 lambda i: result.expval_pauli_operator(operator, i, 10, noise.NoiseModel())]
    for accessor in accessors:
        with pytest.raises(error, match=text):
            accessor(index)


def read_out_model(flip):
    model = noise.NoiseModel()
    model.add_all_qubit_read_out_error([[1 - flip, flip], [flip, 1 - flip]])
    return model


def test_noisy_forms_sample_the_read_out_errors_of_the_model(result):
    # A read-out flip with probability f scales each measured letter by 1 - 2f.
    flip, shots = 0.05, 20000
    damped = {text: coef * (1 - 2 * flip) ** len(text.split()) for text, coef in TERMS.items()}
    bound = 6 * np.sqrt(sum(c * c for t, c in TERMS.items() if t) / shots)
    a, b, c = VALUES[1, 2]
    noisy = result.expval_pauli_operator(OBSERVABLES["expval_pauli_operator"], [1, 2], shots, read_out_model(flip))
    assert noisy == pytest.approx(reference_value(a, b, c, damped), abs=bound)
    batch = result.expval_hamiltonian(OBSERVABLES["expval_hamiltonian"], shots, read_out_model(flip), used_threads=2)
    expected = [reference_value(*v, damped) for v in VALUES.reshape(-1, 3)]
    np.testing.assert_allclose(batch, expected, atol=bound)
    assert result.expval_at([1, 2]) == batch[5]


def test_noisy_x_and_y_terms_carry_the_noise_of_the_inserted_basis_changes():
    # X is measured after an inserted H: an X error that the model attaches to every H flips its sign,
    # while the Z term, measured without a basis change, keeps its value.
    vqc = VQCircuit()
    vqc.set_Param([1])
    vqc << core.RY(0, vqc.Param([0]))
    theta, shots = 0.9, 20000
    model = noise.NoiseModel()
    model.add_all_qubit_quantum_error(noise.pauli_x_error(1.0), core.GateType.H)
    value = vqc(np.array([theta])).expval_pauli_operator(PauliOperator({"X0": 1.0, "Z0": 0.5}), [0], shots, model)
    assert value == pytest.approx(-np.sin(theta) + 0.5 * np.cos(theta), abs=6 * np.sqrt(1.25 / shots))


SHOT_FORMS = [(method, index, model)
              for method in OBSERVABLES for index in (None, [1, 2])
              for model in (noise.NoiseModel(), read_out_model(0.05))]
WRAPPED = 2**64 - 1  # -1 as an unsigned 64-bit integer


@pytest.mark.parametrize("method, index, model", SHOT_FORMS)
def test_every_form_with_shots_refuses_negative_and_wrapped_counts_and_keeps_the_stored_values(
        result, method, index, model):
    evaluate = getattr(result, method)
    observable = OBSERVABLES[method]
    index_args = [] if index is None else [index]
    stored = result.expval_hamiltonian(OBSERVABLES["expval_hamiltonian"])
    with pytest.raises(TypeError, match=rf"{method}\(\): incompatible function arguments(.|\n)*, -1, "):
        evaluate(observable, *index_args, -1, model)
    refusal = (rf"^VQCircuitResultOld::{method}: shots is {WRAPPED}, above the largest count "
               r"9223372036854775807: a negative number wrapped through an unsigned type\.$")
    with pytest.raises(ValueError, match=refusal):
        evaluate(observable, *index_args, WRAPPED, model)
    assert [result.expval_at([flat // 3, flat % 3]) for flat in range(6)] == stored
