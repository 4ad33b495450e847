#pragma once

#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

// Rewrites a program of native pulses (X1, RZ, CZ, BARRIER, ECHO, IDLE and measurements) for hardware
// that turns its qubits about axes in the XY plane: every RZ is folded into its qubit's frame phase and
// every X1 becomes an RPHI pulse whose axis angle is that phase at the moment of the pulse. The result
// followed by RZ(-phase[q]) on every qubit equals the input up to a global phase; the final phases are
// not emitted, since diagonal rotations before read-out change no measurement statistics.
QProg virtual_z(const QProg& prog);

}  // namespace Vantor3
