#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// Makes the gate named by its exact table name ("H", "CNOT", "CRX", "TOFFOLI", ...) from the leading
// qubits and parameters; surplus ones are ignored. A name outside the table gives the I gate on the
// first qubit. Too few qubits or parameters for the name are reported and thrown as
// std::runtime_error.
QGate create_gate(const std::string& name, const std::vector<size_t>& qubits, std::vector<double> params);

}  // namespace Vantor3
