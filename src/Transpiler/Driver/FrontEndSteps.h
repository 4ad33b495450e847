#pragma once

// The steps the transpiler's front ends share around the core run.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/DAGQCircuit.h"

namespace Vantor3::FrontEndSteps {

// True for a program holding, at any depth, a Kraus operation or a branch or loop program, or being one:
// the circuit DAG carries none of them, so they would be lost or run unconditionally.
bool holds_kraus_or_control_flow(const QProg& prog);

// Refuses a program for which `holds_kraus_or_control_flow` is true.
void require_transpilable(const QProg& prog);

// Refuses a mapping that does not place exactly the program's qubits, one-to-one, on qubits named by
// the edges: first its size, then each entry in iteration order (physical qubit, then logical), then
// two logical qubits sharing a physical one.
void check_init_mapping(const std::unordered_map<int, int>& init_mapping, const std::vector<size_t>& prog_qubits,
                        const std::vector<std::vector<int>>& edges);

// "decay" from level 2 on, "default" below.
std::string routing_method_for(int optimization_level);

// The DAG's gates, in order, made ready for translation: singly controlled gates in their controlled
// form, with the kinds, the largest qubit and the count of heavy kinds (codes above 27) the translation
// reads.
struct TranslationInput {
    std::vector<QGate> gates;
    std::unordered_set<GateType> types;
    size_t max_qubit = 0;
    size_t heavy_count = 0;
};
TranslationInput prepare_translation(const DAGQCircuit& dag, const BasicTranslationPass& translation);

}  // namespace Vantor3::FrontEndSteps
