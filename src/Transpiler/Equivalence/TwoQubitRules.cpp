/*
 * Rewrites one two-qubit gate as a list of gates drawn from a smaller set of kinds, with one free
 * function per rule, each returning its replacement sequence in the order it is applied. Every
 * rule reads its qubits through pair_of and its angles from the gate's parameters, so a gate with
 * too few qubits or parameters makes `at` throw std::out_of_range. Fixed-angle kinds share the
 * rule of their parameterised kind, through angle_or or a switch on the type. CU2 is rebuilt as a
 * CU3 and passed to that rule, CRPHI becomes a two-qubit oracle of its controlled matrix, and an
 * oracle is handed to the two-qubit basis decomposer.
 */
#include "Transpiler/Equivalence/TwoQubitRules.h"

#include <algorithm>
#include <numbers>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// Angles are in radians, and the rules build their fixed angles from these three, e.g. 3 *
// quarter_pi.
constexpr double pi = std::numbers::pi;
constexpr double half_pi = pi / 2;
constexpr double quarter_pi = pi / 4;

// The first two qubits, controls first: (control, target) for the controlled kinds.
struct Pair {
    size_t first;
    size_t second;
};

// Qubits past the second are ignored, and a gate on fewer than two qubits throws std::out_of_range
// from `at`.
Pair pair_of(const QGate& gate) {
    const std::vector<size_t> qubits = gate.qubits();
    return {qubits.at(0), qubits.at(1)};
}

// Bounds-checked like pair_of, so a missing parameter throws std::out_of_range.
double parameter(const QGate& gate, size_t index) { return gate.parameters().at(index); }

// The angle of a kind that serves fixed-angle kinds too: the fixed angle when the gate is one of them.
double angle_or(const QGate& gate, GateType fixed_kind, double fixed_angle) {
    // A CX1 gate yields half_pi whatever its parameters, while a CRX with parameter 0.3 yields
    // 0.3.
    return gate.gate_type() == fixed_kind ? fixed_angle : parameter(gate, 0);
}

}  // namespace

std::vector<QGate> translate_cu1_to_cx_u1(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    const double lambda = parameter(gate, 0);
    // The phase lambda is split in halves around two CNOTs; for lambda = pi the sequence is U1(c,
    // pi/2), CNOT, U1(t, -pi/2), CNOT, U1(t, pi/2).
    return {U1(c, lambda / 2), CNOT(c, t), U1(t, -lambda / 2), CNOT(c, t), U1(t, lambda / 2)};
}

std::vector<QGate> translate_cu3_to_cx_u1_u3(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // Parameters are read as theta, phi, lambda in that order; the control takes the phase (lambda
    // + phi) / 2 and the target turns by -theta/2, then theta/2, between the two CNOTs.
    const std::vector<double> p = gate.parameters();
    const double theta = p.at(0);
    const double phi = p.at(1);
    const double lambda = p.at(2);
    return {U1(c, (lambda + phi) / 2), U1(t, (lambda - phi) / 2), CNOT(c, t),
            U3(t, -theta / 2, 0, -(phi + lambda) / 2), CNOT(c, t), U3(t, theta / 2, phi, 0)};
}

std::vector<QGate> translate_cu2_to_cx_u1_u3(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // A U3 with theta fixed at pi/2 and the CU2's two parameters as phi and lambda is given
    // control c and marked CU3; pair_of on it must yield (c, t) again for the CU3 rule to keep the
    // same control.
    QGate cu3 = U3(t, half_pi, parameter(gate, 0), parameter(gate, 1));
    cu3.control_in_place({c});
    cu3.set_gate_type(GateType::CU3);
    return translate_cu3_to_cx_u1_u3(cu3);
}

std::vector<QGate> translate_crx_to_cx_u1_u3(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // CX1 takes the fixed angle pi/2, so CX1 and CRX share this rule.
    const double theta = angle_or(gate, GateType::CX1, half_pi);
    return {U1(t, half_pi), CNOT(c, t), U3(t, -theta / 2, 0, 0), CNOT(c, t), U3(t, theta / 2, -half_pi, 0)};
}

std::vector<QGate> translate_cry_to_cx_ry(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // CY1 is handled as a CRY at pi/2; the sequence ends on the second CNOT with no trailing
    // rotation.
    const double theta = angle_or(gate, GateType::CY1, half_pi);
    return {RY(t, theta / 2), CNOT(c, t), RY(t, -theta / 2), CNOT(c, t)};
}

std::vector<QGate> translate_crz_to_cx_rz(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // CZ1 likewise reads as a CRZ at pi/2: RZ(t, pi/4), CNOT, RZ(t, -pi/4), CNOT.
    const double theta = angle_or(gate, GateType::CZ1, half_pi);
    return {RZ(t, theta / 2), CNOT(c, t), RZ(t, -theta / 2), CNOT(c, t)};
}

std::vector<QGate> translate_cp_to_cx_p(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    double theta = 0;
    // CT and CS carry no angle and map to pi/4 and pi/2, while every other kind, CP included,
    // reads parameter 0; CS gives P(c, pi/4), CNOT, P(t, -pi/4), CNOT, P(t, pi/4).
    switch (gate.gate_type()) {
        case GateType::CT:
            theta = quarter_pi;
            break;
        case GateType::CS:
            theta = half_pi;
            break;
        default:
            theta = parameter(gate, 0);
            break;
    }
    return {P(c, theta / 2), CNOT(c, t), P(t, -theta / 2), CNOT(c, t), P(t, theta / 2)};
}

std::vector<QGate> translate_cu4_to_cx_p_u3(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // Parameters are alpha, beta, gamma, delta; the two phases on the control add up to alpha,
    // since (alpha - (beta + delta)/2) + (beta + delta)/2 = alpha.
    const std::vector<double> p = gate.parameters();
    const double alpha = p.at(0);
    const double beta = p.at(1);
    const double gamma = p.at(2);
    const double delta = p.at(3);
    return {P(c, alpha - (beta + delta) / 2),
            P(c, (beta + delta) / 2),
            P(t, (delta - beta) / 2),
            CNOT(c, t),
            U3(t, -gamma / 2, 0, -(beta + delta) / 2),
            CNOT(c, t),
            U3(t, gamma / 2, beta, 0)};
}

std::vector<QGate> translate_cy_to_cx_p(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // One CNOT sits between opposite quarter-turn phases on the target.
    return {P(t, -half_pi), CNOT(c, t), P(t, half_pi)};
}

std::vector<QGate> translate_ch_to_cx_h_p(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // The middle CNOT is the only two-qubit gate; the target layers after it mirror those before
    // it, with H kept and the phases negated.
    return {P(t, half_pi), H(t), P(t, quarter_pi), CNOT(c, t), P(t, -quarter_pi), H(t), P(t, -half_pi)};
}

std::vector<QGate> translate_crphi_to_oracle(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // The controlled RPHI is built only for its matrix, and the returned oracle replaces it.
    QGate controlled = RPHI(t, parameter(gate, 0), parameter(gate, 1));
    controlled.control_in_place({c});
    // The expanded matrix puts the lower qubit on bit 0, and an oracle's first listed qubit is its bit
    // 0: list the qubits in ascending order so both agree whichever of them is the control.
    return {QOracle({std::min(c, t), std::max(c, t)}, controlled.matrix(true))};
}

std::vector<QGate> translate_cz_to_cx_h(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // CZ is a CNOT with H on the target on both sides; translate_cx_to_cz_h uses the same pattern
    // the other way round.
    return {H(t), CNOT(c, t), H(t)};
}

std::vector<QGate> translate_cx_to_cz_rz_x1(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // The target gets RZ(pi/2), X1, RZ(pi/2) on each side of the CZ, and the control is left
    // alone.
    return {RZ(t, half_pi), X1(t), RZ(t, half_pi), CZ(c, t), RZ(t, half_pi), X1(t), RZ(t, half_pi)};
}

std::vector<QGate> translate_cx_to_cz_h(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    return {H(t), CZ(c, t), H(t)};
}

std::vector<QGate> translate_cx_to_cp_u3(const QGate& gate) {
    const auto [c, t] = pair_of(gate);
    // CX becomes CP at pi between two identical U3(pi/2, 0, pi) layers on the target.
    return {U3(t, half_pi, 0, pi), CP(c, t, pi), U3(t, half_pi, 0, pi)};
}

std::vector<QGate> translate_cz_to_ms_rphi(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    // Neither qubit acts as control; each gets RPHI(pi/2, pi/2) before the MS, then RPHI(-pi/2, 0)
    // and RPHI(-pi/2, pi/2) after it.
    return {RPHI(q0, half_pi, half_pi), RPHI(q1, half_pi, half_pi), MS(q0, q1),     RPHI(q0, -half_pi, 0),
            RPHI(q1, -half_pi, 0),      RPHI(q0, -half_pi, half_pi), RPHI(q1, -half_pi, half_pi)};
}

// The MS rule's one-qubit layers inverted, U3(a, b, c)^-1 = U3(-a, -c, -b), around one MS.
std::vector<QGate> translate_cz_to_ms_u3(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    return {U3(q0, -half_pi, pi, quarter_pi), U3(q1, -half_pi, 0, 3 * quarter_pi), MS(q0, q1),
            U3(q0, -half_pi, -3 * quarter_pi, 0), U3(q1, -half_pi, 3 * quarter_pi, pi)};
}

std::vector<QGate> translate_rzz_to_cx_rz(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    // The full angle goes to one RZ on q1 between two CNOTs; the RXX, RYY and RZX rules below
    // reuse this core with basis changes around it.
    return {CNOT(q0, q1), RZ(q1, parameter(gate, 0)), CNOT(q0, q1)};
}

std::vector<QGate> translate_rxx_to_cx_rz_h(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    // H on both qubits before and after the core turns RZZ into RXX; the closing H come in reverse
    // order.
    return {H(q0), H(q1), CNOT(q0, q1), RZ(q1, parameter(gate, 0)), CNOT(q0, q1), H(q1), H(q0)};
}

std::vector<QGate> translate_ryy_to_cx_rx_rz(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    // RX(pi/2) on each qubit before the core and RX(-pi/2) after it change the basis on both
    // sides.
    return {RX(q0, half_pi),          RX(q1, half_pi), CNOT(q0, q1),    RZ(q1, parameter(gate, 0)),
            CNOT(q0, q1),             RX(q0, -half_pi), RX(q1, -half_pi)};
}

std::vector<QGate> translate_rzx_to_cx_rz_h(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    // H is applied only on q1, so only that qubit's basis changes.
    return {H(q1), CNOT(q0, q1), RZ(q1, parameter(gate, 0)), CNOT(q0, q1), H(q1)};
}

std::vector<QGate> translate_swap_to_cx(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    // Three CNOTs, with the middle one pointing the other way.
    return {CNOT(q0, q1), CNOT(q1, q0), CNOT(q0, q1)};
}

std::vector<QGate> translate_iswap_to_cx_s_h(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    // Two CNOTs in opposite directions sit between an S layer and single H gates.
    return {S(q0), S(q1), H(q0), CNOT(q0, q1), CNOT(q1, q0), H(q1)};
}

// Two CZ between layers of RZ and X1; every RZ angle a multiple of pi/4.
std::vector<QGate> translate_sqiswap_to_cz_rz_x1(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    return {RZ(q0, -half_pi),         X1(q1), X1(q0), RZ(q0, quarter_pi),       CZ(q0, q1),
            RZ(q0, -3 * quarter_pi),  RZ(q1, half_pi), X1(q1), X1(q0),          RZ(q0, quarter_pi),
            RZ(q1, -3 * quarter_pi),  X1(q1), X1(q0), CZ(q0, q1),               RZ(q0, -half_pi),
            RZ(q1, half_pi),          X1(q1), X1(q0), RZ(q0, half_pi),          RZ(q1, pi)};
}

std::vector<QGate> translate_ms_to_cz_u3(const QGate& gate) {
    const auto [q0, q1] = pair_of(gate);
    // Both one-qubit layers are U3 at theta pi/2 around one CZ, going the other way from
    // translate_cz_to_ms_u3.
    return {U3(q0, half_pi, -quarter_pi, -pi), U3(q1, half_pi, -3 * quarter_pi, 0), CZ(q0, q1),
            U3(q0, half_pi, 0, 3 * quarter_pi), U3(q1, half_pi, -pi, -3 * quarter_pi)};
}

std::vector<QGate> translate_oracle_to_cz_u4(const QGate& gate) {
    const std::vector<size_t> qubits = gate.qubits();
    // Oracles on more than two qubits are refused; the decomposer gets the oracle's own qubit
    // list, so its result acts on those qubits.
    if (qubits.size() > 2) {
        throw TranspilerErrors::oracle_rule_too_wide();
    }
    const QCircuit circuit = TwoQubitBasisDecomposer::getInstance().decompose(gate.matrix(false), qubits);
    // The decomposed circuit's gates become the replacement list.
    return circuit.gate_operations(false);
}

}  // namespace Vantor3
