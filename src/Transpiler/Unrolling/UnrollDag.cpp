/*
 * Replaces every DAG node whose gate has three or more qubits, except barriers, with an equivalent
 * list of smaller gates. replacement_for dispatches on the gate kind. Known kinds use the
 * multi-controlled syntheses. Two-qubit rotations and SWAP go through a CNOT–RZ–CNOT network under
 * the gate's controls. Oracles use Shannon decomposition, and the remaining kinds use
 * single_unitary_syn or the two-qubit basis decomposer with the controls added to each piece. A
 * dagger mark is handled by inverted_if, except for self-inverse kinds and full-matrix syntheses
 * whose matrix already carries it. unroll_quantum_circuit gathers every replacement first and only
 * then edits and rebuilds the DAG.
 */
#include <algorithm>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/Decomposition/LinearDepthDecomposition.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"
#include "Transpiler/InitPass.h"
#include "Transpiler/TranspilerErrors.h"
#include "Transpiler/Unrolling/ControlledPieces.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"
#include "Transpiler/Unrolling/ReplacementList.h"

namespace Vantor3 {

namespace unrolling {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double half_pi = std::numbers::pi / 2;

std::vector<size_t> sorted(std::vector<size_t> qubits) {
    std::sort(qubits.begin(), qubits.end());
    return qubits;
}

// The pieces of the two-qubit rotations and SWAP: each rotation is conjugated into a ZZ rotation
// between two CNOTs, under the gate's own controls.
std::vector<QGate> two_target_network(const QGate& gate, const std::vector<size_t>& k) {
    const std::vector<size_t> targets = gate.target_qubits();
    const size_t t0 = targets[0];
    const size_t t1 = targets[1];
    // a is the CNOT from t0 to t1 with the gate's own controls added as extra controls. It sits on
    // both sides of the RZ, and it is also the first and third CNOT of SWAP.
    const std::vector<QGate> a = mcx(with(k, t0), t1);
    std::vector<QGate> list;
    const auto add = [&list](auto&& pieces) { append(list, std::forward<decltype(pieces)>(pieces)); };
    // SWAP is three CNOTs of alternating direction, t0→t1, t1→t0, t0→t1, each under the controls
    // k.
    if (gate.gate_type() == GateType::SWAP) {
        add(a);
        add(mcx(with(k, t1), t0));
        add(a);
        return list;
    }
    // The ZZ core is CNOT, RZ(theta) on t1 under k, CNOT. Parameter 0 is the angle, and at()
    // throws if the gate has none.
    const std::vector<QGate> zz_core = [&] {
        std::vector<QGate> core = a;
        append(core, mcr(k, t1, RZ(t1, gate.parameters().at(0))));
        append(core, a);
        return core;
    }();
    switch (gate.gate_type()) {
        // RX(pi/2) before the core and RX(-pi/2) after it, on both targets, turn Z⊗Z into Y⊗Y. The
        // sign each conjugation leaves cancels in the product.
        case GateType::RYY:
            add(mcr(k, t0, RX(t0, half_pi)));
            add(mcr(k, t1, RX(t1, half_pi)));
            add(zz_core);
            add(mcr(k, t0, RX(t0, -half_pi)));
            add(mcr(k, t1, RX(t1, -half_pi)));
            break;
        // H on both sides of the core turns each Z into X, which gives an XX rotation.
        case GateType::RXX:
            add(mcu(k, t0, H(t0)));
            add(mcu(k, t1, H(t1)));
            add(zz_core);
            add(mcu(k, t0, H(t0)));
            add(mcu(k, t1, H(t1)));
            break;
        // Only t1 is changed by H, so the result rotates about Z on t0 and X on t1.
        case GateType::RZX:
            add(mcu(k, t1, H(t1)));
            add(zz_core);
            add(mcu(k, t1, H(t1)));
            break;
        // Only RZZ reaches this branch. SWAP has already returned, and replacement_for sends no
        // other kinds here.
        default:
            add(zz_core);
            break;
    }
    return list;
}

// There are three cases. Without controls, the whole matrix is synthesized and the dagger travels
// inside it. With controls and one target, single_unitary_syn handles the gate. With controls and
// several targets, matrix_expanded is synthesized on the ascending targets, every piece receives
// the controls, and the dagger is applied afterwards by inverted_if.
std::vector<QGate> oracle_replacement(const QGate& gate, const std::vector<size_t>& k) {
    const std::vector<size_t> targets = gate.target_qubits();
    QSDecomposition shannon{DecompositionMode::QSD, true, &TwoQubitBasisDecomposer::getInstance()};
    if (k.empty()) {
        // The dagger mark is already in the full matrix.
        return shannon.synthesize_qcircuit(gate.matrix(true), sorted(gate.qubits()), DecompositionMode::QSD, true)
            .gate_operations(false);
    }
    if (targets.size() == 1) {
        return single_unitary_syn(gate, k, targets[0]);
    }
    const std::vector<size_t> ascending = sorted(targets);
    const GateMatrix matrix = gate.matrix_expanded();
    const std::vector<QGate> pieces =
        shannon.synthesize_qcircuit(matrix, ascending, DecompositionMode::QSD, true).gate_operations(false);
    return inverted_if(gate.is_dagger(), controlled_pieces(pieces, k));
}

// A two-target kind without a network of its own, through the two-qubit basis decomposition.
std::vector<QGate> decomposed_two_target(const QGate& gate, const std::vector<size_t>& k) {
    // The matrix puts the lower qubit on bit 0, and the decomposer reads its first qubit as bit 0.
    const std::vector<size_t> ascending = sorted(gate.target_qubits());
    const GateMatrix matrix = gate.matrix_expanded();
    const std::vector<QGate> pieces =
        TwoQubitBasisDecomposer::getInstance().decompose(matrix, ascending).gate_operations(false);
    // The controls are added to each decomposed piece before the whole list is inverted for a
    // dagger gate.
    return inverted_if(gate.is_dagger(), controlled_pieces(pieces, k));
}

// A Toffoli needs no dagger handling, since it is its own inverse. Extra controls send the whole
// gate to LinearDepthDecomposition instead of the fixed network.
std::vector<QGate> toffoli_replacement(const QGate& gate) {
    if (gate.control_qubits().empty()) {
        const std::vector<size_t> t = gate.target_qubits();
        return toffoli_network(t[0], t[1], t[2]);
    }
    return LinearDepthDecomposition().decompose(gate);
}

}  // namespace

std::vector<QGate> replacement_for(const QGate& g) {
    const std::vector<size_t> k = g.control_qubits();
    const std::vector<size_t> t = g.target_qubits();
    // Projector gates cannot be turned into unitary pieces, so they throw with the gate's name and
    // qubit count.
    if (gate_traits(g.gate_type()).role == GateRole::projector) {
        throw TranspilerErrors::projector_not_unrollable(g.name(), g.qubits_num());
    }
    switch (g.gate_type()) {
        case GateType::X:
            return x_syn(g, k, t[0]);
        case GateType::Z:
            // Z is its own inverse: a fresh P(pi) carries it, daggered or not.
            return u1_p_syn(P(t[0], pi), k, t[0]);
        case GateType::P:
            return u1_p_syn(g, k, t[0]);
        case GateType::RX:
        case GateType::RY:
        case GateType::RZ:
            // The control count is passed separately as an int, alongside the control list.
            return inverted_if(g.is_dagger(), mcsu2_real_diagonal(g, static_cast<int>(k.size()), k, t[0]));
        case GateType::CNOT:
            // with(k, t[0]) adds the first target to the controls, so a CNOT carrying k becomes an
            // X on t[1] with k.size()+1 controls. No inversion is needed.
            return mcx(with(k, t[0]), t[1]);
        case GateType::CZ:
            return mcp(with(k, t[0]), t[1], pi);
        case GateType::CU: {
            const std::vector<double> p = g.parameters();
            // CU takes four parameters, and at() throws if any is missing.
            return inverted_if(g.is_dagger(), mcu(with(k, t[0]), t[1], U4(t[1], p.at(0), p.at(1), p.at(2), p.at(3))));
        }
        case GateType::CP:
            return inverted_if(g.is_dagger(), mcp(with(k, t[0]), t[1], g.parameters().at(0)));
        case GateType::RYY:
        case GateType::RXX:
        case GateType::RZZ:
        case GateType::RZX:
        case GateType::SWAP:
            return inverted_if(g.is_dagger(), two_target_network(g, k));
        case GateType::ORACLE:
            return oracle_replacement(g, k);
        case GateType::TOFFOLI:
            return toffoli_replacement(g);
        default:
            break;
    }
    // Kinds not listed above are split by target count. One target goes to single_unitary_syn, and
    // any other count goes to the two-qubit basis decomposer.
    if (t.size() == 1) {
        return single_unitary_syn(g, k, t[0]);
    }
    return decomposed_two_target(g, k);
}

}  // namespace unrolling

void unroll_quantum_circuit(DAGQCircuit& dag) {
    // Replacement lists are keyed by node id, and the ids to remove are kept in visiting order.
    std::map<size_t, std::vector<QGate>> replacements;
    std::vector<size_t> replaced;
    for (const DAGNode& node : dag.node_list) {
        if (node.gate.qubits_num() < 3 || node.gate.gate_type() == GateType::BARRIER) {
            continue;
        }
        replacements[node.id] = unrolling::replacement_for(node.gate);
        replaced.push_back(node.id);
    }
    // The DAG is edited only after the loop, so node_list is not changed while it is being
    // iterated. Replacements are inserted while the original nodes still exist, then the originals
    // are removed, indices are reassigned, and the graph is rebuilt.
    dag.batch_insert(replacements);
    dag.remove_vertexs_need_build(replaced);
    dag.reallocate_index();
    dag.build();
}

}  // namespace Vantor3
