#pragma once

#include <cstddef>
#include <optional>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

// How many targets and parameters a gate kind's matrix reads.
struct GateShape {
    size_t targets;
    size_t parameters;
};

// The shape of a kind whose matrix has a fixed size; none for kinds that take any number of qubits
// (BARRIER), carry their own matrix (ORACLE) or have no matrix at all.
std::optional<GateShape> fixed_gate_shape(GateType type);

}  // namespace Vantor3
