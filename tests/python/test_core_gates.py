import numpy as np
import pytest

from vodovere3 import core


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
