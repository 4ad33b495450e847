#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// Depth of a gate sequence: every gate, a barrier included, is one step on all its qubits.
size_t gate_list_depth(const std::vector<QGate>& gates);

// Gate counts keyed by one "C" per control qubit followed by the gate's name ("CCX", "CZ").
std::unordered_map<std::string, int> gate_list_counts(const std::vector<QGate>& gates);

}  // namespace Vantor3
