#include "Core/Variational/ReverseEstimatorGradient.h"

#include <algorithm>
#include <utility>

#include "AdjointKernels.h"
#include "Core/Hamiltonian/PauliEvolve.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "DerivativeRule.h"

namespace Vantor3 {

namespace {

using adjoint_kernels::StateVector;

// Applies the inverse of the gates [begin, end) of a segment, given their daggered forms: reversed.
void undo(CPUQVM<double>& machine, const std::vector<QGate>& daggered, size_t begin, size_t end) {
    for (size_t i = end; i-- > begin;) machine.process_gate(daggered[i]);
}

size_t parametrised_gate_index(const VQCircuitTemplate& segment) {
    const std::vector<VariationalQuantumGate>& gates = segment.vqgates();
    const auto found = std::find_if(gates.begin(), gates.end(),
                                    [](const VariationalQuantumGate& g) { return g.has_mutable_param(); });
    return static_cast<size_t>(found - gates.begin());
}

// The operator with the real parts of its coefficients. E = Re<psi|H psi> reads nothing else, so this
// Hermitian part of H is what E and its gradient are taken of; an imaginary part left in lambda would add
// a term to the gradient that E does not have.
PauliOperator real_part(const PauliOperator& op) {
    std::vector<PauliOperator::TermTuple> terms;
    for (const auto& [letters, qubits, coef] : op.data_3tuple_list_float_coeff()) {
        terms.emplace_back(letters, qubits, std::complex<double>(coef, 0.0));
    }
    return PauliOperator(terms);
}

bool has_imaginary_coefficient(const PauliOperator& op) {
    return std::any_of(op.indexed_terms().begin(), op.indexed_terms().end(),
                       [](const auto& entry) { return entry.second.coef().imag() != 0.0; });
}

size_t qubit_count(const VQCircuitTemplate& t) {
    const std::vector<size_t> qubits = t.qubits();
    return qubits.empty() ? 0 : qubits.back() + 1;
}

}  // namespace

ReverseEstimatorGradient::ReverseEstimatorGradient(std::shared_ptr<VQCircuitTemplate> circuit_template,
                                                   std::shared_ptr<Parameter> parameter)
    : circuit_template(std::move(circuit_template)), parameter(std::move(parameter)) {}

void ReverseEstimatorGradient::split() {
    segment_s.clear();
    VQCircuitTemplate pending;
    for (const VariationalQuantumGate& g : circuit_template->vqgates()) {
        pending.append(g);
        if (!g.has_mutable_param()) continue;
        // A fresh template per segment: a reset one would keep every variable seen so far, and copying
        // those sets made the cut quadratic in the number of parametrised gates.
        segment_s.push_back({first_expression(g), std::move(pending)});
        pending = VQCircuitTemplate();
    }
    // Fixed gates after the last parametrised gate belong to the last segment; without any segment
    // there is nothing to differentiate.
    if (!segment_s.empty()) segment_s.back().vqc_template.append(pending);
}

void ReverseEstimatorGradient::run_unique(const PauliOperator& op, bool with_expectation) {
    std::vector<DerivativeRule> rules;
    std::vector<size_t> rule_positions;
    rules.reserve(segment_s.size());
    for (const Unitary& segment : segment_s) {
        const size_t position = parametrised_gate_index(segment.vqc_template);
        rules.push_back(derivative_rule(segment.vqc_template.vqgates()[position]));
        rule_positions.push_back(position);
    }

    QCircuit forward;
    circuit_template->to_qcircuit_by_reset(forward, false);
    const size_t n = qubit_count(*circuit_template);

    // psi and lambda live in the two machines and are un-computed in place; no other copy of the state
    // is made.
    CPUQVM<double> state_machine;
    CPUQVM<double> adjoint_machine;
    state_machine.state().init_state(n, {});
    StateVector& psi = state_machine.evolve(forward);
    adjoint_machine.state().set_qubits_num(n);
    StateVector& lambda = adjoint_machine.current_state();
    lambda.clear();
    if (has_imaginary_coefficient(op)) {
        evolve_by_operator(real_part(op), psi, lambda);
    } else {
        evolve_by_operator(op, psi, lambda);
    }
    const double expectation = with_expectation ? adjoint_kernels::real_inner_product(psi, lambda) : 0.0;

    // dE/dtheta = 2 Re <lambda| dG/dtheta |phi> with lambda and G phi taken right after the gate.
    std::vector<double> derivatives(segment_s.size());
    for (size_t k = segment_s.size(); k-- > 0;) {
        // Each inverse gate is made once and applied to both states.
        std::vector<QGate> daggered;
        for (VariationalQuantumGate& g : segment_s[k].vqc_template.vqgates()) {
            QGate inverse = g.to_qgate();
            inverse.dagger_in_place();
            daggered.push_back(std::move(inverse));
        }
        const size_t position = rule_positions[k];
        undo(state_machine, daggered, position + 1, daggered.size());
        undo(adjoint_machine, daggered, position + 1, daggered.size());
        const DerivativeRule& rule = rules[k];
        std::complex<double> overlap;
        if (k == 0) {
            // Nothing is read before the first segment.
            overlap = adjoint_kernels::controlled_pauli_inner_product(lambda, psi, rule.letter, rule.target,
                                                                      rule.controls);
        } else {
            // The overlap and the undoing of the rotation itself share one pass over both states.
            const QGate& inverse = daggered[position];
            const double angle = inverse.parameters().at(0);
            overlap = adjoint_kernels::controlled_pauli_inner_product_then_rotate(
                lambda, psi, rule.letter, rule.target, rule.controls, inverse.is_dagger() ? -angle : angle);
            undo(state_machine, daggered, 0, position);
            undo(adjoint_machine, daggered, 0, position);
        }
        derivatives[k] = 2.0 * (rule.coefficient * overlap).real();
    }

    // Only a completed sweep reaches the Parameter.
    if (with_expectation) parameter->collect_expectation_val(expectation);
    for (size_t k = segment_s.size(); k-- > 0;) {
        segment_s[k].expression.calculate_expression_val();
        segment_s[k].expression.calculate_gradient_val(derivatives[k]);
    }
}

void ReverseEstimatorGradient::run_unique_V2(const PauliOperator&) {}

void ReverseEstimatorGradient::evolve_by_operator(const PauliOperator& op,
                                                  const std::vector<std::complex<double>>& state,
                                                  std::vector<std::complex<double>>& out) {
    evolve_state_by_pauli_operator(state, op, out);
}

}  // namespace Vantor3
