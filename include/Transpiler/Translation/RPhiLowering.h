#pragma once

// The per-gate lowering to a chip's native pulses: RPHI rotations about axes in the XY plane, whose
// axis angle is the qubit's frame phase, and CZ; Z rotations only move the frame.

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include <Eigen/Dense>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// Per qubit pair (smaller, larger), the RZ corrections on the smaller and on the larger qubit that a CZ
// on that pair needs, in radians.
using CompensationAngles = std::map<std::pair<size_t, size_t>, std::pair<double, double>>;

// The U3 gate on the qubit equal to the 2x2 unitary up to a global phase.
QGate matrix_to_u3(size_t qubit, const Eigen::Matrix2cd& matrix);

// The native pulse for an X, X1, RX, RZ or CZ gate, with the frame phases updated: an RZ(theta) moves
// its qubit's phase by -theta and gives a placeholder I gate on qubit 0 that callers do not emit; the
// rotations become RPHI pulses about the current phase; a CZ is copied and, with `compensate`, moves
// the phases of both its qubits by the pair's compensation angles. A daggered rotation turns the other
// way. The phase vector grows to cover the gate's qubit.
QGate decompose_to_RPhi(const QGate& gate, std::vector<double>& frame_phases,
                        const CompensationAngles& compensate_angles, const bool& compensate);

}  // namespace Vantor3
