#include "Core/QuantumCircuit/QCircuitFusion.h"

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

void OCircuitFusion::fusion(QProg& prog) {
    if (prog.m_operations.empty()) {
        return;
    }
    QProg fused = prog.flatten();
    std::vector<QGate> gates;
    for (const auto& operation : fused.m_operations) {
        if (const auto* gate = std::get_if<QGate>(&operation);
            gate && gate->gate_type() != GateType::GATE_NOP) {
            gates.push_back(*gate);
        }
    }
    fused.m_operations.clear();
    fused.reset_quantum_register();
    // The measured bits are gone with the measurements.
    fused.m_classical_register.cbits.clear();
    fused.m_classical_register.cbits_cached = false;
    for (const QGate& gate : gates) {
        fused << gate;
    }
    prog = std::move(fused);
}

void OCircuitFusion::fusion(QCircuit& circuit) {
    QProg prog(circuit);
    fusion(prog);
    circuit = prog.to_circuit();
}

}  // namespace Vantor3
