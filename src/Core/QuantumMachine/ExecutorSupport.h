#pragma once

// The parts of the executor that do not depend on the backend.

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3::executor {

using FlatMatrix = std::vector<std::complex<double>>;

FlatMatrix row_major(const GateMatrix& matrix);

// The gate's controls and those of its enclosing circuits, ascending, each once.
std::vector<size_t> merged_controls(const std::vector<size_t>& own, const std::vector<size_t>& enclosing);

// A Kraus operation ready for the backend: its qubits ascending and each operator row-major, with the
// j-th smallest qubit on bit j of the matrix index.
struct KrausChannel {
    std::vector<size_t> qubits;
    std::vector<FlatMatrix> operators;
};

// Checks one or two distinct qubits and at least one matrix of 4^qubits entries.
KrausChannel kraus_channel(const Karus& karus);

// A Kraus branch weight ||K psi||^2 at or below this fraction of ||psi||^2 counts as zero: 2^-46 is the
// square of the single-precision epsilon, below which a float state cannot tell an amplitude from its
// rounding. Scaling a branch that small up to a unit state would blow that rounding up into the state, in
// either precision, and a branch drawn once in 2^46 trajectories is indistinguishable from one never drawn.
inline constexpr double kraus_weight_floor = 0x1p-46;

// The identity on `qubit_count` qubits, flat and row-major.
FlatMatrix identity_matrix(size_t qubit_count);

// The bit stored for a measurement whose outcome was `outcome`: index 1 of a draw over that row of the
// read-out matrix. A row of fewer than two entries always stores 0.
bool read_out_bit(const std::vector<std::vector<double>>& read_out, bool outcome);

}  // namespace Vantor3::executor
