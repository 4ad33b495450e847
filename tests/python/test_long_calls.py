"""Long computations let other Python threads run and give way to Ctrl-C."""
import os
import signal
import threading
import time

import numpy as np
import pytest

from vodovere3 import core
from vodovere3.hamiltonian import Hamiltonian
from vodovere3.vqcircuit import ADJOINT_DIFF, VQCircuit

QUBITS = 22
# Ctrl-C must be seen within this time, however loaded the machine.
PROMPT = 2.0


@pytest.fixture(scope="module")
def wide_circuit():
    """A few gates over 22 qubits: every gate application walks 2^22 amplitudes."""
    vqc = VQCircuit()
    vqc.set_Param([4])
    for k, q in enumerate([0, 7, 14, QUBITS - 1]):
        vqc << core.RY(q, vqc.Param([k]))
    vqc << core.CNOT(0, QUBITS - 1)
    return vqc


OBSERVABLE = Hamiltonian(pauli_with_coef_s={"Z0 Z21": 1.0, "X7": 0.5})
VALUES = np.array([0.3, -0.4, 0.5, 0.6])


class SigintCatcher:
    """Raises KeyboardInterrupt on SIGINT and keeps when it was sent; the earlier handler comes back after."""

    def __enter__(self):
        self.sent_at = None
        self.previous = signal.signal(signal.SIGINT, self.raise_interrupt)
        return self

    def __exit__(self, *exc):
        signal.signal(signal.SIGINT, self.previous)

    @staticmethod
    def raise_interrupt(signum, frame):
        raise KeyboardInterrupt

    def send_after(self, delay):
        def send():
            self.sent_at = time.monotonic()
            os.kill(os.getpid(), signal.SIGINT)

        timer = threading.Timer(delay, send)
        timer.start()
        return timer


def test_ctrl_c_abandons_a_long_batch_and_leaves_the_circuit_usable(wide_circuit):
    expected = wide_circuit.get_gradients_and_expectation(VALUES, OBSERVABLE, ADJOINT_DIFF).data()
    groups = 60
    finished = False
    with SigintCatcher() as catcher:
        with pytest.raises(KeyboardInterrupt):
            timer = catcher.send_after(0.5)
            try:
                wide_circuit.get_gradients(np.tile(VALUES, groups), OBSERVABLE, groups, ADJOINT_DIFF)
                finished = True
            finally:
                timer.join()
        caught_at = time.monotonic()
    assert not finished, "the batch ran to its end: Ctrl-C did not reach it"
    assert caught_at - catcher.sent_at < PROMPT
    assert wide_circuit.get_gradients_and_expectation(VALUES, OBSERVABLE, ADJOINT_DIFF).data() == expected


def test_other_threads_run_and_ctrl_c_arrives_while_a_thread_computes(wide_circuit):
    groups = 3
    results, span = [], []

    def compute():
        start = time.monotonic()
        results.append(wide_circuit.get_gradients(np.tile(VALUES, groups), OBSERVABLE, groups, ADJOINT_DIFF))
        span.extend([start, time.monotonic()])

    worker = threading.Thread(target=compute)
    ticks = []
    with SigintCatcher() as catcher:
        timer = catcher.send_after(0.5)
        worker.start()
        try:
            with pytest.raises(KeyboardInterrupt):
                while True:
                    ticks.append(time.monotonic())
                    time.sleep(0.01)
            caught_at = time.monotonic()
        finally:
            timer.join()
            worker.join()
    assert caught_at - catcher.sent_at < PROMPT
    # Holding the interpreter lock for the whole call would leave no tick inside it.
    assert sum(span[0] < tick < span[1] for tick in ticks) >= 3
    single = wide_circuit.get_gradients(VALUES, OBSERVABLE, ADJOINT_DIFF).gradients()
    assert [results[0].at(i).gradients() for i in range(groups)] == [single] * groups
