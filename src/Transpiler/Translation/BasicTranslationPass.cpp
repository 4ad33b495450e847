#include "Transpiler/BasicTranslationPass.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"

namespace Vantor3 {

// Stand-in until translation lands: gates already in the basis pass, any other is refused.
namespace {

void require_in_basis(const QGate& gate, const std::vector<GateType>& basic_gates) {
    if (!acts_on_state(gate.gate_type())) {
        return;
    }
    if (std::find(basic_gates.begin(), basic_gates.end(), gate.gate_type()) == basic_gates.end()) {
        throw std::runtime_error("EquivalenceLibrary: translating " + gate.name() + " is not built yet.");
    }
}

void append_translated(const std::vector<QGate>& gates, QProg& out, const std::vector<GateType>& basic_gates) {
    for (const QGate& gate : gates) {
        require_in_basis(gate, basic_gates);
    }
    for (const QGate& gate : gates) {
        if (gate.gate_type() == GateType::Measure) {
            out << QMeasure(Qubit(gate.target_qubits()[0]), CBit(static_cast<size_t>(gate.parameters()[0])));
        } else {
            out << gate;
        }
    }
}

}  // namespace

void BasicTranslationPass::operate(DAGQCircuit& dag, const TranspilationParameter& param) const {
    for (const DAGNode& node : dag.node_list) {
        require_in_basis(node.gate, param.basic_gates);
    }
}

DAGQCircuit BasicTranslationPass::operate(const QCircuit&, const TranspilationParameter&) const {
    throw std::runtime_error("DAGQCircuit BasicTranslationPass::operate() has been deprecated");
}

void BasicTranslationPass::handle_control(QGate&) const {}

void BasicTranslationPass::merage_and_translation(std::vector<QGate>& gates, QProg& out,
                                                  std::unordered_set<GateType>&, size_t, size_t, const int&,
                                                  const std::vector<GateType>& basic_gates) const {
    append_translated(gates, out, basic_gates);
}

void BasicTranslationPass::merage_and_translation(
    std::vector<QGate>& gates, QProg& out, std::unordered_set<GateType>&, size_t, size_t, int,
    const std::vector<GateType>& basic_gates, const std::map<std::pair<size_t, size_t>, std::pair<double, double>>&,
    const bool&) const {
    append_translated(gates, out, basic_gates);
}

}  // namespace Vantor3
