import gc
import warnings

import numpy as np
import pytest

from reference_simulator import (HADAMARD, PAULI, apply, expectation, phase, rx, ry, rz, u3, zero_state)
from vodovere3 import core
from vodovere3.hamiltonian import Hamiltonian, PauliOperator
from vodovere3.vqcircuit import (ADJOINT_DIFF, DiffMethod, ParamExpression, ResGradients, VQCircuit, VQCResult)


def pauli_rotation(first, second):
    """exp(-i t/2 first(x)second) with `first` on the gate's first qubit (bit 0 of the matrix)."""
    product = np.kron(PAULI[second], PAULI[first])
    return lambda t: np.cos(t / 2) * np.eye(4) - 1j * np.sin(t / 2) * product


# kind: (library builder, qubit count or "controlled", reference matrix of the angle)
ROTATIONS = {
    "RX": (core.RX, 1, rx),
    "RY": (core.RY, 1, ry),
    "RZ": (core.RZ, 1, rz),
    "CRX": (core.CRX, "controlled", rx),
    "CRY": (core.CRY, "controlled", ry),
    "CRZ": (core.CRZ, "controlled", rz),
}
# Kinds that take part with fixed angles only: the gradient engine has no rule for them.
FIXED_ROTATIONS = {
    "RXX": (core.RXX, pauli_rotation("X", "X")),
    "RZX": (core.RZX, pauli_rotation("Z", "X")),
    "CP": (core.CP, lambda t: np.diag([1, 1, 1, np.exp(1j * t)])),
}

HAMILTONIAN_TERMS = {"Z0 Z1": 0.7, "X1": -0.4, "Y0 Y2": 0.25, "Z2 X0": 0.5, "": 0.1}
N = 3


def random_program(rng, kinds, parameter_count, layers=3):
    """A list of (kind, qubits, expression maker) with every parameter used at least once."""
    program = []
    for layer in range(layers):
        for position in range(parameter_count):
            kind = kinds[(layer * parameter_count + position) % len(kinds)]
            qubits = [int(q) for q in rng.choice(N, size=2, replace=False)]
            program.append((kind, qubits, position, float(rng.uniform(0.5, 1.5))))
        program.append(("H", [int(rng.integers(N))], None, None))
        fixed = list(FIXED_ROTATIONS)[layer % len(FIXED_ROTATIONS)]
        program.append((fixed, [int(q) for q in rng.choice(N, size=2, replace=False)], None, float(rng.uniform(-2, 2))))
        program.append(("CNOT", [0, 1], None, None))
    return program


def build_library_circuit(program, parameter_count):
    vqc = VQCircuit()
    vqc.set_Param([parameter_count])
    for kind, qubits, position, scale in program:
        if kind == "H":
            vqc << core.H(qubits[0])
        elif kind == "CNOT":
            vqc << core.CNOT(*qubits)
        elif kind in FIXED_ROTATIONS:
            vqc << FIXED_ROTATIONS[kind][0](qubits[0], qubits[1], scale)
        else:
            builder, arity, _ = ROTATIONS[kind]
            angle = vqc.Param([position]) * scale + 0.1
            vqc << (builder(qubits[0], angle) if arity == 1 else builder(qubits[0], qubits[1], angle))
    return vqc


def reference_energy(program, values):
    state = zero_state(N)
    for kind, qubits, position, scale in program:
        if kind == "H":
            state = apply(state, HADAMARD, qubits)
        elif kind == "CNOT":
            state = apply(state, PAULI["X"], [qubits[1]], controls=[qubits[0]])
        elif kind in FIXED_ROTATIONS:
            state = apply(state, FIXED_ROTATIONS[kind][1](scale), qubits)
        else:
            _, arity, matrix = ROTATIONS[kind]
            angle = values[position] * scale + 0.1
            if arity == 1:
                state = apply(state, matrix(angle), qubits[:1])
            elif arity == 2:
                state = apply(state, matrix(angle), qubits)
            else:
                state = apply(state, matrix(angle), [qubits[1]], controls=[qubits[0]])
    return expectation(state, HAMILTONIAN_TERMS, N)


def reference_gradient(program, values, h=1e-6):
    gradient = np.zeros_like(values)
    for k in range(values.size):
        shift = np.zeros_like(values)
        shift[k] = h
        gradient[k] = (reference_energy(program, values + shift) - reference_energy(program, values - shift)) / (2 * h)
    return gradient


def test_kinds_without_a_derivative_rule_are_refused():
    vqc = VQCircuit()
    vqc.set_Param([1])
    vqc << core.P(0, vqc.Param([0]))
    with pytest.raises(RuntimeError, match="^Cannot implement gradient for GateType:P$"):
        vqc.get_gradients(np.zeros(1), Hamiltonian(pauli_with_coef_s={"Z0": 1.0}), ADJOINT_DIFF)


def test_daggered_variational_gates_get_exact_gradients(hamiltonian):
    vqc = VQCircuit()
    vqc.set_Param([2])
    first, second = core.RY(0, vqc.Param([0])), core.CRX(0, 1, vqc.Param([1]))
    first.dagger_in_place()
    second.dagger_in_place()
    vqc << core.H(1) << first << second << core.I(2)
    program_values = np.array([0.7, -1.1])

    def energy(values):
        state = apply(zero_state(N), HADAMARD, [1])
        state = apply(state, ry(-values[0]), [0])
        state = apply(state, rx(-values[1]), [1], controls=[0])
        return expectation(state, HAMILTONIAN_TERMS, N)

    h = 1e-6
    expected = [(energy(program_values + d) - energy(program_values - d)) / (2 * h) for d in np.eye(2) * h]
    result = vqc.get_gradients_and_expectation(program_values, hamiltonian, ADJOINT_DIFF)
    assert result.expectation_val() == pytest.approx(energy(program_values), abs=1e-10)
    np.testing.assert_allclose(result.gradients(), expected, atol=1e-7)


@pytest.fixture
def hamiltonian():
    return Hamiltonian(pauli_with_coef_s=HAMILTONIAN_TERMS)


@pytest.mark.parametrize("kinds", [[kind] for kind in ROTATIONS] + [list(ROTATIONS)])
def test_energy_and_gradients_match_the_reference(kinds, hamiltonian):
    rng = np.random.default_rng(len(kinds) * 7 + len(kinds[0]))
    program = random_program(rng, kinds, parameter_count=4)
    values = rng.uniform(-np.pi, np.pi, 4)
    result = build_library_circuit(program, 4).get_gradients_and_expectation(values, hamiltonian, ADJOINT_DIFF)
    assert result.expectation_val() == pytest.approx(reference_energy(program, values), abs=1e-10)
    np.testing.assert_allclose(result.gradients(), reference_gradient(program, values), atol=1e-7)


def test_batches_equal_the_single_runs(hamiltonian):
    rng = np.random.default_rng(5)
    program = random_program(rng, list(ROTATIONS), parameter_count=3)
    vqc = build_library_circuit(program, 3)
    groups = rng.uniform(-2, 2, (4, 3))
    batch = vqc.get_gradients_and_expectation(groups.ravel(), hamiltonian, 4, ADJOINT_DIFF)
    gradients_only = vqc.get_gradients(groups.ravel(), hamiltonian, 4, ADJOINT_DIFF)
    assert len(batch) == 4 and len(gradients_only) == 4
    for i, values in enumerate(groups):
        single = vqc.get_gradients_and_expectation(values, hamiltonian, ADJOINT_DIFF)
        assert batch.at(i).expectation_val() == pytest.approx(single.expectation_val(), abs=1e-12)
        np.testing.assert_allclose(batch.at(i).gradients(), single.gradients(), atol=1e-12)
        np.testing.assert_allclose(gradients_only.data()[i], single.gradients(), atol=1e-12)


@pytest.fixture
def six_slot_circuit():
    rng = np.random.default_rng(11)
    program = random_program(rng, ["RX", "RY", "CRZ"], parameter_count=6, layers=1)
    return program, build_library_circuit(program, 6)


def test_array_layouts_are_read_in_row_major_order(six_slot_circuit, hamiltonian):
    program, vqc = six_slot_circuit
    flat = np.linspace(-1.0, 1.0, 6)
    expected = reference_gradient(program, flat)
    for params in [flat, list(flat), tuple(flat), np.repeat(flat, 2)[::2], flat[::-1].copy()[::-1]]:
        np.testing.assert_allclose(vqc.get_gradients(params, hamiltonian, ADJOINT_DIFF).gradients(), expected,
                                   atol=1e-7)
    transposed_view = np.ascontiguousarray(flat.reshape(3, 2).T).T  # row-major order is `flat`
    assert not transposed_view.flags["C_CONTIGUOUS"]
    with pytest.warns(UserWarning):
        gradients = vqc.get_gradients(transposed_view, hamiltonian, ADJOINT_DIFF).gradients()
    np.testing.assert_allclose(gradients, expected, atol=1e-7)
    integers = np.arange(6, dtype=np.int32)
    np.testing.assert_allclose(vqc.get_gradients(integers, hamiltonian, ADJOINT_DIFF).gradients(),
                               reference_gradient(program, integers.astype(float)), atol=1e-7)


def test_two_dimensional_params_warn_and_use_row_major_order(six_slot_circuit, hamiltonian):
    program, vqc = six_slot_circuit
    grid = np.linspace(-1.0, 1.0, 6).reshape(2, 3)
    message = ("VQCircuit.get_gradients : The input parameter A is not a one-dimensional array."
               + " " * 25 + "The elements of A will be processed in row-major order.")
    with pytest.warns(UserWarning) as caught:
        result = vqc.get_gradients(grid, hamiltonian, ADJOINT_DIFF)
    assert str(caught[0].message) == message
    np.testing.assert_allclose(result.gradients(), reference_gradient(program, grid.ravel()), atol=1e-7)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning):
            vqc.get_gradients(grid, hamiltonian, ADJOINT_DIFF)


def test_wrong_element_counts_raise_before_any_work(six_slot_circuit, hamiltonian):
    _, vqc = six_slot_circuit
    for method in ("get_gradients", "get_gradients_and_expectation"):
        text = f"VQCircuit.{method} : total of params should be same with total of parameter which self used."
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            with pytest.raises(RuntimeError) as single:
                getattr(vqc, method)(np.zeros(5), hamiltonian, ADJOINT_DIFF)
            with pytest.raises(RuntimeError) as batch:
                getattr(vqc, method)(np.zeros(11), hamiltonian, 2, ADJOINT_DIFF)
        assert str(single.value) == text and str(batch.value) == text


def test_results_do_not_depend_on_the_callers_array_afterwards(six_slot_circuit, hamiltonian):
    _, vqc = six_slot_circuit
    values = np.linspace(0.1, 0.6, 6)
    first = vqc.get_gradients_and_expectation(values, hamiltonian, ADJOINT_DIFF)
    kept = (first.expectation_val(), first.gradients())
    values[:] = 99.0
    del values
    gc.collect()
    assert (first.expectation_val(), first.gradients()) == kept


def test_wrong_argument_types_fail_overload_selection(six_slot_circuit, hamiltonian):
    _, vqc = six_slot_circuit
    with pytest.raises(TypeError):
        vqc.get_gradients(np.zeros(6), PauliOperator({"Z0": 1.0}), ADJOINT_DIFF)
    with pytest.raises(TypeError):
        vqc.get_gradients(np.zeros(6), hamiltonian, 1)


def test_param_checks_and_labels():
    vqc = VQCircuit()
    vqc.set_Param([2, 3])
    cases = [
        (lambda: vqc.Param([]), "Error. VQCircuit.Param : idxs shouldn't be without data."),
        (lambda: vqc.Param([0]), "Error. VQCircuit.Param : the dims of idxs should be same with the parameter."),
        (lambda: vqc.Param([2, 0]),
         "Error. VQCircuit.Param : the 0th idx out of the range of the parameter's 0th dim .Please check."),
        (lambda: vqc.Param([0, 3]),
         "Error. VQCircuit.Param : the 1th idx out of the range of the parameter's 1th dim .Please check."),
        (lambda: vqc.Param([0, 1], ""),
         "Error. VQCircuit.Param : Can't set '' as label to a data element in the parameter"),
        (lambda: vqc.Param("nope"), "Error. VQCircuit.Param : not found a data with label 'nope' in the parameter"),
    ]
    for call, text in cases:
        with pytest.raises(RuntimeError) as error:
            call()
        assert str(error.value) == text
    vqc.Param([1, 2], "theta")
    assert str(vqc.Param("theta")) == str(vqc.Param([1, 2]))
    assert vqc.mutable_parameter_total() == 6 and vqc.get_Param_dims() == [2, 3]


def test_a_shape_too_large_to_allocate_leaves_the_circuit_as_it_was():
    vqc = VQCircuit()
    vqc.set_Param([2, 3], ["rows", "cols"])
    for call in (lambda: vqc.set_Param([2**50]), lambda: vqc.set_Param([2**50], ["x"])):
        with pytest.raises(MemoryError):
            call()
    assert vqc.get_Param_dims() == [2, 3] and vqc.mutable_parameter_total() == 6
    vqc << core.RY(0, vqc.Param([1, 2]))
    record = vqc.get_gradients(np.zeros(6), Hamiltonian(pauli_with_coef_s={"X0": 1.0}), ADJOINT_DIFF)
    assert len(record.gradients()) == 6 and record.at([1, 2]) == pytest.approx(1.0)


def test_shift_returns_the_same_object():
    vqc = VQCircuit()
    vqc.set_Param([1])
    assert (vqc << core.H(0)) is vqc
    assert (vqc << (core.QCircuit() << core.X(1))) is vqc
    assert (vqc << core.RX(0, vqc.Param([0]))) is vqc
    assert vqc.qubits() == [0, 1]


def test_printed_forms_and_indexing():
    hamiltonian = Hamiltonian(pauli_with_coef_s={"X0": 1.0})
    vqc = VQCircuit()
    vqc.set_Param([2])
    vqc << core.RY(0, vqc.Param([0])) << core.RY(0, vqc.Param([1]))
    # d<X>/dt of RY(a)RY(b)|0> with a + b = 0 is cos(0) = 1 for both parameters.
    record = vqc.get_gradients(np.array([0.0, 0.0]), hamiltonian, DiffMethod.ADJOINT_DIFF)
    assert str(record) == "{gradient(double):{Parameter.at([0]):1,Parameter.at([1]):1}}"
    assert record.at([1]) == record.at(1) == pytest.approx(1.0)
    with pytest.raises(IndexError):
        record.at(2)
    with pytest.raises(IndexError):
        record.at([2])
    with pytest.raises(RuntimeError):
        record.at([3])
    with pytest.raises(IndexError):
        record.at([0, 0])
    both = vqc.get_gradients_and_expectation(np.array([0.25, -0.25]), hamiltonian, ADJOINT_DIFF)
    assert str(both) == '(gradient and expectation){"expectation":0,"gradients":{Parameter.at([0]):1,Parameter.at([1]):1}}'
    assert both.data() == (both.expectation_val(), both.gradients())
    batch = vqc.get_gradients(np.zeros(4), hamiltonian, 2, ADJOINT_DIFF)
    assert str(batch) == ("(gradient(double)):[{Parameter.at([0]):1,Parameter.at([1]):1},"
                          "{Parameter.at([0]):1,Parameter.at([1]):1}]")
    with pytest.raises(RuntimeError) as error:
        batch.at(2)
    assert str(error.value) == "ResN<ResGradients>::at : idx out of range\n"
    joint = vqc.get_gradients_and_expectation(np.zeros(2), hamiltonian, 1, ADJOINT_DIFF)
    assert str(joint) == ('((gradient and expectation)):[{"expectation":0,'
                          '"gradients":{Parameter.at([0]):1,Parameter.at([1]):1}}]')
    empty = vqc.get_gradients(np.zeros(0), hamiltonian, 0, ADJOINT_DIFF)
    assert str(empty) == "(gradient(double)):[]" and len(empty) == 0


def test_huge_indices_into_a_record_do_not_wrap_around():
    vqc = VQCircuit()
    vqc.set_Param([2, 3])
    vqc << core.RY(0, vqc.Param([0, 2]))
    hamiltonian = Hamiltonian(pauli_with_coef_s={"X0": 1.0})
    records = (vqc.get_gradients(np.zeros(6), hamiltonian, ADJOINT_DIFF),
               vqc.get_gradients_and_expectation(np.zeros(6), hamiltonian, ADJOINT_DIFF))
    # (2**64 + 2) / 3 times the stride 3 wraps to position 2 in 64-bit arithmetic.
    for record in records:
        assert record.at([0, 2]) == pytest.approx(1.0)
        for idx_s in ([6148914691236517206, 0], [2**63, 0], [0, 2**64 - 1]):
            with pytest.raises(RuntimeError):
                record.at(idx_s)


def test_multi_dimensional_labels_in_printed_form():
    hamiltonian = Hamiltonian(pauli_with_coef_s={"Z0": 1.0})
    vqc = VQCircuit()
    vqc.set_Param([2, 2])
    for i in range(2):
        for j in range(2):
            vqc << core.RZ(0, vqc.Param([i, j]))
    text = str(vqc.get_gradients(np.zeros(4), hamiltonian, ADJOINT_DIFF))
    assert text == ("{gradient(double):{Parameter.at([0,0]):0,Parameter.at([0,1]):0,"
                    "Parameter.at([1,0]):0,Parameter.at([1,1]):0}}")


def test_module_registration():
    from vodovere3 import vqcircuit

    assert vqcircuit.ADJOINT_DIFF is DiffMethod.ADJOINT_DIFF
    assert int(DiffMethod.ADJOINT_DIFF) == 1 and DiffMethod(1) == DiffMethod.ADJOINT_DIFF
    assert DiffMethod.ADJOINT_DIFF.name == "ADJOINT_DIFF"
    assert vqcircuit.__doc__.lstrip().startswith("Variational Quantum Circuit (VQC) module for Vantor3.")
    for cls in (vqcircuit.Parameter, ResGradients):
        with pytest.raises(TypeError):
            cls()
    assert VQCResult().circuits() == []
    assert VQCResult.__doc__ is None and ParamExpression.__doc__ is None
    assert ParamExpression().get_expression_val() == 0.0


def test_param_expression_operators():
    vqc = VQCircuit()
    vqc.set_Param([2])
    e = vqc.Param([0])
    assert str(2.0 * e) == str(e * 2.0)
    assert str(1.0 + e) == str(e + 1.0)
    with pytest.raises(TypeError):
        e + "a"
    other = VQCircuit()
    other.set_Param([1])
    with pytest.raises(RuntimeError, match="parameter must same."):
        e + other.Param([0])


def test_generated_circuits():
    vqc = VQCircuit()
    vqc.set_Param([2])
    vqc << core.RX(0, vqc.Param([0])) << core.RY(1, vqc.Param([1]))
    result = vqc(np.array([[0.1, 0.2], [0.3, 0.4], [0.5, 0.6]]))
    assert len(result.circuits()) == 3
    second = result.at([1]).gate_operations()
    assert [g.parameters() for g in second] == [[0.3], [0.4]]
    copy = result.at([0])
    copy << core.H(0)
    assert len(result.at([0]).gate_operations()) == 2
    view = result.circuits()[0]
    view << core.H(0)
    assert len(result.at([0]).gate_operations()) == 3
    del result
    gc.collect()
    assert len(view.gate_operations()) == 3


def test_variational_builders_cover_every_expression_position():
    vqc = VQCircuit()
    vqc.set_Param([1])
    e = vqc.Param([0])
    gates = [core.U3(0, e, 0.2, 0.3), core.U3(0, 0.1, e, 0.3), core.U3(0, 0.1, 0.2, e),
             core.U4(0, 0.1, 0.2, e, 0.4), core.CU(0, 1, e, 0.2, 0.3, 0.4), core.RPHI(0, 0.1, e)]
    assert all(g.has_mutable_param() for g in gates)
    assert [int(g.gate_type()) for g in gates] == [22, 22, 22, 23, 28, 19]
    assert core.CRX(0, 1, e).to_string() == "CONTROL q[0]\nRX q[1],(Param([0]))\nENDCONTROL\n"
    assert not core.RX(0, 0.5).is_dagger() and core.RX(0, 0.5).name() == "RX"
