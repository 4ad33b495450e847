"""The rendered signatures name plain Python types, whatever version of the binding library built the module."""
import inspect
import pickle
import re

import numpy as np
import pytest

from vodovere3 import core, hamiltonian, noise
from vodovere3 import vqcircuit as m

CLASSES = [m.Parameter, m.ResGradients, m.ResNGradients, m.ResGradientsAndExpectation,
           m.ResNResGradientsAndExpectation, m.VQCircuit, m.VQCResult, m.ParamExpression, m.DiffMethod]


def signature_lines(function):
    """The signature lines of a function's docstring, with their overload numbers dropped."""
    return [re.sub(r"^\d+\. ", "", line) for line in (function.__doc__ or "").splitlines()
            if re.match(r"^(\d+\. )?\w+\(.*\) -> ", line)]


def test_no_signature_names_a_typing_or_array_like_type():
    for cls in CLASSES:
        for name, function in vars(cls).items():
            if callable(function) and not name.startswith("_pybind11"):
                for line in signature_lines(function):
                    assert not re.search(r"typing\.|collections\.abc|ArrayLike", line), line
    assert signature_lines(m.DiffMethod.__init__) == [
        "__init__(self: vodovere3.vqcircuit.DiffMethod, value: int) -> None"]


VQC = "self: vodovere3.vqcircuit.VQCircuit"
RESULT = "self: vodovere3.vqcircuit.VQCResult"
PARAMS = "params: numpy.ndarray[numpy.float64], observable: vodovere3.hamiltonian.Hamiltonian"
EXPRESSION = "vodovere3.vqcircuit.ParamExpression"


@pytest.mark.parametrize("function, expected", [
    (m.VQCircuit.__call__, [f"__call__({VQC}, params: numpy.ndarray[numpy.float64]) -> vodovere3.vqcircuit.VQCResult"]),
    (m.VQCircuit.get_gradients, [
        f"get_gradients({VQC}, {PARAMS}, diff_method: vodovere3.vqcircuit.DiffMethod) "
        "-> vodovere3.vqcircuit.ResGradients",
        f"get_gradients({VQC}, {PARAMS}, param_group_total: int, diff_method: vodovere3.vqcircuit.DiffMethod) "
        "-> vodovere3.vqcircuit.ResNGradients"]),
    (m.VQCircuit.set_Param, [f"set_Param({VQC}, dim_size_s: list[int], dim_label_s: list[str]) -> None",
                             f"set_Param({VQC}, dim_size_s: list[int]) -> None"]),
    (m.VQCircuit.Param, [
        f"Param({VQC}, idxs: list[int], emement_label: str) -> {EXPRESSION}",
        f"Param({VQC}, idxs: list[int]) -> {EXPRESSION}",
        f"Param({VQC}, emement_label: str) -> {EXPRESSION}"]),
    (m.VQCircuit.append, [
        f"append({VQC}, sub_vqc: vodovere3.vqcircuit.VQCircuit, placeholder_map: list[tuple["
        f"{EXPRESSION}, {EXPRESSION}]]) -> vodovere3.vqcircuit.VQCircuit"]),
    # The core factories that take expressions follow those that take numbers, and name the expression class.
    (core.RX, ["RX(qubit: int, angle: float) -> vodovere3.core.QGate",
               f"RX(qubit: int, angle: {EXPRESSION}) -> vodovere3.core.VariationalQuantumGate"]),
    (core.CRX, [f"CRX(control: int, target: int, angle: {EXPRESSION}) -> vodovere3.core.VariationalQuantumGate"]),
    (m.ResGradients.at, ["at(self: vodovere3.vqcircuit.ResGradients, idx_s: list[int]) -> float",
                         "at(self: vodovere3.vqcircuit.ResGradients, idx: int) -> float"]),
    (m.ResGradientsAndExpectation.data, [
        "data(self: vodovere3.vqcircuit.ResGradientsAndExpectation) -> tuple[float, list[float]]"]),
    (m.ResNResGradientsAndExpectation.data, [
        "data(self: vodovere3.vqcircuit.ResNResGradientsAndExpectation) -> list[tuple[float, list[float]]]"]),
    (m.ResNGradients.data, ["data(self: vodovere3.vqcircuit.ResNGradients) -> list[list[float]]"]),
    (m.VQCResult.expval_at, [f"expval_at({RESULT}, idxs: list[int]) -> float"]),
    (m.VQCResult.expval_pauli_operator, [
        f"expval_pauli_operator({RESULT}, pauli_operator: vodovere3.hamiltonian.PauliOperator, shots: int, "
        "model: vodovere3.noise.NoiseModel, used_threads: int = 4, backend: str = 'CPU') -> list[float]",
        f"expval_pauli_operator({RESULT}, pauli_operator: vodovere3.hamiltonian.PauliOperator, "
        "used_threads: int = 4, backend: str = 'CPU') -> list[float]",
        f"expval_pauli_operator({RESULT}, pauli_operator: vodovere3.hamiltonian.PauliOperator, idx_s: list[int], "
        "shots: int, model: vodovere3.noise.NoiseModel, used_threads: int = 4, backend: str = 'CPU') -> float",
        f"expval_pauli_operator({RESULT}, pauli_operator: vodovere3.hamiltonian.PauliOperator, idx_s: list[int], "
        "used_threads: int = 4, backend: str = 'CPU') -> float"]),
    (m.ParamExpression.__add__, [
        "__add__(self: vodovere3.vqcircuit.ParamExpression, arg0: vodovere3.vqcircuit.ParamExpression) "
        "-> vodovere3.vqcircuit.ParamExpression",
        "__add__(self: vodovere3.vqcircuit.ParamExpression, arg0: float) -> vodovere3.vqcircuit.ParamExpression"]),
    (m.ParamExpression.calculate_gradient_val, [
        "calculate_gradient_val(self: vodovere3.vqcircuit.ParamExpression, arg0: float) -> None"]),
])
def test_rendered_signatures(function, expected):
    assert signature_lines(function) == expected


DIFF = "self: vodovere3.vqcircuit.DiffMethod"


def test_diff_method_built_ins_render_plain_types_and_keep_their_meaning():
    assert signature_lines(m.DiffMethod.__eq__) == [f"__eq__({DIFF}, other: object) -> bool"]
    assert signature_lines(m.DiffMethod.__ne__) == [f"__ne__({DIFF}, other: object) -> bool"]
    assert signature_lines(m.DiffMethod.__setstate__) == [f"__setstate__({DIFF}, state: int) -> None"]
    adjoint = m.DiffMethod.ADJOINT_DIFF
    assert adjoint == m.DiffMethod(1) and adjoint == 1 and not adjoint != 1
    assert adjoint != 2 and adjoint != None and adjoint != "ADJOINT_DIFF" and adjoint != 2 ** 40  # noqa: E711
    assert adjoint != m.DiffMethod(7) and m.DiffMethod(7) == 7
    # Equality by the integer value as Python compares numbers, in step with the hash of that value.
    assert adjoint == 1.0 and adjoint != 1.5 and adjoint == np.uint32(1) and 1 == adjoint
    assert hash(adjoint) == hash(m.DiffMethod(1)) == hash(1) and {adjoint: "x"}[m.DiffMethod(1)] == "x"
    assert adjoint.__eq__(other=1) and adjoint.__ne__(other=m.DiffMethod(2))
    restored = pickle.loads(pickle.dumps(adjoint))
    assert restored == adjoint and restored.value == 1 and type(restored) is m.DiffMethod
    blank = m.DiffMethod.__new__(m.DiffMethod)
    blank.__setstate__(state=1)
    assert blank == adjoint


def test_overloaded_docstrings_number_each_signature_before_its_text():
    doc = m.VQCircuit.Param.__doc__
    assert doc.startswith("Param(*args, **kwargs)\nOverloaded function.\n\n1. Param(")
    assert doc.index("2. Param(") < doc.index("3. Param(")
    assert "Create a parameter placeholder at the given indices with a label." in doc
    doc = m.VQCircuit.get_gradients_and_expectation.__doc__
    assert "param_group_total: int" in doc and "Compute gradients and expectation value for N parameter sets." in doc


def docstrings(module):
    """(dotted name, docstring) of every public function, class, method and property of a module."""
    for name in dir(module):
        if name.startswith("_"):
            continue
        value = getattr(module, name)
        if inspect.isclass(value):
            yield f"{module.__name__}.{name}", value.__doc__
            for attribute, member in vars(value).items():
                where = f"{module.__name__}.{name}.{attribute}"
                if isinstance(member, property):
                    yield where, member.__doc__
                    yield where, member.fget.__doc__
                elif isinstance(member, (staticmethod, classmethod)):
                    yield where, member.__func__.__doc__
                elif callable(member):
                    yield where, member.__doc__
        elif callable(value):
            yield f"{module.__name__}.{name}", value.__doc__


def test_no_docstring_of_the_package_names_a_native_type():
    walked = [entry for module in (core, m, hamiltonian, noise) for entry in docstrings(module)]
    # The walk reaches module functions, constructors, operators, enum properties and static methods.
    reached = {where for where, _ in walked}
    assert {"vodovere3.core.RX", "vodovere3.vqcircuit.VQCircuit.__call__", "vodovere3.vqcircuit.DiffMethod.name",
            "vodovere3.hamiltonian.Hamiltonian.__init__", "vodovere3.hamiltonian.PauliOperator.from_dict_str",
            "vodovere3.noise.NoiseModel.add_quantum_error", "vodovere3.core.GateType.__init__"} <= reached
    native = [f"{where}: {line.strip()}" for where, doc in walked for line in (doc or "").splitlines()
              if "Vantor3::" in line or "std::" in line]
    assert native == []
