"""Variational quantum circuits with adjoint gradients on a fast state-vector simulator."""

from . import core, hamiltonian, noise, vqcircuit

__all__ = ["core", "hamiltonian", "noise", "vqcircuit"]
