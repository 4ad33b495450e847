#pragma once

// The keys of commutation cancellation: where a gate sits in the commuting blocks of its wires.

#include <string>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// name, node id, "qubit_wire", qubit: "CNOT7qubit_wire1".
std::string block_index_map_key(std::string name, int node_id, int qubit);

// The gate's type name, "q" and each qubit (controls, then targets), then ",block" and ",other_block":
// "Hq2,0,-1", "CNOTq0q1,3,5". The node id is not part of the key.
std::string cancellation_map_key(QGate& gate, int node_id, int block, int other_block);

}  // namespace Vantor3
