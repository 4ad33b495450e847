"""Variational quantum circuits with adjoint gradients on a fast state-vector simulator."""

from . import core

__all__ = ["core"]
