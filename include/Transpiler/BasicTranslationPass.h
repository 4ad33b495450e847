#pragma once

#include <cstddef>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// Translation of every gate into the parameter's basis gates.
class BasicTranslationPass : public TranspilationPass {
  public:
    using TranspilationPass::TranspilationPass;

    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    // Not offered for circuits: always throws.
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;

    // Rewrites a singly controlled gate into its controlled-form kind where one exists.
    void handle_control(QGate& gate) const;

    // Appends `gates`, translated into `basic_gates`, to `out`. `types` holds every gate's kind,
    // `max_qubit` the largest qubit used, `heavy_count` the gates whose kind code exceeds 27.
    void merage_and_translation(std::vector<QGate>& gates, QProg& out, std::unordered_set<GateType>& types,
                                size_t max_qubit, size_t heavy_count, const int& level,
                                const std::vector<GateType>& basic_gates) const;
    // The same for a chip, with the phase compensation after each CZ on a pair that has an entry.
    void merage_and_translation(std::vector<QGate>& gates, QProg& out, std::unordered_set<GateType>& types,
                                size_t max_qubit, size_t heavy_count, int level,
                                const std::vector<GateType>& basic_gates,
                                const std::map<std::pair<size_t, size_t>, std::pair<double, double>>& compensation,
                                const bool& has_compensation) const;
};

}  // namespace Vantor3
