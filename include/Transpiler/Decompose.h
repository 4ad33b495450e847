#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

// Rewrites into the named basis gates, with no chip topology (no layout, no routing). Basis names are
// resolved first, as the transpiler's front ends resolve them.

// Unrolls gates of three or more qubits, then translates. In a program holding Kraus operations,
// branches or loops (or being a branch or loop program), each run of gates and measurements between them
// is rewritten on its own, and everything else keeps its place with its conditions.
QProg decompose(const QProg& prog, std::vector<std::string> basic_gates);
// Unrolls, resynthesises two-qubit blocks, then translates.
QCircuit decompose(const QCircuit& circuit, std::vector<std::string> basic_gates);
// Synthesises a unitary of 2^n rows on n qubits, qubits[k] on bit k of its index (0 .. n-1 when the
// list is empty), then translates. Equal to the matrix up to a global phase.
QCircuit decompose(const Eigen::MatrixXcd& matrix, std::vector<size_t> qubits,
                   const std::vector<std::string>& basic_gates);

}  // namespace Vantor3
