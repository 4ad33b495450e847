#pragma once

#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

// The gate kinds of basis gate names, in list order, duplicates kept; names are the gate kind names and
// "RPhi", matched exactly (case counts). The first unknown name is refused with the whole list.
std::vector<GateType> resolve_basic_gates(const std::vector<std::string>& names);

}  // namespace Vantor3
