/*
 * Puts extra controls on decomposed pieces and synthesizes each piece by its shape. A one-target
 * piece whose traits name a generator goes to the real-diagonal network, and any other one-target
 * piece goes to the general one-qubit synthesis. CZ and CNOT fold their own control into the list
 * and become a multi-controlled P(π) or X. Everything else goes to replacement_for, and
 * controlled_pieces joins the results in piece order.
 */
#include "Transpiler/Unrolling/ControlledPieces.h"

#include <numbers>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"
#include "Transpiler/Unrolling/ReplacementList.h"

namespace Vantor3::unrolling {

std::vector<size_t> with(std::vector<size_t> list, size_t qubit) {
    list.push_back(qubit);
    return list;
}

std::vector<QGate> mcx(const std::vector<size_t>& controls, size_t q) { return x_syn(X(q).control(controls), controls, q); }

std::vector<QGate> mcp(const std::vector<size_t>& controls, size_t q, double lambda) {
    return u1_p_syn(P(q, lambda).control(controls), controls, q);
}

std::vector<QGate> mcu(const std::vector<size_t>& controls, size_t q, const QGate& gate) {
    return single_unitary_syn(gate.control(controls), controls, q);
}

std::vector<QGate> mcr(const std::vector<size_t>& controls, size_t q, const QGate& rotation) {
    return mcsu2_real_diagonal(rotation.control(controls), static_cast<int>(controls.size()), controls, q);
}

std::vector<QGate> controlled_piece(const QGate& piece, const std::vector<size_t>& controls) {
    // The extra controls come first, followed by the piece's own controls.
    std::vector<size_t> all = controls;
    for (const size_t own : piece.control_qubits()) {
        all.push_back(own);
    }
    const std::vector<size_t> targets = piece.target_qubits();
    if (targets.size() == 1) {
        if (gate_traits(piece.gate_type()).generator != GateType::GATE_NOP) {
            // The synthesis ignores the mark, except with fewer than two controls, where it hands the
            // gate back with it: invert a plain copy.
            QGate plain = piece;
            plain.set_dagger(false);
            // A daggered rotation's list is toggled and reversed here instead of inside the
            // synthesis.
            return inverted_if(piece.is_dagger(), mcr(all, targets[0], plain));
        }
        return mcu(all, targets[0], piece);
    }
    if (targets.size() == 2 && piece.gate_type() == GateType::CZ) {
        // The CZ's first qubit joins the controls, and P(π) is Z. For example, CZ(1, 2) under
        // controls {0} becomes mcp({0, 1}, 2, π).
        return mcp(with(all, targets[0]), targets[1], std::numbers::pi);
    }
    if (targets.size() == 2 && piece.gate_type() == GateType::CNOT) {
        // In the same way, CNOT(1, 2) under {0} becomes X on 2 under {0, 1}.
        return mcx(with(all, targets[0]), targets[1]);
    }
    return replacement_for(piece.control(all));
}

std::vector<QGate> controlled_pieces(const std::vector<QGate>& pieces, const std::vector<size_t>& controls) {
    std::vector<QGate> list;
    for (const QGate& piece : pieces) {
        append(list, controlled_piece(piece, controls));
    }
    return list;
}

}  // namespace Vantor3::unrolling
