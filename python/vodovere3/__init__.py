"""Variational quantum circuits with adjoint gradients on a fast state-vector simulator."""
