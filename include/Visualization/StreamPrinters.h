#pragma once

#include <ostream>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

// Write the text picture of the circuit or program, drawn with the print options "param_show",
// "linewidth" and "precision" of VantorOptions::cout_options (a missing option reads 0).
std::ostream& operator<<(std::ostream& out, const QCircuit& circuit);
std::ostream& operator<<(std::ostream& out, const QProg& prog);

}  // namespace Vantor3
