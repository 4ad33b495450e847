"""Variational quantum circuits with adjoint gradients on a fast state-vector simulator."""

from . import core, hamiltonian, noise

__all__ = ["core", "hamiltonian", "noise"]
