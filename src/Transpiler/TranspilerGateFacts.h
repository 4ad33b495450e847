#pragma once

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

// Barriers, measurements, echoes and idles: they carry no unitary, so the DAG gives them no edges.
inline bool is_non_unitary_marker(GateType type) { return type >= GateType::BARRIER; }

}  // namespace Vantor3
