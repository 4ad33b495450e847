/*
 * Rewrites a flattened program into a frame-tracked form. RZ gates are not emitted; each one
 * subtracts its angle from a per-qubit phase. Each X1 becomes an RPHI quarter turn that carries
 * its qubit's phase at that point. CZ, barriers, echoes, idles and measurements pass through
 * unchanged, while any other kind, a controlled RZ or X1, or a non-gate operation throws. One
 * FrameRewriter is fed the operations in program order, and take then moves out the result.
 */
#include "Transpiler/VirtualZ.h"

#include <algorithm>
#include <iostream>
#include <numbers>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

class FrameRewriter {
  public:
    explicit FrameRewriter(const QProg& prog) {
        const std::vector<size_t> used = prog.qubits();
        if (!used.empty()) {
            // The vector is sized by the highest qubit used. An empty program leaves it empty, and
            // phase() grows it on demand.
            m_phases.assign(*std::max_element(used.begin(), used.end()) + 1, 0.0);
        }
    }

    void rewrite(const QGate& gate) {
        switch (gate.gate_type()) {
            case GateType::RZ: {
                const double angle = gate.parameters().at(0);
                // A daggered RZ adds instead: RZ(0.3) followed by RZ†(0.1) leaves the phase at
                // -0.3 + 0.1 = -0.2.
                phase(gate) -= gate.is_dagger() ? -angle : angle;
                return;
            }
            case GateType::X1: {
                const double quarter_turn = gate.is_dagger() ? -std::numbers::pi / 2 : std::numbers::pi / 2;
                const size_t qubit = gate.qubits().front();
                // The phase is read at this point, so only RZ gates that come earlier in program
                // order affect this X1.
                m_output << QGateImplementation::getInstance().implement(GateType::RPHI, {qubit}, {},
                                                                         {quarter_turn, phase(gate)});
                return;
            }
            case GateType::CZ:
            case GateType::BARRIER:
            case GateType::ECHO:
            case GateType::IDLE:
                m_output << gate;
                return;
            default:
                refuse(gate);
        }
    }

    void rewrite(const QMeasure& measure) { m_output << measure; }

    QProg take() { return std::move(m_output); }

  private:
    // A controlled X1 or RZ is no frame operation, so it is refused with every other kind.
    double& phase(const QGate& gate) {
        if (!gate.control_qubits().empty()) {
            // refuse never returns, so a controlled gate never reaches the index lookup below.
            refuse(gate);
        }
        const size_t qubit = gate.qubits().front();
        if (qubit >= m_phases.size()) {
            m_phases.resize(qubit + 1, 0.0);
        }
        return m_phases[qubit];
    }

    [[noreturn]] static void refuse(const QGate& gate) {
        std::cerr << gate_type_to_name.at(gate.gate_type()) << std::endl;
        throw TranspilerErrors::virtual_z_non_native_gate();
    }

    QProg m_output;
    std::vector<double> m_phases;
};

}  // namespace

QProg virtual_z(const QProg& prog) {
    FrameRewriter rewriter(prog);
    for (const QProgOperation& operation : prog.flatten_operations()) {
        if (const auto* gate = std::get_if<QGate>(&operation)) {
            rewriter.rewrite(*gate);
        } else if (const auto* measure = std::get_if<QMeasure>(&operation)) {
            rewriter.rewrite(*measure);
        } else {
            // This is reached by any operation in the variant that is neither a QGate nor a
            // QMeasure.
            throw TranspilerErrors::virtual_z_non_gate_operation();
        }
    }
    return rewriter.take();
}

}  // namespace Vantor3
