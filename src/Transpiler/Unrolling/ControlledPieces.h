#pragma once

// The multi-controlled building blocks of the DAG unrolling: one- and two-qubit pieces with a list of
// controls attached, each turned into gates on at most two qubits.

#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3::unrolling {

// `list` with `qubit` appended.
std::vector<size_t> with(std::vector<size_t> list, size_t qubit);

// X on q under the controls.
std::vector<QGate> mcx(const std::vector<size_t>& controls, size_t q);
// P(lambda) on q under the controls.
std::vector<QGate> mcp(const std::vector<size_t>& controls, size_t q, double lambda);
// A one-qubit gate on q under the controls, its dagger mark honoured.
std::vector<QGate> mcu(const std::vector<size_t>& controls, size_t q, const QGate& gate);
// A Pauli rotation (RX, RY, RZ) on q under the controls, its dagger mark not read.
std::vector<QGate> mcr(const std::vector<size_t>& controls, size_t q, const QGate& rotation);

// The replacement of one gate of three or more qubits (controls included), by its kind.
std::vector<QGate> replacement_for(const QGate& gate);

// A decomposed piece under the extra controls, on top of its own.
std::vector<QGate> controlled_piece(const QGate& piece, const std::vector<size_t>& controls);

// Each piece under the controls. The decompositions that make the pieces keep the global phase, which
// the controls would turn into a relative one.
std::vector<QGate> controlled_pieces(const std::vector<QGate>& pieces, const std::vector<size_t>& controls);

}  // namespace Vantor3::unrolling
