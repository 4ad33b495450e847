#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/QuantumCircuit/QCircuit.h"

// A circuit's expectation value through the adjoint engine's windowed sweep: its gates gathered into
// windows of a few qubits, each one pass over the state in cache-sized tiles on the whole team, instead
// of one machine pass per gate.
namespace Vantor3::adjoint_sweep {

// The state the circuit prepares from |0...0> on as many qubits as it reaches (its highest qubit plus
// one), or nothing when the sweep does not carry the circuit as the machine would run it: no gates, a
// nested circuit, dagger or control marks on the circuit, or a gate the tiles do not carry (measurements,
// resets, non-unitary kinds, more qubits than the tiles take and the like).
std::optional<std::vector<std::complex<double>>> swept_state(const QCircuit& circuit);

// Re<psi|op psi>, the sum over the terms of Re(coefficient) <psi|P|psi>, on at most `threads` threads of
// the team (0 or 1: the calling thread) as the per-term service takes them, or nothing when a term has a
// letter on a qubit outside psi (the per-term service defines that case and its errors).
std::optional<double> swept_expectation(const std::vector<std::complex<double>>& psi, const PauliOperator& op,
                                        size_t threads);

}  // namespace Vantor3::adjoint_sweep
