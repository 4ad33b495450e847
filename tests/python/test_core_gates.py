import math
import re
import warnings

import numpy as np
import pytest

from vodovere3 import core, vqcircuit


@pytest.mark.parametrize(
    "gate, kind, targets, params",
    [
        (core.H(2), core.GateType.H, [2], []),
        (core.CNOT(0, 3), core.GateType.CNOT, [0, 3], []),
        (core.RX(1, 0.5), core.GateType.RX, [1], [0.5]),
        (core.U3(0, 0.1, 0.2, 0.3), core.GateType.U3, [0], [0.1, 0.2, 0.3]),
        (core.CU(1, 2, 1, 2, 3, 4), core.GateType.CU, [1, 2], [1, 2, 3, 4]),
    ],
)
def test_factories_fill_kind_targets_and_parameters(gate, kind, targets, params):
    assert gate.gate_type() == kind
    assert gate.name() == kind.name
    assert gate.target_qubits() == targets
    assert gate.parameters() == pytest.approx(params)
    assert not gate.is_dagger()


def test_dagger_and_control_return_new_gates():
    gate = core.RY(0, 0.3)
    controlled = gate.dagger().control([2, 1])
    assert controlled.is_dagger() and controlled.control_qubits() == [2, 1]
    assert not gate.is_dagger() and gate.control_qubits() == []


def test_native_errors_become_python_exceptions():
    with pytest.raises(RuntimeError, match="given twice"):
        core.CNOT(1, 1)
    with pytest.raises(ValueError):
        core.Oracle([0], np.array([[1, 1], [0, 1]], dtype=complex))
    with pytest.raises(ValueError):
        core.QMeasure(0, 0).set_read_out_error([[1.0, 0.0]])


def test_circuit_shift_returns_the_same_circuit_and_dagger_reverses():
    circuit = core.QCircuit()
    assert (circuit << core.H(0) << core.RX(1, 0.5)) is circuit
    assert [g.name() for g in circuit.gate_operations()] == ["H", "RX"]
    daggered = circuit.dagger().gate_operations()
    assert [g.name() for g in daggered] == ["RX", "H"]
    assert all(g.is_dagger() for g in daggered)


def test_program_holds_circuits_and_measurements():
    circuit = core.QCircuit() << core.H(0) << core.CNOT(0, 1)
    prog = core.QProg(circuit)
    prog << core.QMeasure(1, 0)
    assert prog.qubits() == [0, 1]
    assert prog.cbits() == [0]
    assert len(prog.gate_operations()) == 2


def test_str_draws_gates_circuits_and_programs():
    gate_text = str(core.RX(1, 0.5))
    assert "RX(0.50000000)" in gate_text and "q_1" in gate_text and "q_0" not in gate_text
    circuit = core.QCircuit() << core.H(0) << core.CNOT(0, 1)
    lines = str(circuit).splitlines()
    assert any(line.startswith("q_0:") and "┤H├" in line for line in lines)
    assert any(line.startswith("q_1:") and "┤CNOT├" in line for line in lines)
    prog = core.QProg(circuit)
    prog << core.QMeasure(1, 0)
    assert "┤M├" in str(prog) and str(circuit) != str(prog)


def test_str_draws_the_controls_of_two_qubit_boxes():
    lines = str(core.RZZ(0, 1, 0.5).control([2])).splitlines()
    control_wire = next(line for line in lines if line.startswith("q_2:"))
    assert "*" in control_wire
    assert any("┬" in line for line in lines)


def an_expression():
    vqc = vqcircuit.VQCircuit()
    vqc.set_Param([1])
    return vqc.Param([0])


FIXED_ANGLE_CALLS = {
    "RX": lambda a: core.RX(0, a),
    "U4 last angle": lambda a: core.U4(0, 0.1, 0.2, 0.3, a),
    "CU first angle": lambda a: core.CU(0, 1, a, 0.2, 0.3, 0.4),
    "U3 beside an expression": lambda a: core.U3(0, an_expression(), a, 0.2),
    "create_gate": lambda a: core.create_gate("RX", [0], [a]),
    "QGate": lambda a: core.QGate(core.GateType.RX, [0], [a]),
}


@pytest.mark.parametrize("call", FIXED_ANGLE_CALLS.values(), ids=FIXED_ANGLE_CALLS.keys())
@pytest.mark.parametrize("angle", [np.complex128(0.5 + 0.25j), np.complex64(0.5), 0.5 + 0j, np.array(0.5 + 1j)],
                         ids=repr)
def test_complex_angles_are_refused_rather_than_cut_to_their_real_part(call, angle):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(TypeError, match="the angles of a gate must be real numbers: a complex angle would lose"):
            call(angle)


@pytest.mark.parametrize("call", FIXED_ANGLE_CALLS.values(), ids=FIXED_ANGLE_CALLS.keys())
@pytest.mark.parametrize("angle", [math.nan, math.inf, -math.inf, np.float32("nan")], ids=repr)
def test_non_finite_angles_are_refused(call, angle):
    with pytest.raises(ValueError, match="the angles of a gate must be finite numbers"):
        call(angle)


@pytest.mark.parametrize("angle", [0.5, np.float32(0.5), np.float64(0.5), np.int64(2), 2])
def test_real_angles_of_every_numeric_kind_are_taken_as_their_value(angle):
    assert core.RX(0, angle).parameters() == [pytest.approx(float(angle))]
    assert core.create_gate("RX", [0], [angle]).parameters() == [pytest.approx(float(angle))]


def test_gate_signatures_name_plain_types():
    assert "1. RX(qubit: int, angle: float) -> vodovere3.core.QGate" in core.RX.__doc__
    assert "typing." not in core.U4.__doc__ and "collections.abc" not in core.QGate.__init__.__doc__


LAST = 2**64 - 1


def index_refused(owner, what):
    return f"{owner}: {what} index {LAST} is out of range (at most {LAST - 1})."


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: core.H(LAST), index_refused("Gate H", "qubit")),
        (lambda: core.CNOT(0, LAST), index_refused("Gate CNOT", "qubit")),
        (lambda: core.create_gate("TOFFOLI", [LAST, 0, 1], []), index_refused("Gate X", "qubit")),
        (lambda: core.QGate(core.GateType.BARRIER, [0, LAST]), index_refused("Gate BARRIER", "qubit")),
        (lambda: core.H(0).control([1, LAST]), index_refused("Gate H", "qubit")),
        (lambda: core.QMeasure(LAST, 0), index_refused("QMeasure", "qubit")),
        (lambda: core.QMeasure(0, LAST), index_refused("QMeasure", "classical bit")),
    ],
)
def test_indices_whose_count_would_wrap_are_refused(call, message):
    with pytest.raises(RuntimeError, match=re.escape(message)):
        call()


def test_the_largest_index_still_counts():
    prog = core.QProg() << core.H(LAST - 1) << core.QMeasure(LAST - 1, LAST - 1)
    assert prog.qubits_num() == LAST
    assert prog.cbits() == [LAST - 1]


PRINTERS = {
    "gate": lambda index: str(core.H(index)),
    "circuit": lambda index: str(core.QCircuit() << core.H(0) << core.H(index)),
    "program": lambda index: str(core.QProg() << core.H(0) << core.H(index) << core.QMeasure(0, index)),
}


@pytest.mark.parametrize("index", [2**63, LAST - 1])
@pytest.mark.parametrize("form", PRINTERS)
def test_pictures_print_large_indices_unsigned_below_the_smaller_ones(form, index):
    lines = PRINTERS[form](index).splitlines()
    wires = [line.split(":")[0] for line in lines if line.startswith("q_")]
    assert wires == ([f"q_{index}"] if form == "gate" else ["q_0", f"q_{index}"])
    assert "┤H├" in next(line for line in lines if line.startswith(f"q_{index}:"))
    if form == "program":
        # The measured bit's number, under the classical wire.
        assert lines[-2].split() == [str(index)]


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: core.QGate(core.GateType.CNOT, [0], []), RuntimeError,
         "Gate CNOT: wrong number of target qubits (1 given, 2 expected)."),
        (lambda: core.QGate(core.GateType.RX, [0, 1], [0.3]), RuntimeError,
         "Gate RX: wrong number of target qubits (2 given, 1 expected)."),
        (lambda: core.QGate(core.GateType.U3, [0], [0.3]), RuntimeError,
         "Gate U3: wrong number of parameters (1 given, 3 expected)."),
        (lambda: core.QGate(core.GateType.SWAP, [1, 1]), RuntimeError, "Gate SWAP: target qubit 1 given twice."),
        (lambda: core.QGate(core.GateType(999), [0], []), ValueError, "QGate: gate type 999 does not exist."),
        (lambda: core.QGate(core.GateType(48), [0], [0.5]), ValueError, "QGate: gate type 48 does not exist."),
        (lambda: core.QGate(core.GateType.ORACLE, [0]), ValueError, "Gate ORACLE cannot be built from a gate type"),
        (lambda: core.QGate(core.GateType.Measure, [0]), ValueError, "Gate Measure cannot be built from a gate type"),
        (lambda: core.QGate(core.GateType.GATE_NOP, [0]), ValueError, "Gate GATE_NOP cannot be built from a gate type"),
        (lambda: core.H(0).control([0]), ValueError, "Gate H: control qubit 0 is also a target."),
        (lambda: core.CNOT(0, 1).control([2, 1]), ValueError, "Gate CNOT: control qubit 1 is also a target."),
        (lambda: core.H(0).control([1, 1]), ValueError, "Gate H: control qubit 1 is given twice."),
        (lambda: core.QGate(core.GateType.BARRIER, [0]).control([1]), RuntimeError,
         "Gate BARRIER not support control."),
    ],
)
def test_malformed_gates_are_refused_where_they_are_made(call, error, message):
    with pytest.raises(error, match=re.escape(message)):
        call()


def test_well_formed_gates_of_a_type_build():
    assert core.QGate(core.GateType.BARRIER, [2, 0]).target_qubits() == [2, 0]
    assert core.QGate(core.GateType.P00, [0, 1]).name() == "P00"
    assert core.QGate(core.GateType.CU, [1, 0], [1, 2, 3, 4]).parameters() == [1, 2, 3, 4]
    assert core.CNOT(0, 1).control([3, 2]).control_qubits() == [3, 2]
