#pragma once

#include <unordered_map>

#include "Transpiler/CouplingGraph.h"

namespace Vantor3 {

// Refuses a mapping with a negative logical qubit, a physical qubit off the coupling graph or two
// logical qubits on one physical qubit; returns the occupant of every mapped physical qubit.
std::unordered_map<int, int> occupants_of(const std::unordered_map<int, int>& mapping, const DAG& coupling);

}  // namespace Vantor3
