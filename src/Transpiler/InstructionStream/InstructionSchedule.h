#pragma once

// The time layout of a program of native operations, before it is written as an instruction stream.

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Transpiler/TranspilationParameter.h"

namespace Vantor3 {

struct InstructionLayer {
    // The kind of the gate that opened the layer; in grouped scheduling, of the last two-qubit gate placed.
    GateType kind = GateType::GATE_UNDEFINED;
    // Point into the operation list the schedule was made from, in placement order.
    std::vector<const QGate*> gates;
    // The pair group of its two-qubit gates, -1 for none.
    int group = -1;
    // The longest duration of its gates, never negative.
    int duration = 0;
};

struct InstructionSchedule {
    std::map<size_t, InstructionLayer> layers;
    // (qubit, classical bit) in program order.
    std::vector<std::pair<size_t, size_t>> measurements;
};

// Lays out the operations, which must outlive the schedule. Refuses what a stream cannot carry faithfully:
// nodes other than gates and measurements, gate kinds without an entry, gates whose qubit or parameter
// counts do not fit their entry, non-finite parameters, IDLE durations outside the 32-bit range, a daggered
// MS, a gate on a qubit already measured, and qubits that plus `qubit_offset` leave the 32-bit range.
InstructionSchedule schedule_instructions(const std::vector<QProgOperation>& operations,
                                          const ChipBackend& backend, int qubit_offset,
                                          bool use_two_qubit_groups);

}  // namespace Vantor3
