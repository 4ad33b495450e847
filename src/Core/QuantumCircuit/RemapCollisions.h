#pragma once

#include <cstddef>
#include <map>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

// A one-to-one map can still send a qubit onto one that it leaves in place; when both belong to one
// operation, the remapped operation would act on that qubit twice. These checks refuse such a map with
// std::invalid_argument naming the entry and the operation, before the caller changes anything. They
// look at the operations as they act: a circuit's gates with its dagger and control marks applied,
// nested circuits and programs opened.
void check_remap_keeps_qubits_apart(const QCircuit& circuit, const std::map<size_t, size_t>& qubit_map);
void check_remap_keeps_qubits_apart(const QProg& prog, const std::map<size_t, size_t>& qubit_map);

}  // namespace Vantor3
