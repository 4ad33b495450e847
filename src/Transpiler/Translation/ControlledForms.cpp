/*
 * Prepares gates with control qubits for translation by turning them into controlled kinds.
 * Controlled X, Z, P and U4 are rebuilt as CNOT, CZ, CP or CU gates on the two qubits, with a
 * trimmed parameter list. Any other kind takes the code whose gate_traits_table entry names it as
 * controlled_from. Gates with more than two qubits are rejected.
 */
#include <optional>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// The kinds whose controlled form is a two-qubit kind of its own, rebuilt on [control, target], and how
// many of the source's parameters it takes.
struct Rebuild {
    // The two-qubit kind to build.
    GateType kind;
    // How many leading parameters of the source gate it keeps.
    size_t parameters;
};

// For example, P maps to CP with one parameter, its angle; X maps to CNOT with none.
std::optional<Rebuild> two_qubit_form(GateType type) {
    switch (type) {
        case GateType::X:
            return Rebuild{GateType::CNOT, 0};
        case GateType::Z:
            return Rebuild{GateType::CZ, 0};
        case GateType::P:
            return Rebuild{GateType::CP, 1};
        case GateType::U4:
            return Rebuild{GateType::CU, 4};
        default:
            return std::nullopt;
    }
}

// The first entry in table order whose controlled_from matches wins; entries holding GATE_NOP mean
// no base and are never matched.
std::optional<GateType> controlled_code(GateType type) {
    for (const GateTraits& traits : gate_traits_table) {
        if (traits.controlled_from != GateType::GATE_NOP && traits.controlled_from == type) {
            return traits.type;
        }
    }
    return std::nullopt;
}

}  // namespace

void BasicTranslationPass::handle_control(QGate& gate) const {
    if (gate.control_qubits().empty()) {
        return;
    }
    const std::vector<size_t> qubits = gate.qubits();
    // qubits() must hold at most one control and one target.
    if (qubits.size() > 2) {
        throw TranspilerErrors::controlled_gate_arity();
    }
    if (const auto rebuild = two_qubit_form(gate.gate_type())) {
        std::vector<double> parameters = gate.parameters();
        // resize drops any extra parameters and pads a short list with 0.0.
        parameters.resize(rebuild->parameters);
        // The rebuilt gate is placed on qubits[0] and qubits[1] in the order qubits() returns
        // them, and carries no controls.
        QGate rebuilt = QGateImplementation::getInstance().implement(rebuild->kind, {qubits[0], qubits[1]}, {},
                                                                     parameters);
        // Only the dagger flag is carried over from the source gate.
        rebuilt.set_dagger(gate.is_dagger());
        gate = rebuilt;
    } else if (const auto code = controlled_code(gate.gate_type())) {
        // Only the type changes here; qubits, controls and parameters stay as they were.
        gate.set_gate_type(*code);
    }
}

}  // namespace Vantor3
