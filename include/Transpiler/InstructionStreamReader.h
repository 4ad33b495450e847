#pragma once

// Reading hardware instruction streams: JSON arrays of timed native operations ("RPhi", "CZ", "MS", "ECHO",
// "IDLE", "Measure"), one stream or a list of streams, into programs.

#include <string>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

// One program per stream, in stream order. Operations come in the order of their start times, entries with
// equal times in document order. `qubit_offset` is the hardware index of program qubit 0. With
// `barrier_between_layers`, a BARRIER over the qubits of two consecutive time groups separates them.
std::vector<QProg> instructions_to_qprogs(const std::string& json, int qubit_offset,
                                          bool barrier_between_layers);

// As instructions_to_qprogs, for a text that holds exactly one stream.
QProg instruction_to_qprog(const std::string& json, int qubit_offset, bool barrier_between_layers);

}  // namespace Vantor3
