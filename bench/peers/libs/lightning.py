"""PennyLane on its lightning.qubit device: QNodes with the device's adjoint method for gradients."""

import numpy as np

import pennylane as qml

from libs import package_versions

from workloads import hamiltonian_terms, qft_gates


def version():
    return package_versions("pennylane", "pennylane-lightning")


# PennyLane's wire 0 is the most significant bit of a state index: qubit q runs on wire n-1-q, which
# keeps the little-endian order of the other libraries.
def _wire(n, q):
    return n - 1 - q


def _hamiltonian(n):
    letters = {"X": qml.PauliX, "Z": qml.PauliZ}
    coeffs, ops = [], []
    for coef, paulis in hamiltonian_terms(n):
        coeffs.append(coef)
        ops.append(qml.prod(*(letters[p](_wire(n, q)) for p, q in paulis)))
    return qml.Hamiltonian(coeffs, ops)


def _qnode(ansatz, diff_method):
    n = ansatz.n
    dev = qml.device("lightning.qubit", wires=n, c_dtype=np.complex128)
    ham = _hamiltonian(n)
    gates = list(ansatz.gates())

    @qml.qnode(dev, diff_method=diff_method)
    def circuit(params):
        for g in gates:
            if g[0] == "RY":
                qml.RY(params[g[2]], wires=_wire(n, g[1]))
            elif g[0] == "RZ":
                qml.RZ(params[g[2]], wires=_wire(n, g[1]))
            else:
                qml.CNOT(wires=[_wire(n, g[1]), _wire(n, g[2])])
        return qml.expval(ham)

    return circuit


def expval(ansatz, threads):
    circuit = _qnode(ansatz, None)
    return lambda params: float(circuit(params))


def gradient(ansatz, threads):
    grad = qml.grad(_qnode(ansatz, "adjoint"))

    def run(params):
        return np.asarray(grad(qml.numpy.array(params, requires_grad=True)))

    return run


def qft(n, threads):
    dev = qml.device("lightning.qubit", wires=n, c_dtype=np.complex128)
    gates = list(qft_gates(n))

    @qml.qnode(dev)
    def circuit():
        for g in gates:
            if g[0] == "X":
                qml.PauliX(wires=_wire(n, g[1]))
            elif g[0] == "H":
                qml.Hadamard(wires=_wire(n, g[1]))
            elif g[0] == "SWAP":
                qml.SWAP(wires=[_wire(n, g[1]), _wire(n, g[2])])
            else:
                qml.ControlledPhaseShift(g[3], wires=[_wire(n, g[1]), _wire(n, g[2])])
        return qml.state()

    last = {}

    def run():
        last["state"] = circuit()

    return run, lambda: np.asarray(last["state"])
