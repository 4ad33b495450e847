/*
 * Turns parametrised rotations into derivative terms, circuits paired with complex coefficients.
 * derivative_rule maps a gate, or its controlled code, to its rotation, generator letter and
 * coefficient. gradient_lookup expands the control projector into one term per subset of controls,
 * each a Z string, then the rotation, then its letter. derive_circuit closes fixed gates into runs
 * of weight 1, replaces each mutable gate by its terms and joins the combinations gathered from
 * those lists.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/ReverseEstimatorGradient.h"
#include "DerivativeRule.h"
#include "UnexpectedIndex.h"
#include "VariationalErrors.h"

namespace Vantor3 {

using VQCParamSystem::ParamExpression;

namespace {

struct RotationKind {
    GateType rotation;
    GateType letter;
};

// A Pauli rotation, or its singly controlled code, with the letter that generates it.
bool rotation_of(GateType kind, RotationKind& out) {
    const GateTraits& traits = gate_traits(kind);
    const GateType rotation = traits.controlled_from == GateType::GATE_NOP ? kind : traits.controlled_from;
    const GateType letter = gate_traits(rotation).generator;
    if (letter == GateType::GATE_NOP) {
        return false;
    }
    out = {rotation, letter};
    return true;
}

// Any kind other than RX and RY builds RZ, just as letter_gate builds Z for any letter other than
// X and Y.
VariationalQuantumGate rotation_gate(GateType rotation, size_t q, const ParamExpression& e) {
    switch (rotation) {
        case GateType::RX:
            return RX(q, e);
        case GateType::RY:
            return RY(q, e);
        default:
            return RZ(q, e);
    }
}

QGate letter_gate(GateType letter, size_t q) {
    switch (letter) {
        case GateType::X:
            return X(q);
        case GateType::Y:
            return Y(q);
        default:
            return Z(q);
    }
}

}  // namespace

// Only the front parameter counts; no parameters, or a plain number there, throw UnexpectedIndex.
ParamExpression first_expression(const VariationalQuantumGate& gate) {
    std::vector<VariationalParam> params;
    gate.get_params(params);
    const auto* e = params.empty() ? nullptr : std::get_if<ParamExpression>(&params.front());
    if (e == nullptr) throw UnexpectedIndex();
    return *e;
}

DerivativeRule derivative_rule(const VariationalQuantumGate& gate) {
    RotationKind kind{};
    if (!rotation_of(gate.gate_type(), kind)) {
        throw std::runtime_error(
            variational_errors::no_gradient_rule(gate_type_to_name.at(gate.gate_type())));
    }
    // The rule is derived from the embedded gate's matrix, so that matrix must be the rotation itself.
    const QGate& g = gate.qgate();
    // A gate whose kind passes rotation_of but whose embedded gate is another kind or has more
    // than one target is refused under the embedded gate's name.
    if (g.gate_type() != kind.rotation || g.target_qubits().size() != 1) {
        throw std::runtime_error(variational_errors::no_gradient_rule(g.name()));
    }
    const std::complex<double> coefficient(0.0, -0.5);
    return {kind.rotation, kind.letter, g.target_qubits().front(), g.control_qubits(),
            g.is_dagger() ? std::conj(coefficient) : coefficient};
}

void gradient_lookup(const VariationalQuantumGate& gate, std::vector<DerivativeTerm>& out) {
    if (!gate.has_mutable_param()) return;
    const ParamExpression e = first_expression(gate);
    const DerivativeRule rule = derivative_rule(gate);
    const bool dagger = gate.qgate().is_dagger();

    // The projector onto controls all 1 expands as 2^-|S| sum over subsets A of S of (-1)^|A| Z_A; each
    // subset gives one term, subsets in binary counting order over the control list.
    const size_t control_count = rule.controls.size();
    // Gates with 63 or more controls are refused before the 2^count subsets are walked.
    if (control_count >= 63)
        throw std::runtime_error(variational_errors::no_gradient_rule(gate.qgate().name()));
    // For example, with two controls the weight is 2^-2 = 0.25 over four subsets: subset 0 adds no
    // Z and sign +1, subsets 1 and 2 add one Z each and sign -1, and subset 3 adds both and sign
    // +1.
    const double weight = std::ldexp(1.0, -static_cast<int>(control_count));
    for (size_t subset = 0; subset < (size_t{1} << control_count); ++subset) {
        VQCircuitTemplate term;
        size_t chosen = 0;
        for (size_t i = 0; i < control_count; ++i) {
            if ((subset >> i) & 1U) {
                term.append(Z(rule.controls[i]));
                ++chosen;
            }
        }
        // Each term ends with the rotation on the target followed by its letter, after the Zs on
        // the chosen controls.
        term.append(rotation_gate(rule.rotation, rule.target, e));
        term.append(letter_gate(rule.letter, rule.target));
        // All gates of a term commute, so the inverse of the daggered gate is the same list reversed
        // with each gate daggered.
        if (dagger) term.dagger_in_place();
        // An odd number of chosen controls gives the subset's minus sign.
        const double sign = (chosen % 2 == 0) ? 1.0 : -1.0;
        out.emplace_back(rule.coefficient * (sign * weight), std::move(term));
    }
}

// A template without mutable parameters adds no terms. Fixed gates between mutable ones are closed
// into runs, each a single-term list of weight 1, so that their place among the joined circuits is
// kept.
void derive_circuit(const VQCircuitTemplate& t, std::vector<DerivativeTerm>& out) {
    if (!t.has_mutable_param()) return;
    std::vector<std::vector<DerivativeTerm>> lists;
    VQCircuitTemplate run;
    const auto close_run = [&] {
        if (run.size() == 0) return;
        lists.push_back({DerivativeTerm(std::complex<double>(1.0, 0.0), run)});
        run.reset();
    };
    for (const VariationalQuantumGate& g : t.vqgates()) {
        if (!g.has_mutable_param()) {
            run.append(g);
            continue;
        }
        close_run();
        gradient_lookup(g, lists.emplace_back());
    }
    close_run();
    if (lists.empty() || lists.front().empty()) return;

    std::vector<std::vector<DerivativeTerm>> combinations;
    std::vector<DerivativeTerm> current;
    itertools_product_(lists, 0, combinations, current);
    // Each combination becomes one term: its coefficients are multiplied and its circuits are
    // appended in list order.
    for (const std::vector<DerivativeTerm>& combination : combinations) {
        std::complex<double> coefficient(1.0, 0.0);
        VQCircuitTemplate joined;
        for (const DerivativeTerm& term : combination) {
            coefficient *= term.first;
            joined.append(term.second);
        }
        out.emplace_back(coefficient, std::move(joined));
    }
}

}  // namespace Vantor3
