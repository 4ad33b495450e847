#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

// How the adjoint engine walks a circuit: the gates are gathered into windows of a few target qubits, and
// each window runs as one pass over the state (or over both states of the backward sweep) in tiles that
// hold every amplitude its gates mix, so that a layer of the usual ansatz costs a few passes instead of
// one per gate.
namespace Vantor3::adjoint_sweep {

using Amplitude = std::complex<double>;

// Target qubits of a window, and qubits of its tiles: 2^12 amplitudes per vector, which stay in the
// nearer caches while every step of the window walks them.
constexpr size_t window_capacity = 8;
constexpr size_t tile_qubits = 12;

// Overlap <bra| (product over the controls of |1><1|) (x) letter(target) |ket>, added into slot `slot`.
struct OverlapPoint {
    GateType letter;
    size_t target;
    std::vector<size_t> controls;
    size_t slot;
};

// One operation of a sweep, in the order the sweep meets it: the overlap first, when there is one, then
// the matrix (row-major over the ascending targets, bit j of an index on the j-th smallest target) on the
// amplitudes where every control is 1. An empty matrix applies nothing.
struct SweepOperation {
    std::vector<size_t> targets;
    std::vector<size_t> controls;
    std::vector<Amplitude> matrix;
    std::optional<OverlapPoint> overlap;
};

// One operation of a window, on the window's local qubits: bit j of a local index is the window's j-th
// qubit. A tile takes part only when every bit of outside_controls is set in its base index.
struct TileStep {
    // overlap: the overlap alone. overlap_then_rotate: the overlap, then, in the same walk over the pairs,
    // exp(-i angle letter / 2) with cos_half = cos(angle / 2) and sin_half = sin(angle / 2) on both
    // vectors. The one-qubit kinds, cheapest first: diag(m0, m3); the exchange of the pair (the matrix X);
    // any matrix. many_qubit: the full matrix on local_targets.
    enum class Kind : std::uint8_t { overlap, overlap_then_rotate, diagonal, exchange, one_qubit, many_qubit };
    Kind kind;
    std::uint64_t outside_controls;
    std::uint64_t local_controls;
    // The overlap and one-qubit kinds: the local target.
    size_t target;
    GateType letter;
    size_t slot;
    double cos_half;
    double sin_half;
    // The one-qubit kinds: the 2x2 matrix; many_qubit: the full matrix.
    std::vector<Amplitude> matrix;
    // many_qubit: the local targets and controls.
    std::vector<size_t> local_targets;
    std::vector<size_t> local_control_list;
};

struct Window {
    // Ascending; the tile is every assignment of these qubits under one base index.
    std::vector<size_t> qubits;
    std::vector<TileStep> steps;
};

// A stage is a window, or a gate the machine applies itself (one the tiles do not carry).
using Stage = std::variant<Window, QGate>;

// The operation that applies `gate` (a copy of it when dagger is false, its inverse when true), or
// nothing when the gate carries no tile operation: waits give std::nullopt with `needs_machine` false,
// gates the tiles do not carry give it with `needs_machine` true.
std::optional<SweepOperation> tile_operation(const QGate& gate, bool inverse, size_t qubit_count,
                                             bool& needs_machine);

// An operation for the tiles, or a gate for the machine.
using PlannedOperation = std::variant<SweepOperation, QGate>;

// Gathers the operations, in order, into stages over a state of qubit_count qubits: a window takes an
// operation when its targets, with the window's, number at most `capacity` and when no operation left
// behind shares a qubit with it, so that moving it forward only passes gates it commutes with. Within a
// window, a one-qubit matrix without controls or overlap joins the last step on its qubit when that step
// is such a matrix too. The lowest other qubits join a window's tile up to tile_qubits qubits, so that a
// tile reads the state in contiguous runs.
std::vector<Stage> plan_stages(const std::vector<PlannedOperation>& operations, size_t qubit_count,
                               size_t capacity, size_t tile_qubits);

}  // namespace Vantor3::adjoint_sweep
