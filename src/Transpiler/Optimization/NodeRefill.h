#pragma once

#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/DAGQCircuit.h"

namespace Vantor3 {

// Replaces the DAG's nodes by one node per gate, ids from 0 in list order and no edges. The measure
// record, the mapping and the layout-complete flag are kept.
void refill_nodes(DAGQCircuit& dag, std::vector<QGate> gates);

}  // namespace Vantor3
