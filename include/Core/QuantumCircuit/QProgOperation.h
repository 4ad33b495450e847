#pragma once

#include <variant>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"

namespace Vantor3 {

class QCircuit;
class QProg;

// One element of a circuit's operation list: a gate (index 0) or a nested circuit (index 1).
using QCircuitOperation = std::variant<QGate, QCircuit>;

// One element of a program's operation list, and one node of an expanded or layered list: a gate (0),
// a circuit (1), a Kraus operation (2), a measurement (3) or a nested program (4). The index is the
// node kind that consumers dispatch on.
using QProgOperation = std::variant<QGate, QCircuit, Karus, QMeasure, QProg>;

}  // namespace Vantor3
